// The program's SQL texts: date literals, lifting values out, quoting.
#include "Connection.h"
#include "JetDialect.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "Sql.h"
#include "StorageError.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Tests JetDialect::translate, which turns Jet-style texts into engine texts with bound arguments,
// singleTableSelect, which splits a simple select, and Sql's quoting helpers.
class JetDialectTest : public QObject
{
    Q_OBJECT

private slots:
    void translate_data();
    void translate();
    void singleTableSelect_data();
    void singleTableSelect();
    void scriptsKeepTheirValues();
    void quoting_data();
    void quoting();
};

// Dates #y/m/d# become zero-padded ISO strings (#2024/3/5# gives 2024-03-05), quoted strings lose
// their doubled '' (O''Brien gives O'Brien), whole numbers become qlonglong and decimals double;
// digits inside names such as 餐饮2 stay.
void JetDialectTest::translate_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("date and values lifted")
        << u"SELECT * FROM 收支表 WHERE 收支日期=#2024/3/5# AND 内容分类='餐饮' AND 收支金额=12.5"_s
        << u"SELECT * FROM 收支表 WHERE 收支日期=? AND 内容分类=? AND 收支金额=?"_s
        << QVariantList{u"2024-03-05"_s, u"餐饮"_s, 12.5};
    QTest::newRow("hash inside a string untouched")
        << u"SELECT * FROM t WHERE a='#2024/3/5#' AND b=#2024/12/31#"_s
        << u"SELECT * FROM t WHERE a=? AND b=?"_s << QVariantList{u"#2024/3/5#"_s, u"2024-12-31"_s};
    QTest::newRow("doubled apostrophe")
        << u"SELECT * FROM t WHERE a='O''Brien'"_s << u"SELECT * FROM t WHERE a=?"_s
        << QVariantList{u"O'Brien"_s};
    // Positions after ORDER BY stay in the text, as a bound value there would sort by a constant
    // rather than by column 2; the LIMIT count is still lifted.
    QTest::newRow("order by position kept")
        << u"SELECT a, b FROM t WHERE c > 3 ORDER BY 2, 1 LIMIT 10"_s
        << u"SELECT a, b FROM t WHERE c > ? ORDER BY 2, 1 LIMIT ?"_s
        << QVariantList{qlonglong(3), qlonglong(10)};
    // Schema statements keep their values, and a text with its own ? keeps all but its dates,
    // which become quoted literals rather than arguments.
    QTest::newRow("schema statement not lifted, date rewritten")
        << u"CREATE TABLE t (d DATE DEFAULT #2020/1/2#, n INT DEFAULT 5)"_s
        << u"CREATE TABLE t (d DATE DEFAULT '2020-01-02', n INT DEFAULT 5)"_s << QVariantList{};
    QTest::newRow("own parameters: dates only")
        << u"SELECT * FROM t WHERE a=? AND d=#2021/2/3#"_s
        << u"SELECT * FROM t WHERE a=? AND d='2021-02-03'"_s << QVariantList{};
    // Only the 1 is lifted; the quoted alias after AS stays as written.
    QTest::newRow("alias string kept")
        << u"SELECT 1 AS 'n' FROM t"_s << u"SELECT ? AS 'n' FROM t"_s << QVariantList{qlonglong(1)};
    QTest::newRow("identifier with digits")
        << u"SELECT 餐饮2 FROM t2"_s << u"SELECT 餐饮2 FROM t2"_s << QVariantList{};
}

void JetDialectTest::translate()
{
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    QFETCH(QVariantList, arguments);
    const JetDialect::Translated out = JetDialect::translate(jet);
    QCOMPARE(out.text, sqlite);
    QCOMPARE(out.arguments, arguments);
}

// An empty table means no single-table shape; parts joins condition and order list with | so one
// column checks both.
void JetDialectTest::singleTableSelect_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("table"); // "" when not a single-table select
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("parts"); // condition | order list
    // A bare table name counts as selecting * with no tail.
    QTest::newRow("bare table") << u"收支表"_s << u"收支表"_s << u"*"_s << QString() << u"|"_s;
    QTest::newRow("select all") << u"Select * from 设置表"_s << u"设置表"_s << u"*"_s << QString()
                                << u"|"_s;
    QTest::newRow("where and order")
        << u"SELECT * FROM 借贷表 WHERE 借贷姓名='张三' ORDER BY 借贷日期"_s << u"借贷表"_s
        << u"*"_s << u" WHERE 借贷姓名='张三' ORDER BY 借贷日期"_s << u"借贷姓名='张三'|借贷日期"_s;
    // Only the outer ORDER BY counts: the one in parentheses stays in the condition, and the
    // trailing semicolon is dropped from the tail.
    QTest::newRow("order inside a subquery is not the select's")
        << u"select * from t where a in (select b from u order by b) order by a desc;"_s << u"t"_s
        << u"*"_s << u" where a in (select b from u order by b) order by a desc"_s
        << u"a in (select b from u order by b)|a desc"_s;
    QTest::newRow("plain columns") << u"SELECT 内容分类, 收支类别 FROM 内容分类;"_s << u"内容分类"_s
                                   << u"内容分类, 收支类别"_s << QString() << u"|"_s;
    // distinct, aggregates, GROUP BY and more than one table give no shape.
    QTest::newRow("distinct") << u"SELECT distinct(借贷姓名)  FROM 借贷表"_s << QString()
                              << QString() << QString() << QString();
    QTest::newRow("aggregate") << u"SELECT count(*) FROM 收支表"_s << QString() << QString()
                               << QString() << QString();
    QTest::newRow("group by") << u"SELECT * FROM 收支表 GROUP BY 收支类别"_s << QString()
                              << QString() << QString() << QString();
    QTest::newRow("join") << u"SELECT * FROM a, b"_s << QString() << QString() << QString()
                          << QString();
}

void JetDialectTest::singleTableSelect()
{
    QFETCH(QString, source);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QFETCH(QString, tail);
    QFETCH(QString, parts);
    const auto shape = JetDialect::singleTableSelect(source);
    // A shape must come back exactly when the row expects a table.
    QCOMPARE(shape.has_value(), !table.isEmpty());
    if (shape) {
        QCOMPARE(shape->tableName, table);
        QCOMPARE(shape->columns, columns);
        QCOMPARE(shape->tail, tail);
        QCOMPARE(shape->condition + u'|' + shape->orderBy, parts);
    }
}

// A script runs without binding: its values must stay in the text, only dates change.
void JetDialectTest::scriptsKeepTheirValues()
{
    // With Values::Keep the string and the 5 stay inline and no argument is lifted.
    const auto kept = JetDialect::translate(u"INSERT INTO t VALUES ('a', 5, #2024/1/2#)"_s,
                                            JetDialect::Values::Keep);
    QCOMPARE(kept.text, u"INSERT INTO t VALUES ('a', 5, '2024-01-02')"_s);
    QVERIFY(kept.arguments.isEmpty());

    // executeScript on a real file shows a kept value reaches the table.
    ProgramFolder folder;
    folder.openMain()->executeScript(u"INSERT INTO 收支类别 VALUES ('理财收入')"_s);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支类别 WHERE 收支类别='理财收入'"_s),
             u"1"_s);
}

// Values that would break or widen a spliced statement if quoting failed: apostrophes, an
// always-true condition, a second statement with a comment, a Jet date, non-ASCII with blanks at
// the ends.
void JetDialectTest::quoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"理发"_s;
    QTest::newRow("apostrophe") << u"O'Brien's"_s;
    QTest::newRow("injection") << u"' OR '1'='1"_s;
    QTest::newRow("statement end") << u"x'); DELETE FROM 内容分类; --"_s;
    QTest::newRow("hash date inside") << u"#2024/1/1#"_s;
    QTest::newRow("emoji and blanks") << u" 咖啡☕ "_s;
}

// A value spliced with Sql::text matches exactly itself and nothing else.
void JetDialectTest::quoting()
{
    QFETCH(QString, value);
    ProgramFolder folder;
    const auto db = folder.openMain();
    db->execute(
        u"INSERT INTO 内容分类 (内容分类, 收支类别) VALUES (%1, '支出')"_s.arg(Sql::text(value)));
    const auto rs =
        Recordset::open(db, u"SELECT * FROM 内容分类 WHERE 内容分类=%1"_s.arg(Sql::text(value)));
    QCOMPARE(rs->recordCount(), 1);
    QCOMPARE(rs->value(u"内容分类"_s).toString(), value);
    // A fresh main database has 17 rows here, so 18 means the insert added exactly one and nothing
    // ran after it.
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 内容分类"_s), u"18"_s);
    // Sql::date writes Jet form without zero padding, and Sql::money drops the trailing zero:
    // 12.50 gives 12.5.
    QCOMPARE(Sql::date(QDate(2024, 3, 5)), u"#2024/3/5#"_s);
    QCOMPARE(Sql::money(*Money::parse(u"12.50"_s, QLocale::c())), u"12.5"_s);
}

QTEST_GUILESS_MAIN(JetDialectTest)
#include "tst_jetdialect.moc"
