// The daily sums of 收支表 kept by triggers: after any change, in any mix, they equal a plain
// GROUP BY of the entries.
#include "Connection.h"
#include "DaySumCheck.h"
#include "DaySums.h"
#include "ProgramFolder.h"
#include "TestData.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kInsert = u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "_s;

// A few stored entries on two days, two of them equal.
void seed(Connection &db)
{
    db.executeScript(kInsert + u"VALUES ('2024-01-05', '餐饮', 12.5, '午饭', '支出');"_s + kInsert +
                     u"VALUES ('2024-01-05', '餐饮', 12.5, NULL, '支出');"_s + kInsert +
                     u"VALUES ('2024-01-05', '工资', 8000, '', '收入');"_s + kInsert +
                     u"VALUES ('2024-01-06', '交通', 1200, '机票', '支出');"_s);
}

} // namespace

class DaySumsTest : public QObject
{
    Q_OBJECT

private slots:
    void followChanges_data();
    void followChanges();
    void followARandomMix();
    void aSumBeyondTheRangeIsRefused();
};

void DaySumsTest::followChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("insert into a group") << kInsert + u"VALUES ('2024-01-05','餐饮',3,'','支出')"_s;
    QTest::newRow("insert a new group") << kInsert + u"VALUES ('2024-01-07','餐饮',3,'','支出')"_s;
    QTest::newRow("insert Nulls") << kInsert + u"VALUES (NULL,NULL,NULL,NULL,NULL); "_s + kInsert +
                                         u"VALUES ('2024-01-05',NULL,2,NULL,NULL)"_s;
    QTest::newRow("delete the first row of a group") << u"DELETE FROM 收支表 WHERE rowid = 1"_s;
    QTest::newRow("delete a group's last row") << u"DELETE FROM 收支表 WHERE rowid = 4"_s;
    QTest::newRow("delete all") << u"DELETE FROM 收支表"_s;
    QTest::newRow("change the amount") << u"UPDATE 收支表 SET 收支金额 = 99.99 WHERE rowid = 2"_s;
    QTest::newRow("amount to Null") << u"UPDATE 收支表 SET 收支金额 = NULL WHERE rowid = 2"_s;
    QTest::newRow("change the date")
        << u"UPDATE 收支表 SET 收支日期 = '2024-01-06' WHERE rowid = 1"_s;
    QTest::newRow("change the category and type")
        << u"UPDATE 收支表 SET 内容分类 = '奖金', 收支类别 = '收入' WHERE rowid = 1"_s;
    QTest::newRow("category to Null") << u"UPDATE 收支表 SET 内容分类 = NULL WHERE rowid = 3"_s;
    QTest::newRow("change the note only") << u"UPDATE 收支表 SET 备注 = '晚饭' WHERE rowid = 1"_s;
    QTest::newRow("change the rowid") << u"UPDATE 收支表 SET rowid = 100 WHERE rowid = 1"_s;
    QTest::newRow("rolled back") << u"SAVEPOINT s; DELETE FROM 收支表; ROLLBACK TO s; RELEASE s"_s;
}

void DaySumsTest::followChanges()
{
    QFETCH(QString, change);
    ProgramFolder folder;
    const auto db = folder.openMain();
    seed(*db);
    db->executeScript(change);
    QCOMPARE(daySumMismatch(*db), QStringList());
}

void DaySumsTest::followARandomMix()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    QRandomGenerator random(20261213);
    const QStringList categories{u"'餐饮'"_s, u"'工资'"_s, u"'交通'"_s, u"NULL"_s};
    const QStringList types{u"'支出'"_s, u"'收入'"_s, u"NULL"_s};
    const auto date = [&] {
        return random.bounded(20) == 0
                   ? u"NULL"_s
                   : u"'2024-01-%1'"_s.arg(random.bounded(1, 10), 2, 10, QChar(u'0'));
    };
    const auto amount = [&] {
        return random.bounded(20) == 0 ? u"NULL"_s
                                       : QString::number(random.bounded(-5000, 100000) / 100.0);
    };
    Connection::Transaction transaction(*db);
    for (int i = 0; i < 3000; ++i) {
        const QString row = QString::number(random.bounded(1, i + 2));
        switch (random.bounded(6)) {
        case 0:
        case 1:
            db->execute(kInsert +
                        u"VALUES (%1, %2, %3, '', %4)"_s.arg(date(), categories[random.bounded(4)],
                                                             amount(), types[random.bounded(3)]));
            break;
        case 2:
            db->execute(u"DELETE FROM 收支表 WHERE rowid = "_s + row);
            break;
        case 3:
            db->execute(u"UPDATE 收支表 SET 收支金额 = %1 WHERE rowid = %2"_s.arg(amount(), row));
            break;
        case 4:
            db->execute(u"UPDATE 收支表 SET 收支日期 = %1, 内容分类 = %2 WHERE rowid = %3"_s.arg(
                date(), categories[random.bounded(4)], row));
            break;
        default:
            db->execute(u"UPDATE 收支表 SET 收支类别 = %1 WHERE rowid BETWEEN %2 AND %2 + 3"_s.arg(
                types[random.bounded(3)], row));
        }
    }
    transaction.commit();
    QVERIFY(folder.queryMain(u"SELECT count(*) FROM 收支表"_s).toInt() > 500);
    QCOMPARE(daySumMismatch(*db), QStringList());
}

void DaySumsTest::aSumBeyondTheRangeIsRefused()
{
    ProgramFolder folder;
    const auto db = folder.openMain();
    // Amounts far beyond what the program takes in, written by another tool: two of them pass
    // the 64-bit range of ten-thousandths.
    for (int i = 0; i < 2; ++i)
        db->execute(kInsert + u"VALUES ('2024-01-05', '餐饮', 900000000000000, '', '支出')"_s);
    db->execute(kInsert + u"VALUES ('2024-01-06', '餐饮', 12.5, '', '支出')"_s);
    Statement sums = db->prepare(u"SELECT 金额 FROM jz_daysum ORDER BY 日期"_s);
    QVERIFY(sums.step());
    QCOMPARE(errorOf([&] { DaySums::amount(sums, 0); }), u"金额超出范围"_s);
    QVERIFY(sums.step());
    QCOMPARE(DaySums::amount(sums, 0), Money::fromUnits(125000));
}

QTEST_GUILESS_MAIN(DaySumsTest)
#include "tst_daysums.moc"
