// Killing the program at many moments of its exit never loses the database, never leaves a
// half-made backup and never leaves a compacted copy behind once it starts again.
#include "BackupCopy.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "ExitBackup.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptedHost.h"
#include "Sql.h"
#include "claim.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 60;
constexpr int kRows = 60000;

// Count and a checksum of every entry, read as the program reads after its start: recovery,
// then the login's unlock / read / lock, then a bracketed connection.
QString startAgainAndRead(const QString &programFolder)
{
    ScriptedHost host(programFolder);
    ExitBackup::recoverAtStart(host);
    const QString db = QDir(programFolder).filePath(u"QMDB.MDB"_s);
    claim::withUnlocked(db, [&] {
        claim::OpenRecordset(db, u"设置表"_s);
        claim::rs().value(u"密码"_s);
        claim::CloseRecordset();
    });
    DbFileHeader::unlock(db);
    const auto connection = Connection::openFile(db);
    DbFileHeader::lock(db);
    Statement sum = connection->prepare(
        u"SELECT count(*), total(收支金额), total(length(备注)), max(收支日期) FROM 收支表"_s);
    sum.step();
    Statement check = connection->prepare(u"PRAGMA integrity_check"_s);
    check.step();
    return sum.text(0) + u'/' + sum.text(1) + u'/' + sum.text(2) + u'/' + sum.text(3) + u'/' +
           check.text(0);
}

struct Outcome
{
    qint64 elapsedMs;
    bool finished;
};

Outcome runExit(const QString &programFolder, int killAfterMs)
{
    QProcess child;
    child.start(QStringLiteral(JZ_EXIT_CHILD), {programFolder});
    if (!child.waitForStarted() || !child.waitForReadyRead(10000))
        qFatal("the exit child did not start");
    QElapsedTimer clock;
    clock.start();
    if (killAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMs * 1000));
        child.kill(); // SIGKILL
    }
    child.waitForFinished(60000);
    return {clock.elapsed(), child.exitStatus() == QProcess::NormalExit};
}

} // namespace

class ExitCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedAnywhereLosesNothing();
};

void ExitCrashTest::killedAnywhereLosesNothing()
{
    QTemporaryDir work;
    const QString backups = QDir(work.path()).filePath(u"备份 文件夹"_s);
    QVERIFY(QDir().mkpath(backups));

    // A database worth compacting: many entries, a third of them deleted again.
    ProgramFolder original;
    {
        const auto db = original.openMain();
        Connection::Transaction tx(*db);
        Statement insert = db->prepare(u"INSERT INTO 收支表 VALUES (?, '餐饮', ?, ?, '支出')"_s);
        for (int i = 0; i < kRows; ++i) {
            insert.bind(1, QDate(2016, 1, 1).addDays(i % 3650));
            insert.bind(2, QVariant::fromValue(Money::fromUnits(qint64(i) * 125)));
            insert.bind(3, u"备注 %1 "_s.arg(i).repeated(4));
            insert.run();
            insert.reset();
        }
        db->execute(u"DELETE FROM 收支表 WHERE rowid % 3 = 0"_s);
        db->execute(u"INSERT INTO 设置表 VALUES (%1, '')"_s.arg(Sql::text(backups)));
        tx.commit();
    }
    const QString expected = startAgainAndRead(original.path());
    const QByteArray pristine = fileBytes(original.mainDb());

    auto freshFolder = [&](int round) {
        const QString folder = QDir(work.path()).filePath(u"round%1"_s.arg(round));
        QDir().mkpath(folder);
        QFile out(QDir(folder).filePath(u"QMDB.MDB"_s));
        out.open(QIODevice::WriteOnly);
        out.write(pristine);
        for (const QString &name : QDir(backups).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(backups).filePath(name));
        return folder;
    };

    // Kills spread over the whole exit, as long as one undisturbed exit takes. Every round must
    // lose nothing; the spread must also reach both ends (most rounds killed part-way, some after
    // the compaction). A machine whose speed changes under other load can miss the spread with
    // one timing, so the timing is taken again and the rounds run again, up to three times.
    int killed = 0, withBackup = 0, compacted = 0, span = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Outcome full = runExit(freshFolder(-1), -1);
        QVERIFY(full.finished);
        span = int(full.elapsedMs) + 20;
        killed = withBackup = compacted = 0;
        for (int round = 0; round < kRounds; ++round) {
            const QString folder = freshFolder(round);
            const int delay = span * round / kRounds + int(QRandomGenerator::global()->bounded(5));
            const Outcome outcome = runExit(folder, delay);
            killed += outcome.finished ? 0 : 1;

            const QString context = u"round %1, killed after %2 ms"_s.arg(round).arg(delay);
            QCOMPARE(startAgainAndRead(folder) + u' ' + context, expected + u' ' + context);
            QVERIFY2(!QFile::exists(QDir(folder).filePath(u"QMBB.MDB"_s)), qPrintable(context));
            QVERIFY2(DbFileHeader::inspect(QDir(folder).filePath(u"QMDB.MDB"_s)) ==
                         DbFileHeader::State::Locked,
                     qPrintable(context));
            const QByteArray main = fileBytes(QDir(folder).filePath(u"QMDB.MDB"_s));
            compacted += main.size() < pristine.size() ? 1 : 0;
            for (const QString &name : QDir(backups).entryList(QDir::Files | QDir::Hidden)) {
                QVERIFY2(!name.startsWith(QString::fromLatin1(BackupCopy::kTemporaryPrefix)),
                         qPrintable(context + u": temporary file left: "_s + name));
                QVERIFY2(name.endsWith(u".bak"_s), qPrintable(context + u": "_s + name));
                QVERIFY2(fileBytes(QDir(backups).filePath(name)) == main,
                         qPrintable(context + u": backup differs from the database: "_s + name));
                ++withBackup;
            }
            QDir(folder).removeRecursively();
        }
        qInfo("exit takes %d ms; %d of %d rounds killed; %d compacted; %d with a backup", span,
              killed, kRounds, compacted, withBackup);
        if (killed > kRounds / 2 && compacted > 0 && compacted < kRounds)
            break;
    }
    QVERIFY(killed > kRounds / 2);
    QVERIFY(compacted > 0 && compacted < kRounds);
}

QTEST_GUILESS_MAIN(ExitCrashTest)
#include "tst_exitcrash.moc"
