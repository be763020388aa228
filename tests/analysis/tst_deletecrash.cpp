// Killing the program while the analysis window deletes 10,000 selected entries leaves all of
// them or none, and the daily sums and the row counter agree with the entries either way.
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
constexpr int kSelected = 10000; // the entries of 2021, all selected and deleted
constexpr int kKept = 10000;     // the entries of 2020, never listed

void fill(ProgramFolder &folder)
{
    auto db = folder.openMain();
    Connection::Transaction transaction(*db);
    Statement rows = db->prepare(u"INSERT INTO 收支表 VALUES (?, ?, ?, ?, ?)"_s);
    const char16_t *const categories[][2] = {
        {u"餐饮", u"支出"}, {u"交通", u"支出"}, {u"工资", u"收入"}};
    for (int i = 0; i < kSelected + kKept; ++i) {
        const auto &[category, type] = categories[i % 3];
        const QDate first = i < kSelected ? QDate(2021, 1, 1) : QDate(2020, 1, 1);
        rows.bind(1, first.addDays(i % 365)).bind(2, QString::fromUtf16(category));
        rows.bind(3, 1.5 + i % 100).bind(4, u"n%1"_s.arg(i)).bind(5, QString::fromUtf16(type));
        rows.run();
        rows.reset();
    }
    transaction.commit();
}

} // namespace

class DeleteCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedDeleteLeavesAllOrNone();
};

void DeleteCrashTest::killedDeleteLeavesAllOrNone()
{
    int killedPartWay = 0, deleted = 0;
    for (int round = 0; round < kRounds; ++round) {
        ProgramFolder folder;
        fill(folder);
        QProcess child;
        child.start(QStringLiteral(JZ_DELETE_CHILD), {folder.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("deleting"));
        // The deletion takes about 100 ms here: the kills fall before, inside and after it.
        const int delayMs = round * 200 / kRounds + QRandomGenerator::global()->bounded(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        child.kill();
        child.waitForFinished();
        if (!child.readAll().contains("deleted"))
            ++killedPartWay;

        auto db = folder.openMain();
        Statement check = db->prepare(
            u"SELECT (SELECT count(*) FROM 收支表 WHERE 收支日期 >= '2021-01-01'), "
            u"(SELECT count(*) FROM 收支表 WHERE 收支日期 < '2021-01-01'), "
            u"(SELECT count(*) FROM 收支表), (SELECT n FROM jz_rowcount WHERE tbl='收支表')"_s);
        QVERIFY(check.step());
        const qint64 selected = check.int64(0);
        QVERIFY2(selected == 0 || selected == kSelected, qPrintable(QString::number(selected)));
        deleted += selected == 0;
        QCOMPARE(check.int64(1), qint64(kKept));
        QCOMPARE(check.int64(3), check.int64(2));
        QCOMPARE(daySumMismatch(*db), QStringList());
    }
    qInfo("killed part-way in %d of %d rounds, the entries deleted after %d", killedPartWay,
          kRounds, deleted);
}

QTEST_GUILESS_MAIN(DeleteCrashTest)
#include "tst_deletecrash.moc"
