// Killing the program while the bookkeeping window moves its staged entries never loses or
// doubles one: after the next open every entry is either still staged or stored, exactly once.
#include "Connection.h"
#include "DaySumCheck.h"
#include "ProgramFolder.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 16;
constexpr int kStored = 20000;
constexpr int kStaged = 20000;

// Commits kStored rows to 收支表 and kStaged rows to 临时表 in one transaction. Each note is its table's
// prefix plus the index ("t0"…"t19999", "s0"…"s19999"), so every note is unique across both
// tables, which is what lets the check trace an entry by its note.
void fill(ProgramFolder &folder)
{
    auto db = folder.openMain();
    Connection::Transaction transaction(*db);
    for (const auto &[table, count, prefix] :
         {std::tuple{u"收支表"_s, kStored, u"t"_s}, std::tuple{u"临时表"_s, kStaged, u"s"_s}}) {
        Statement rows =
            db->prepare(u"INSERT INTO %1 VALUES (?, '餐饮', ?, ?, '支出')"_s.arg(table));
        for (int i = 0; i < count; ++i) {
            rows.bind(1, QDate(2020, 1, 1).addDays(i % 2000));
            rows.bind(2, 1.5 + i % 100);
            rows.bind(3, prefix + QString::number(i));
            rows.run();
            rows.reset();
        }
    }
    transaction.commit();
}

} // namespace

class CloseCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedCloseKeepsEveryEntryOnce();
};

void CloseCrashTest::killedCloseKeepsEveryEntryOnce()
{
    int killedPartWay = 0;
    for (int round = 0; round < kRounds; ++round) {
        ProgramFolder folder;
        fill(folder);
        QProcess child;
        child.start(QStringLiteral(JZ_CLOSE_CHILD), {folder.path()});
        QVERIFY(child.waitForStarted());
        // Waiting for "closing" puts the kill inside the move rather than inside the child's
        // start-up.
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("closing"));
        // The base delay grows by 25 ms a round (round * 400 / 16): 0 ms in round 0, 375 ms in
        // round 15. Up to 19 ms of jitter is added, so the kills land at many points in the move.
        const int delayMs = round * 400 / kRounds + QRandomGenerator::global()->bounded(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        child.kill();
        child.waitForFinished();
        // Output printed before the kill is still buffered; no "closed" means the move had not
        // finished. This only feeds the count in the final message.
        if (!child.readAll().contains("closed"))
            ++killedPartWay;

        auto db = folder.openMain();
        // Columns: stored count, staged count, a count from the notes starting with 's' that
        // appear other than exactly once (NULL when there is no such note), distinct notes across
        // both tables, and the row count jz_rowcount keeps for 收支表.
        Statement check = db->prepare(
            u"SELECT (SELECT count(*) FROM 收支表), (SELECT count(*) FROM 临时表), "
            u"(SELECT count(*) FROM (SELECT 备注 FROM 收支表 WHERE 备注 LIKE 's%' UNION ALL "
            u"SELECT 备注 FROM 临时表) GROUP BY 备注 HAVING count(*) <> 1), "
            u"(SELECT count(DISTINCT 备注) FROM (SELECT 备注 FROM 收支表 UNION ALL SELECT 备注 "
            u"FROM 临时表)), (SELECT n FROM jz_rowcount WHERE tbl='收支表')"_s);
        QVERIFY(check.step());
        const qint64 stored = check.int64(0), staged = check.int64(1);
        QCOMPARE(stored + staged, qint64(kStored + kStaged));
        QVERIFY2(check.isNull(2), "an entry is both staged and stored, or stored twice");
        // Reaches the total only if no note vanished, because fill makes every note distinct.
        QCOMPARE(check.int64(3), qint64(kStored + kStaged));
        QCOMPARE(check.int64(4), stored);
        QCOMPARE(daySumMismatch(*db), QStringList());
        QVERIFY(staged == 0 || staged == kStaged); // one transaction: all or nothing
        QCOMPARE(folder.lockByte(), 0);
    }
    qInfo("killed part-way in %d of %d rounds", killedPartWay, kRounds);
}

QTEST_GUILESS_MAIN(CloseCrashTest)
#include "tst_closecrash.moc"
