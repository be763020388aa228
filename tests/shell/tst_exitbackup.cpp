// Closing the main window: compaction, the backup copy, the two questions, recovery at start.
#include "BackupCopy.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "ExitBackup.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "Sql.h"
#include "frmMain.h"
#include "frmSetting.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Lists plain and hidden files but no folders, sorted by name, so whole lists can be compared and
// any leftover temporary file shows up.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Adds a 设置表 row with the backup folder as its path and an empty password; Sql::text turns the
// folder into an SQL text literal.
void setFolder(const ProgramFolder &folder, const QString &backupFolder)
{
    folder.execMain(
        u"INSERT INTO 设置表 (路径, 密码) VALUES (%1, '')"_s.arg(Sql::text(backupFolder)));
}

// Rows that make the file worth compacting: many inserted, most deleted again.
void leaveFreePages(const ProgramFolder &folder)
{
    // Opens the main database and adds 3000 rows with amounts 0 to 2999 and 200-character notes,
    // then deletes every row with an amount of 10 or more. Ten rows are left, and everything is
    // committed as one transaction.
    const auto db = folder.openMain();
    Connection::Transaction tx(*db);
    for (int i = 0; i < 3000; ++i)
        db->execute(
            u"INSERT INTO 收支表 VALUES (#2025/1/1#, '餐饮', %1, '%2', '支出')"_s.arg(i).arg(
                QString(200, u'x')));
    db->execute(u"DELETE FROM 收支表 WHERE 收支金额 >= 10"_s);
    tx.commit();
}

// A tmpfs of the given size and options at a new folder; empty when mounting is not allowed.
class SmallFileSystem
{
public:
    // When mount refuses, mounted_ stays empty; callers check for an empty path() and skip their
    // test.
    SmallFileSystem(const QString &options)
    {
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0,
                    options.toLatin1().constData()) == 0)
            mounted_ = dir_.path();
    }
    // The unmount runs in the destructor body, before dir_ is destroyed, so the temporary folder
    // is removed only after the file system has left it.
    ~SmallFileSystem()
    {
        if (!mounted_.isEmpty())
            ::umount(QFile::encodeName(mounted_).constData());
    }
    QString path() const { return mounted_; }

private:
    QTemporaryDir dir_;
    QString mounted_;
};

} // namespace

// Each slot sets up a fresh ProgramFolder and drives ExitBackup, frmMain or recoverAtStart through
// a ScriptedHost, whose recorded messages and scripted answers the checks use.
class ExitBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void backupIntoAValidFolder_data();
    void backupIntoAValidFolder();
    void twoExitsInOneSecond();
    void noFolder_data();
    void noFolder();
    void yesKeepsTheWindowUntilTheFolderIsSet();
    void badFolder_data();
    void badFolder();
    void fullFolder();
    void fullDiskEverywhere();
    void failedCompactionKeepsTheFile();
    void compactionKeepsModeOwnerAndLink_data();
    void compactionKeepsModeOwnerAndLink();
    void recoveryAtStart_data();
    void recoveryAtStart();
};

void ExitBackupTest::backupIntoAValidFolder_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("plain") << u"backup"_s << false;
    QTest::newRow("spaces and Chinese") << u"我的 备份 文件夹"_s << false;
    QTest::newRow("trailing separator (like a drive root)") << u"root"_s << true;
}

void ExitBackupTest::backupIntoAValidFolder()
{
    QFETCH(QString, subfolder);
    QFETCH(bool, trailingSeparator);
    ProgramFolder folder;
    // The backup folder is created inside the program folder. The trailing-separator row stores it
    // with an extra "/", and the backup must still land directly inside it.
    const QString backups = folder.file(subfolder);
    QVERIFY(QDir().mkpath(backups));
    setFolder(folder, backups + (trailingSeparator ? u"/"_s : QString()));
    leaveFreePages(folder);
    const qint64 before = QFileInfo(folder.mainDb()).size();
    // Count and sum joined into one text give a single value to compare before and after
    // compaction.
    const QString rows =
        folder.queryMain(u"SELECT count(*) || '/' || total(收支金额) FROM 收支表"_s);

    ScriptedHost host(folder.path());
    // With a usable folder no question is asked. The fixed expected backup name shows that the
    // host reports the same time on every run.
    QCOMPARE(ExitBackup(host).run(), ExitBackup::Result::Ended);
    QVERIFY(host.programEnded());
    QVERIFY(host.shown().isEmpty());
    QCOMPARE(filesIn(backups), QStringList{u"20261212_093015.bak"_s});
    // The backup equals the main file after the exit, so it is copied from the compacted file.
    QCOMPARE(fileBytes(QDir(backups).filePath(u"20261212_093015.bak"_s)),
             fileBytes(folder.mainDb()));
    // QMBB.MDB is the compacted copy in the program folder, the same file recoveryAtStart calls
    // compactPath; it must be gone after a clean exit.
    QVERIFY(!QFile::exists(folder.file(u"QMBB.MDB"_s)));
    // A lock byte of 0 is the locked state, the same value recoveryAtStart expects a recovered
    // file to carry.
    QCOMPARE(folder.lockByte(), 0);
    QVERIFY(QFileInfo(folder.mainDb()).size() < before); // compacted
    QCOMPARE(folder.queryMain(u"SELECT count(*) || '/' || total(收支金额) FROM 收支表"_s), rows);
}

void ExitBackupTest::twoExitsInOneSecond()
{
    ProgramFolder folder;
    const QString backups = folder.file(u"b"_s);
    QVERIFY(QDir().mkpath(backups));
    setFolder(folder, backups);
    ScriptedHost host(folder.path());
    // All three runs get the same time stamp, so the second and third backups take the suffixes _2
    // and _3 instead of overwriting the first.
    ExitBackup(host).run();
    ExitBackup(host).run();
    ExitBackup(host).run();
    QCOMPARE(filesIn(backups), (QStringList{u"20261212_093015.bak"_s, u"20261212_093015_2.bak"_s,
                                            u"20261212_093015_3.bak"_s}));
    QCOMPARE(fileBytes(QDir(backups).filePath(u"20261212_093015_3.bak"_s)),
             fileBytes(folder.mainDb()));
}

void ExitBackupTest::noFolder_data()
{
    QTest::addColumn<QString>("row");
    QTest::newRow("no row") << QString();
    // These rows fill both columns; a NULL or empty path must behave like having no row at all.
    QTest::newRow("Null folder") << u"NULL, 'pw'"_s;
    QTest::newRow("empty text") << u"'', 'pw'"_s;
}

// No folder: compacted all the same, locked while asking; No ends the program.
void ExitBackupTest::noFolder()
{
    QFETCH(QString, row);
    ProgramFolder folder;
    if (!row.isEmpty())
        folder.execMain(u"INSERT INTO 设置表 (路径, 密码) VALUES (%1)"_s.arg(row));
    leaveFreePages(folder);
    const qint64 before = QFileInfo(folder.mainDb()).size();
    ScriptedHost host(folder.path());
    // The value starts at -1, so the check below fails if the handler never ran.
    int lockAtQuestion = -1;
    // The handler runs when the next message is shown and records the lock byte at that moment.
    host.onNextMessage([&](const ScriptedHost::Shown &) { lockAtQuestion = folder.lockByte(); });
    // No ends the program without a backup; the file is still compacted, as the size check shows.
    host.answerNext(Host::Answer::No);
    QCOMPARE(ExitBackup(host).run(), ExitBackup::Result::Ended);
    QCOMPARE(host.shown().size(), 1);
    QCOMPARE(host.shown()[0].text, u"未设置默认备份路径，无法备份！要前往设置吗？"_s);
    QCOMPARE(host.shown()[0].title, u"青木记账"_s);
    QCOMPARE(host.shown()[0].buttons, Host::Buttons::YesNo);
    QCOMPARE(lockAtQuestion, 0);
    QVERIFY(host.programEnded());
    QVERIFY(QFileInfo(folder.mainDb()).size() < before);
    QVERIFY(!QFile::exists(folder.file(u"QMBB.MDB"_s)));
}

void ExitBackupTest::yesKeepsTheWindowUntilTheFolderIsSet()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    // Closing frmMain runs the exit. Answering Yes to the no-folder question cancels the close and
    // opens frmSetting as the only MDI subwindow.
    frmMain window(host);
    window.show();
    host.answerNext(Host::Answer::Yes);
    window.close();
    QVERIFY(!host.programEnded());
    QVERIFY(window.isVisible());
    const auto frames = window.mdiArea()->subWindowList();
    QCOMPARE(frames.size(), 1);
    auto *settings = qobject_cast<frmSetting *>(frames[0]->widget());
    QVERIFY(settings && settings->isVisible());

    const QString backups = folder.file(u"备份"_s);
    QVERIFY(QDir().mkpath(backups));
    // folderNext supplies the folder for the next folder choice; clicking Command3 on the settings
    // form stores that folder and shows a confirmation.
    host.folderNext(backups);
    settings->findChild<QPushButton *>(u"Command3"_s)->click();
    QCOMPARE(host.shownTexts().last(), u"已初始化默认备份路径！"_s);
    // Shown messages are cleared so that the second close can be checked for showing none.
    host.clearShown();
    window.close();
    QVERIFY(host.programEnded());
    QVERIFY(host.shown().isEmpty());
    QCOMPARE(filesIn(backups).size(), 1);
    QCOMPARE(fileBytes(QDir(backups).filePath(filesIn(backups)[0])), fileBytes(folder.mainDb()));
}

void ExitBackupTest::badFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // why a folder that is there takes no backup
    // A missing path and a plain file get the "does not exist" question; the read-only mount gets
    // the question that states a reason.
    QTest::newRow("missing") << u"missing"_s << QString();
    QTest::newRow("a file, not a folder") << u"file"_s << QString();
    QTest::newRow("read-only") << u"readonly"_s << u"文件系统只读"_s;
}

void ExitBackupTest::badFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    ProgramFolder folder;
    std::unique_ptr<SmallFileSystem> readOnly;
    QString target = folder.file(u"不存在的 文件夹"_s);
    if (kind == u"file") {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == u"readonly") {
        // A 1 MB read-only tmpfs is a folder that exists but cannot be written to.
        readOnly = std::make_unique<SmallFileSystem>(u"size=1m,ro"_s);
        if (readOnly->path().isEmpty())
            QSKIP("this machine does not allow mounting a read-only file system");
        target = readOnly->path();
    }
    setFolder(folder, target);
    const QStringList before = filesIn(folder.path());
    ScriptedHost host(folder.path());
    host.answerNext(Host::Answer::No);
    QCOMPARE(ExitBackup(host).run(), ExitBackup::Result::Ended);
    QCOMPARE(host.shownTexts(),
             QStringList{reason.isEmpty()
                             ? u"备份路径 "_s + target + u" 不存在，要重新设置吗？"_s
                             : u"无法备份到 %1：%2。要重新设置吗？"_s.arg(target, reason)});
    QCOMPARE(host.shown()[0].buttons, Host::Buttons::YesNo);
    QVERIFY(host.programEnded());
    QCOMPARE(folder.lockByte(), 0);
    // Any partly written file left in the program folder would change this list.
    QCOMPARE(filesIn(folder.path()), before); // nothing left behind in the program folder
    if (kind == u"file")
        QCOMPARE(QFileInfo(target).size(), 0);
}

// A full disk: the copy fails part-way and nothing of it stays; the question says why.
void ExitBackupTest::fullFolder()
{
    ProgramFolder folder;
    // 2000 rows of 200 hex characters each make the file larger than the 64 KiB mount, as the
    // check below confirms, so the copy runs out of space part-way.
    folder.execMain(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        u"INSERT INTO 收支表 SELECT '2025-01-01', '餐饮', i, hex(randomblob(100)), '支出' "
        u"FROM n"_s);
    SmallFileSystem small(u"size=64k"_s);
    if (small.path().isEmpty())
        QSKIP("this machine does not allow mounting a small file system");
    setFolder(folder, small.path());
    QVERIFY(QFileInfo(folder.mainDb()).size() > 64 * 1024);
    ScriptedHost host(folder.path());
    host.answerNext(Host::Answer::No);
    ExitBackup(host).run();
    QCOMPARE(host.shownTexts(),
             QStringList{u"无法备份到 "_s + small.path() + u"：磁盘已满。要重新设置吗？"_s});
    // No partial backup may remain on the full file system.
    QCOMPARE(filesIn(small.path()), QStringList());
    QCOMPARE(folder.lockByte(), 0);
}

// No file may grow beyond a few kilobytes (the system's file-size limit, which needs no special
// rights): the compaction and the backup both fail part-way. The database stays exactly as it
// was and locked, both failures are reported, and nothing half-written stays anywhere.
void ExitBackupTest::fullDiskEverywhere()
{
    ProgramFolder folder;
    const QString backups = folder.file(u"b"_s);
    QVERIFY(QDir().mkpath(backups));
    setFolder(folder, backups);
    leaveFreePages(folder);
    const QByteArray before = fileBytes(folder.mainDb());
    const QStringList programFiles = filesIn(folder.path());

    struct rlimit saved = {};
    // The current limits are saved first so they can be put back after the run; only the soft
    // limit is lowered.
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Files may grow to 16 KiB, well below the database that leaveFreePages leaves, so both the
    // compacted copy and the backup run into the limit.
    small.rlim_cur = 16 * 1024;
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // writes fail instead of ending us
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ScriptedHost host(folder.path());
    host.answerNext(Host::Answer::No);
    ExitBackup(host).run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    // The limit and the signal handler are restored before any check, because a failing QCOMPARE
    // returns at once and would leave them in force for the tests that follow.
    QCOMPARE(host.shown().size(), 2);
    QVERIFY2(host.shown()[0].text.startsWith(u"数据库压缩失败"_s),
             qPrintable(host.shown()[0].text));
    // The second message gives the file-size failure as its reason, worded differently from the
    // full-disk case in fullFolder.
    QCOMPARE(host.shown()[1].text, u"无法备份到 "_s + backups + u"：文件太大。要重新设置吗？"_s);
    QVERIFY(host.programEnded());
    QCOMPARE(fileBytes(folder.mainDb()), before);
    QCOMPARE(filesIn(folder.path()), programFiles);
    QCOMPARE(filesIn(backups), QStringList());
}

// When the compacted copy cannot be written the file stays as it was, the reason is shown and
// the backup is made of the file as it is.
void ExitBackupTest::failedCompactionKeepsTheFile()
{
    ProgramFolder folder;
    const QString backups = folder.file(u"b"_s);
    QVERIFY(QDir().mkpath(backups));
    setFolder(folder, backups);
    // A folder with a file in it sits where the compacted copy would be written, so writing that
    // copy fails.
    QVERIFY(QDir().mkpath(folder.file(u"QMBB.MDB/in the way"_s))); // cannot be removed
    const QByteArray before = fileBytes(folder.mainDb());
    ScriptedHost host(folder.path());
    // No answer is scripted, and the folder is usable, so the backup still goes ahead and only the
    // compaction message appears.
    ExitBackup(host).run();
    QCOMPARE(host.shown().size(), 1);
    QVERIFY2(host.shown()[0].text.startsWith(u"数据库压缩失败"_s),
             qPrintable(host.shown()[0].text));
    QVERIFY(host.programEnded());
    QCOMPARE(fileBytes(folder.mainDb()), before);
    // The backup holds the uncompacted bytes.
    QCOMPARE(fileBytes(QDir(backups).filePath(u"20261212_093015.bak"_s)), before);
}

// A compaction writes a new file: it keeps the permissions, owner and group of the old one, and a
// main file that is a symbolic link stays a link to the same, now compacted, file. The backup is
// never readable by more users than the database.
void ExitBackupTest::compactionKeepsModeOwnerAndLink_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("owner"); // -1: the running user
    // For owner values of 0 or more the file goes to that uid, with that uid plus one as its gid.
    QTest::addColumn<bool>("symlink");
    QTest::newRow("private (0600)") << 0600 << -1 << false;
    QTest::newRow("shared with the group (0640)") << 0640 << -1 << false;
    QTest::newRow("owned by another user") << 0600 << 4242 << false;
    QTest::newRow("a link to a file in another folder") << 0600 << -1 << true;
}

void ExitBackupTest::compactionKeepsModeOwnerAndLink()
{
    QFETCH(int, mode);
    QFETCH(int, owner);
    QFETCH(bool, symlink);
    // Giving the file to another user needs root, so that row is skipped otherwise.
    if (owner >= 0 && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    ProgramFolder folder;
    const QString backups = folder.file(u"b"_s);
    QVERIFY(QDir().mkpath(backups));
    setFolder(folder, backups);
    leaveFreePages(folder);
    // real is the file the checks stat. For the symlink row the database moves into a subfolder,
    // and the main path becomes a symbolic link to it.
    QString real = folder.mainDb();
    if (symlink) {
        QVERIFY(QDir().mkpath(folder.file(u"数据"_s)));
        real = folder.file(u"数据/真的.MDB"_s);
        QVERIFY(QFile::rename(folder.mainDb(), real));
        QVERIFY(QFile::link(real, folder.mainDb()));
    }
    const QByteArray native = QFile::encodeName(real);
    QCOMPARE(::chmod(native.constData(), mode_t(mode)), 0);
    if (owner >= 0)
        QCOMPARE(::chown(native.constData(), uid_t(owner), gid_t(owner + 1)), 0);
    struct stat before = {};
    // stat follows the link, so mode, owner and inode all belong to the real file.
    QCOMPARE(::stat(native.constData(), &before), 0);

    ScriptedHost host(folder.path());
    ExitBackup(host).run();
    QCOMPARE(host.shownTexts(), QStringList());
    struct stat after = {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    // A changed inode shows that the compacted file replaced the old one; mode bits, uid and gid
    // must still carry over.
    QVERIFY(after.st_ino != before.st_ino);  // a new file …
    QVERIFY(after.st_size < before.st_size); // … compacted
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(QFileInfo(folder.mainDb()).isSymLink(), symlink);
    if (symlink)
        QCOMPARE(QFileInfo(folder.mainDb()).symLinkTarget(), real);
    // After the exit the header must read Locked, and no QMBB.MDB may be left in the program
    // folder or in the real file's folder.
    QCOMPARE(DbFileHeader::inspect(real), DbFileHeader::State::Locked);
    QVERIFY(!QFile::exists(folder.file(u"QMBB.MDB"_s)));
    QVERIFY(!QFile::exists(QFileInfo(real).dir().filePath(u"QMBB.MDB"_s)));

    const QString backup = QDir(backups).filePath(u"20261212_093015.bak"_s);
    QCOMPARE(fileBytes(backup), fileBytes(real));
    struct stat copy = {};
    QCOMPARE(::stat(QFile::encodeName(backup).constData(), &copy), 0);
    // The backup may have no permission bit that the database lacks: for 0640 it may be 0640 or
    // 0600, but never 0644.
    QCOMPARE(int(copy.st_mode & 07777 & ~mode_t(mode)), 0);
}

namespace {

// The main database with one recognisable row in 设置表.
QByteArray databaseMarked(const QString &mark)
{
    // Builds the file in its own throwaway ProgramFolder and keeps only the bytes. The mark goes
    // into 路径, which recoveryAtStart reads back to tell which file became the database.
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 设置表 VALUES (%1, '')"_s.arg(Sql::text(mark)));
    return fileBytes(folder.mainDb());
}

// A file with our header whose pages are damaged: it fails the engine's quick check.
QByteArray damagedDatabase()
{
    ProgramFolder folder;
    folder.execMain(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        u"INSERT INTO 收支表 SELECT '2025-01-01', '餐饮', i, hex(randomblob(40)), "
        u"'支出' FROM n"_s);
    QByteArray bytes = fileBytes(folder.mainDb());
    // 3000 bytes from the middle are overwritten, which leaves the header at the start intact.
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i)
        bytes[i] = char(0xA5);
    return bytes;
}

QByteArray fileOfKind(const QString &kind, const QString &mark)
{
    if (kind == u"ok")
        return databaseMarked(mark);
    // Starts with the zip signature and repeats some text, giving a file that is not a database.
    if (kind == u"foreign")
        return QByteArray("PK\x03\x04 a spreadsheet, not a database").repeated(100);
    if (kind == u"damaged" || kind == u"bad")
        return damagedDatabase();
    // Kinds with no content (empty, absent, missing) get no bytes; the callers decide whether to
    // write a file at all.
    return QByteArray(); // empty
}

// A failing QVERIFY here records the failure and returns from putFile only; the caller carries on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// What a start finds after an interrupted exit (or a damaged disk), and what it leaves.
void ExitBackupTest::recoveryAtStart_data()
{
    QTest::addColumn<QString>("main");    // ok, empty, foreign, damaged, missing
    QTest::addColumn<QString>("compact"); // absent, ok, bad
    QTest::addColumn<QString>("result");  // what QMDB.MDB holds afterwards: main, compact, none
    QTest::addColumn<bool>("asideTaken"); // QMDB_损坏.MDB exists already
    QTest::addColumn<QString>("message"); // "", replaced, neither
    QTest::newRow("ok, no copy") << u"ok"_s << u"absent"_s << u"main"_s << false << QString();
    QTest::newRow("ok, good copy") << u"ok"_s << u"ok"_s << u"main"_s << false << QString();
    QTest::newRow("ok, bad copy") << u"ok"_s << u"bad"_s << u"main"_s << false << QString();
    QTest::newRow("empty, no copy") << u"empty"_s << u"absent"_s << u"main"_s << false << QString();
    QTest::newRow("empty, good copy")
        << u"empty"_s << u"ok"_s << u"compact"_s << false << u"replaced"_s;
    QTest::newRow("not ours, good copy")
        << u"foreign"_s << u"ok"_s << u"compact"_s << false << u"replaced"_s;
    QTest::newRow("damaged, good copy")
        << u"damaged"_s << u"ok"_s << u"compact"_s << false << u"replaced"_s;
    QTest::newRow("damaged, good copy, keep-aside name taken")
        << u"damaged"_s << u"ok"_s << u"compact"_s << true << u"replaced"_s;
    QTest::newRow("damaged, bad copy")
        << u"damaged"_s << u"bad"_s << u"main"_s << false << u"neither"_s;
    QTest::newRow("missing, good copy")
        << u"missing"_s << u"ok"_s << u"compact"_s << false << QString();
    QTest::newRow("missing, bad copy")
        << u"missing"_s << u"bad"_s << u"none"_s << false << u"neither"_s;
}

void ExitBackupTest::recoveryAtStart()
{
    QFETCH(QString, main);
    QFETCH(QString, compact);
    QFETCH(QString, result);
    QFETCH(bool, asideTaken);
    QFETCH(QString, message);
    ProgramFolder folder(false);
    const QString compactPath = folder.file(u"QMBB.MDB"_s);
    // aside is where the replaced main file must be kept; it takes the _2 name when the plain name
    // is already used.
    const QString aside = folder.file(asideTaken ? u"QMDB_损坏_2.MDB"_s : u"QMDB_损坏.MDB"_s);
    const QByteArray mainBytes = fileOfKind(main, u"main"_s);
    QByteArray compactBytes = fileOfKind(compact, u"compact"_s);
    if (main != u"missing")
        putFile(folder.mainDb(), mainBytes);
    if (asideTaken)
        putFile(folder.file(u"QMDB_损坏.MDB"_s), "an earlier one");
    if (compact == u"ok") // the exit had locked it before it was cut off, or had not yet
        compactBytes[1] = main == u"missing" ? '\1' : '\0';
    if (compact != u"absent")
        putFile(compactPath, compactBytes);

    ScriptedHost host(folder.path());
    ExitBackup::recoverAtStart(host);

    if (result == u"none")
        QVERIFY(!QFile::exists(folder.mainDb()));
    else if (result == u"main")
        QCOMPARE(fileBytes(folder.mainDb()), mainBytes);
    else {
        // A copy taken over as the database must end up locked whatever its byte was, and its 设置表
        // row must read "compact".
        QByteArray locked = compactBytes;
        locked[1] = '\0';
        QCOMPARE(fileBytes(folder.mainDb()), locked);
        QCOMPARE(folder.queryMain(u"SELECT 路径 FROM 设置表"_s), u"compact"_s);
    }
    // The compacted copy is removed except when neither file is usable; then it stays, and the
    // message names both paths.
    QCOMPARE(QFile::exists(compactPath), message == u"neither");
    const bool keptAside = message == u"replaced";
    // The set-aside file exists only when the main was replaced, and then it holds the old main
    // bytes.
    QCOMPARE(QFile::exists(aside), keptAside);
    if (keptAside)
        QCOMPARE(fileBytes(aside), mainBytes);
    if (asideTaken)
        QCOMPARE(fileBytes(folder.file(u"QMDB_损坏.MDB"_s)), QByteArray("an earlier one"));

    // The silent cases include a missing main replaced by a good copy.
    if (message.isEmpty()) {
        QCOMPARE(host.shownTexts(), QStringList());
    } else {
        QCOMPARE(host.shown().size(), 1);
        const QString text = host.shown()[0].text;
        if (keptAside) {
            QVERIFY2(text.contains(u"已改用上次退出时留下的压缩副本作为数据库"_s),
                     qPrintable(text));
            QVERIFY2(text.endsWith(aside), qPrintable(text));
        } else {
            QVERIFY2(text.startsWith(u"数据库文件和上次退出时留下的压缩副本都无法使用"_s),
                     qPrintable(text));
            QVERIFY2(text.contains(compactPath) && text.contains(folder.mainDb()),
                     qPrintable(text));
        }
    }
}

// QTEST_MAIN creates a QApplication here, which the frmMain window in
// yesKeepsTheWindowUntilTheFolderIsSet needs.
QTEST_MAIN(ExitBackupTest)
#include "tst_exitbackup.moc"
