// The two imports of the bookkeeping window: entries and loans from the staging tables of
// XLSDB.MDB into the main database.
#include "Connection.h"
#include "FieldCodec.h"
#include "RecordWindow.h"

#include <QFile>

namespace {

// Opens its own connection to the staging file for every call and runs the single statement on it.
void stage(ProgramFolder &folder, const QString &sql)
{
    Connection::openFile(folder.stagingDb())->execute(sql);
}

// Every row of a table of QMDB.MDB as text, columns joined by "|" (Null as "<null>").
QStringList rows(ProgramFolder &folder, const QString &table)
{
    // Each value is read with the codec chosen from the column's declared type, so dates come out
    // as "2026/3/1" and amounts without trailing zeros, as in the expected strings. Ordering by
    // rowid gives insertion order, so the tests also check the order in which an import appends
    // rows.
    auto db = folder.openMain();
    Statement query = db->prepare(u"SELECT * FROM %1 ORDER BY rowid"_s.arg(table));
    QStringList result;
    while (query.step()) {
        QStringList fields;
        for (int c = 0; c < query.columnCount(); ++c) {
            const QVariant v = FieldCodec::read(
                query.handle(), c, FieldCodec::fromDeclaredType(query.declaredType(c)));
            fields << (v.isNull() ? u"<null>"_s : FieldCodec::display(v));
        }
        result << fields.join(u'|');
    }
    return result;
}

} // namespace

class ImportsTest : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void entriesAgainAddNothing();
    void missingStagingFileOrTable_data();
    void missingStagingFileOrTable();
    void loans_data();
    void loans();
    void loansAgainAddNothingAndShowInTheGrid();
    void loansImportAndAQueryShown_data();
    void loansImportAndAQueryShown();
};

// Staged value lists are date, category, amount, note; stored ones add the type. The type of an
// imported row follows from its category in these rows: 工资 gives 收入, 餐饮 gives 支出. Amounts keep
// four decimals: 12.345678 is stored as 12.3457.
void ImportsTest::entries_data()
{
    QTest::addColumn<QStringList>("staged"); // value lists of EXCEL收支临时表
    QTest::addColumn<QStringList>("stored"); // value lists of 收支表 before
    QTest::addColumn<QStringList>("after");  // 收支表 after
    QTest::addColumn<QString>("message");

    QTest::newRow("empty") << QStringList() << QStringList() << QStringList()
                           << u"EXCEL收支临时表无数据！"_s;
    QTest::newRow("type from the category, quotes kept")
        << QStringList{u"'2026-03-01', '工资', 8000, 'it''s 三月'"_s,
                       u"'2026-03-02', '餐饮', 12.345678, NULL"_s}
        << QStringList()
        << QStringList{u"2026/3/1|工资|8000|it's 三月|收入"_s,
                       u"2026/3/2|餐饮|12.3457|<null>|支出"_s}
        << u"数据导入完毕！"_s;
    // The unknown category stops the import at row 3: rows 1 and 2 stay imported, and row 4 is
    // never reached.
    QTest::newRow("third row unknown category")
        << QStringList{u"'2026-03-01', '餐饮', 1, 'a'"_s, u"'2026-03-02', '餐饮', 2, 'b'"_s,
                       u"'2026-03-03', '零食', 3, 'c'"_s, u"'2026-03-04', '餐饮', 4, 'd'"_s}
        << QStringList() << QStringList{u"2026/3/1|餐饮|1|a|支出"_s, u"2026/3/2|餐饮|2|b|支出"_s}
        << u"没有该内容分类！零食"_s;
    // A staged row counts as stored when date, category and amount match and the notes match, with
    // a Null note on either side also matching. Staged Null matches stored '', and staged 早餐
    // matches stored Null. Both are skipped. 午餐 differs from 晚餐 and is appended after the stored
    // rows.
    QTest::newRow("already stored: equal or Null note")
        << QStringList{u"'2026-03-01', '餐饮', 5, NULL"_s, u"'2026-03-01', '餐饮', 6, '早餐'"_s,
                       u"'2026-03-01', '餐饮', 7, '午餐'"_s}
        << QStringList{u"'2026-03-01', '餐饮', 5, '', '支出'"_s,
                       u"'2026-03-01', '餐饮', 6, NULL, '支出'"_s,
                       u"'2026-03-01', '餐饮', 7, '晚餐', '支出'"_s}
        << QStringList{u"2026/3/1|餐饮|5||支出"_s, u"2026/3/1|餐饮|6|<null>|支出"_s,
                       u"2026/3/1|餐饮|7|晚餐|支出"_s, u"2026/3/1|餐饮|7|午餐|支出"_s}
        << u"数据导入完毕！\r跳过重复记录 2 条。"_s;
    // The skip count is still reported when a later row stops the import, after the stop message
    // and a "\r".
    QTest::newRow("stopped after a skipped row")
        << QStringList{u"'2026-03-01', '餐饮', 5, NULL"_s, u"'2026-03-02', '餐饮', 6, NULL"_s,
                       u"'2026-03-03', '零食', 3, NULL"_s}
        << QStringList{u"'2026-03-01', '餐饮', 5, NULL, '支出'"_s}
        << QStringList{u"2026/3/1|餐饮|5|<null>|支出"_s, u"2026/3/2|餐饮|6|<null>|支出"_s}
        << u"没有该内容分类！零食\r跳过重复记录 1 条。"_s;
    // Staged rows are checked only against what 收支表 held, not against each other, so two equal
    // staged rows both get in.
    QTest::newRow("two equal rows both kept")
        << QStringList{u"'2026-03-01', '餐饮', 9, '咖啡'"_s, u"'2026-03-01', '餐饮', 9, '咖啡'"_s}
        << QStringList()
        << QStringList{u"2026/3/1|餐饮|9|咖啡|支出"_s, u"2026/3/1|餐饮|9|咖啡|支出"_s}
        << u"数据导入完毕！"_s;
    // Validation errors name the 1-based staging row and leave the rows before it imported.
    QTest::newRow("Null date stops at its row")
        << QStringList{u"'2026-03-01', '餐饮', 1, NULL"_s, u"NULL, '餐饮', 2, NULL"_s}
        << QStringList() << QStringList{u"2026/3/1|餐饮|1|<null>|支出"_s}
        << u"EXCEL收支临时表第 2 行的“收支日期”（空）不是有效的日期，导入在此行停止；"
           u"此前的行已导入。"_s;
    QTest::newRow("Null amount stops at its row")
        << QStringList{u"'2026-03-01', '餐饮', 1, NULL"_s, u"'2026-03-02', '餐饮', NULL, NULL"_s}
        << QStringList() << QStringList{u"2026/3/1|餐饮|1|<null>|支出"_s}
        << u"EXCEL收支临时表第 2 行的“收支金额”（空）不是有效的金额，导入在此行停止；"
           u"此前的行已导入。"_s;
    QTest::newRow("text amount stops at its row")
        << QStringList{u"'2026-03-01', '餐饮', 'abc', NULL"_s} << QStringList() << QStringList()
        << u"EXCEL收支临时表第 1 行的“收支金额”“abc”不是有效的金额，导入在此行停止；"
           u"此前的行已导入。"_s;
    // 99999999999.9999 is accepted, while -100000000000 is refused as out of range, so the limit
    // applies to negative amounts too.
    QTest::newRow("amount of 1000亿 stops at its row")
        << QStringList{u"'2026-03-01', '餐饮', 99999999999.9999, NULL"_s,
                       u"'2026-03-02', '餐饮', -100000000000, NULL"_s}
        << QStringList() << QStringList{u"2026/3/1|餐饮|99999999999.9999|<null>|支出"_s}
        << u"EXCEL收支临时表第 2 行的“收支金额”“-100000000000”金额超出范围，导入在此行停止；"
           u"此前的行已导入。"_s;
    QTest::newRow("date before 1900 stops at its row")
        << QStringList{u"'1899-12-31', '餐饮', 1, NULL"_s} << QStringList() << QStringList()
        << u"EXCEL收支临时表第 1 行的“收支日期”“1899/12/31”日期超出范围（1900/1/1 至 "
           u"9999/12/31），导入在此行停止；此前的行已导入。"_s;
}

// Stages the rows, stores the pre-existing ones, then presses the entries import (button 2) once.
// It checks that exactly one message is shown, that 临时表 is left empty, that grid 1 gets no model,
// that the title stays, and that the lock byte is back at 0.
void ImportsTest::entries()
{
    QFETCH(QStringList, staged);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, after);
    QFETCH(QString, message);
    ProgramFolder folder;
    for (const QString &values : staged)
        stage(folder, u"INSERT INTO EXCEL收支临时表 VALUES (%1)"_s.arg(values));
    for (const QString &values : stored)
        folder.execMain(u"INSERT INTO 收支表 VALUES (%1)"_s.arg(values));
    Window w(folder);
    w.button(2)->click();
    QCOMPARE(w.host.shownTexts(), QStringList{message});
    QCOMPARE(rows(folder, u"收支表"_s), after);
    QVERIFY(rows(folder, u"临时表"_s).isEmpty());
    QVERIFY(!w.grid(1)->model());
    QCOMPARE(w.record->windowTitle(), u"我要记账"_s);
    QCOMPARE(folder.lockByte(), 0);
    // Read from the staging file itself, to prove the import only reads EXCEL收支临时表.
    auto db = Connection::openFile(folder.stagingDb());
    Statement q = db->prepare(u"SELECT count(*) FROM EXCEL收支临时表"_s);
    q.step();
    QCOMPARE(q.int64(0), qint64(staged.size())); // staging rows are never changed
}

// The first click imports all three rows, including both equal 咖啡 rows. On the second click each
// staged row matches a stored one, so 3 are skipped and the table still holds 3 rows.
void ImportsTest::entriesAgainAddNothing()
{
    ProgramFolder folder;
    stage(folder, u"INSERT INTO EXCEL收支临时表 VALUES ('2026-03-01', '餐饮', 9, '咖啡')"_s);
    stage(folder, u"INSERT INTO EXCEL收支临时表 VALUES ('2026-03-01', '餐饮', 9, '咖啡')"_s);
    stage(folder, u"INSERT INTO EXCEL收支临时表 VALUES ('2026-03-02', '工资', 100, NULL)"_s);
    Window w(folder);
    w.button(2)->click();
    w.button(2)->click();
    QCOMPARE(w.host.shownTexts(),
             (QStringList{u"数据导入完毕！"_s, u"数据导入完毕！\r跳过重复记录 3 条。"_s}));
    QCOMPARE(rows(folder, u"收支表"_s).size(), 3);
}

void ImportsTest::missingStagingFileOrTable_data()
{
    QTest::addColumn<bool>("fileMissing");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("no XLSDB.MDB") << true << u"找不到导入用的数据库文件："_s;
    QTest::newRow("no staging table") << false << u"无法读取导入用的EXCEL收支临时表："_s;
}

// Either failure shows exactly one message and leaves the program running with the window title
// unchanged. The prefix check tolerates the path or error text that follows.
void ImportsTest::missingStagingFileOrTable()
{
    QFETCH(bool, fileMissing);
    QFETCH(QString, messageStart);
    ProgramFolder folder;
    if (fileMissing)
        QVERIFY(QFile::remove(folder.stagingDb()));
    else
        stage(folder, u"DROP TABLE EXCEL收支临时表"_s);
    Window w(folder);
    w.button(2)->click();
    QCOMPARE(w.host.shown().size(), 1);
    QVERIFY2(w.host.shown().first().text.startsWith(messageStart),
             qPrintable(w.host.shown().first().text));
    QVERIFY(!w.host.programEnded());
    QCOMPARE(w.record->windowTitle(), u"我要记账"_s);
}

// Loan values are date, name, amount, repaid, open, type, log. The rows show what counts as
// already stored: a stored Null log matches a staged log, and Null repaid and open values on both
// sides match. A different repaid amount or a different type makes another loan.
void ImportsTest::loans_data()
{
    QTest::addColumn<QString>("staged");
    QTest::addColumn<QString>("stored"); // "" for none
    QTest::addColumn<int>("added");
    const QString loan =
        u"'2026-01-02', '张三', 1000.5, 200, 800.5, '借出', '2026/1/9 还款200；'"_s;
    QTest::newRow("new") << loan << QString() << 1;
    QTest::newRow("same loan stored") << loan << loan << 0;
    QTest::newRow("stored log Null")
        << loan << u"'2026-01-02', '张三', 1000.5, 200, 800.5, '借出', NULL"_s << 0;
    QTest::newRow("stored loan repaid since")
        << loan
        << u"'2026-01-02', '张三', 1000.5, 400, 600.5, '借出', '2026/1/9 还款200；2026/2/1 还款200；'"_s
        << 1;
    QTest::newRow("other type") << loan
                                << u"'2026-01-02', '张三', 1000.5, 200, 800.5, '借入', NULL"_s << 1;
    QTest::newRow("Null repaid amount, stored alike")
        << u"'2026-01-02', 'O''Brien', 50, NULL, NULL, '借入', NULL"_s
        << u"'2026-01-02', 'O''Brien', 50, NULL, NULL, '借入', NULL"_s << 0;
}

// Button 5 is the loans import. With nothing added the single staged row is reported as one
// skipped record.
void ImportsTest::loans()
{
    QFETCH(QString, staged);
    QFETCH(QString, stored);
    QFETCH(int, added);
    ProgramFolder folder;
    stage(folder, u"INSERT INTO EXCEL借贷临时表 VALUES (%1)"_s.arg(staged));
    if (!stored.isEmpty())
        folder.execMain(u"INSERT INTO 借贷表 VALUES (%1)"_s.arg(stored));
    Window w(folder);
    w.button(5)->click();
    QCOMPARE(w.host.shownTexts(),
             QStringList{added ? u"数据导入完毕！"_s : u"数据导入完毕！\r跳过重复记录 1 条。"_s});
    // One stored row, if any, plus the added count: for example "stored loan repaid since" expects
    // 1 + 1 = 2 rows.
    QCOMPARE(rows(folder, u"借贷表"_s).size(), (stored.isEmpty() ? 0 : 1) + added);
}

// The first click, on an empty staging table, only shows the 无数据 message. The next two import both
// loans and then skip both.
void ImportsTest::loansAgainAddNothingAndShowInTheGrid()
{
    ProgramFolder folder;
    Window w(folder);
    w.button(5)->click();
    QCOMPARE(w.host.shownTexts(), QStringList{u"EXCEL借贷临时表无数据！"_s});
    stage(folder, u"INSERT INTO EXCEL借贷临时表 VALUES ('2026-01-02', '张三', 1000.5, 0, 1000.5, "
                  u"'借出', NULL)"_s);
    stage(folder, u"INSERT INTO EXCEL借贷临时表 VALUES ('2025-12-30', '李四', 20, 0, 20, '借入', "
                  u"NULL)"_s);
    w.button(5)->click();
    w.button(5)->click();
    QCOMPARE(rows(folder, u"借贷表"_s), (QStringList{u"2026/1/2|张三|1000.5|0|1000.5|借出|<null>"_s,
                                                     u"2025/12/30|李四|20|0|20|借入|<null>"_s}));
    QCOMPARE(w.grid(2)->model()->rowCount(), 2);
    QCOMPARE(w.grid(2)->model()->index(0, 1).data().toString(), u"李四"_s); // by date
    // mid(1) drops the earlier 无数据 message.
    QCOMPARE(w.host.shownTexts().mid(1),
             (QStringList{u"数据导入完毕！"_s, u"数据导入完毕！\r跳过重复记录 2 条。"_s}));
}

void ImportsTest::loansImportAndAQueryShown_data()
{
    QTest::addColumn<QStringList>("staged"); // value lists of EXCEL借贷临时表
    QTest::addColumn<QStringList>("names");  // the grid's names afterwards
    const QString stored = u"'2026-03-10', '李四', 10, 0, 10, '借出', NULL"_s;
    QTest::newRow("nothing staged: the query stays") << QStringList() << QStringList{u"李四"_s};
    QTest::newRow("only loans stored already: the query stays")
        << QStringList{stored} << QStringList{u"李四"_s};
    QTest::newRow("a loan imported: every loan listed")
        << QStringList{stored, u"'2026-01-02', '张三', 5, 0, 5, '借入', NULL"_s}
        << QStringList{u"张三"_s, u"王五"_s, u"李四"_s};
}

// An import that brings nothing in leaves a query's rows and totals as they were; one that
// imports lists every loan, the new ones among them.
void ImportsTest::loansImportAndAQueryShown()
{
    // Two loans are stored before the window opens. The query for this month lists only 李四's of
    // 2026/3/10, with a total of 10 in text 5.
    QFETCH(QStringList, staged);
    QFETCH(QStringList, names);
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 借贷表 VALUES ('2026-02-01', '王五', 7, 0, 7, '借出', NULL)"_s);
    folder.execMain(u"INSERT INTO 借贷表 VALUES ('2026-03-10', '李四', 10, 0, 10, '借出', NULL)"_s);
    for (const QString &values : staged)
        stage(folder, u"INSERT INTO EXCEL借贷临时表 VALUES (%1)"_s.arg(values));
    Window w(folder);
    w.button(4)->click(); // this month's loans
    QCOMPARE(w.grid(2)->model()->rowCount(), 1);
    QCOMPARE(w.text(5)->text(), u"10"_s);

    // After the import, the grid shows either the unchanged query or every loan in date order (张三
    // 2026/1/2, 王五 2026/2/1, 李四 2026/3/10). Text 5 stays "10" in both cases.
    w.button(5)->click();
    QStringList listed;
    for (int row = 0; row < w.grid(2)->model()->rowCount(); ++row)
        listed << w.grid(2)->model()->index(row, 1).data().toString();
    QCOMPARE(listed, names);
    QCOMPARE(w.text(5)->text(), u"10"_s);
}

QTEST_MAIN(ImportsTest)
#include "tst_imports.moc"
