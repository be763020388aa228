// One running copy per program folder.
#include "ProgramLock.h"

#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Another copy of the program, in a child process that takes the folder's lock and waits.
class OtherCopy
{
public:
    explicit OtherCopy(const QString &folder)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        // In the child pid_ is 0. If fork fails, pid_ is -1, the parent reads end-of-file after
        // closing its write end, and started_ stays false.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ProgramLock lock(folder);
            // The child reports '1' only when its own lock is not held by another, so '1' means
            // the child now holds the folder.
            const char taken = lock.heldByAnother() ? '0' : '1';
            (void)::write(ready[1], &taken, 1);
            // The child never returns, so it keeps its lock until it is killed. Only the parent
            // runs the code after this branch.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char taken = '0';
        // The read blocks until the child reports, so the child holds the lock before the
        // constructor returns.
        started_ = ::read(ready[0], &taken, 1) == 1 && taken == '1';
        ::close(ready[0]);
    }
    ~OtherCopy() { kill(); }
    bool started() const { return started_; }
    // Kills it as a crash would: its lock file stays behind.
    void kill()
    {
        // pid_ is -1 when no child was forked or it was already reaped. A second call, including
        // the destructor's, then does nothing.
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    bool started_ = false;
};

} // namespace

class ProgramLockTest : public QObject
{
    Q_OBJECT

private slots:
    void oneCopyPerFolder_data();
    void oneCopyPerFolder();
};

void ProgramLockTest::oneCopyPerFolder_data()
{
    QTest::addColumn<QString>("other"); // none, running, killed, elsewhere
    QTest::addColumn<bool>("starts");
    QTest::newRow("first copy") << u"none"_s << true;
    QTest::newRow("a second copy") << u"running"_s << false;
    QTest::newRow("the first copy was killed") << u"killed"_s << true;
    QTest::newRow("another program folder") << u"elsewhere"_s << true;
}

void ProgramLockTest::oneCopyPerFolder()
{
    QFETCH(QString, other);
    QFETCH(bool, starts);
    // elsewhere gives the other copy a separate folder, which must not block a lock on this one.
    QTemporaryDir folder, elsewhere;
    std::unique_ptr<OtherCopy> copy;
    if (other != u"none") {
        copy =
            std::make_unique<OtherCopy>(other == u"elsewhere" ? elsewhere.path() : folder.path());
        QVERIFY(copy->started());
    }
    // SIGKILL skips any cleanup in the child, so its lock file is still there; this row still
    // expects a new lock to succeed.
    if (other == u"killed") {
        copy->kill();
        QVERIFY(QFile::exists(QDir(folder.path()).filePath(u".jizhang.lock"_s)));
    }
    {
        // The inner block releases this lock before the final check below.
        const ProgramLock lock(folder.path());
        QCOMPARE(!lock.heldByAnother(), starts);
        if (starts) // while this copy runs, no other one starts
            QVERIFY(ProgramLock(folder.path()).heldByAnother());
    }
    // Once the lock is gone the folder is free again, unless the other copy is still running; that
    // copy dies only when copy is destroyed, after this line.
    QVERIFY(!ProgramLock(folder.path()).heldByAnother() || other == u"running");
}

QTEST_GUILESS_MAIN(ProgramLockTest)
#include "tst_programlock.moc"
