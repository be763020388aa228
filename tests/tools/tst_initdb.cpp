// jizhang-initdb: the database files of a new installation.
#include "Connection.h"
#include "DbFileHeader.h"
#include "ProgramFolder.h"
#include "Recordset.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Run
{
    int exitCode;
    QString errors;
};

Run initdb(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral(JZ_INITDB), args);
    tool.waitForFinished(30000);
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
}

QStringList columns(const std::shared_ptr<Connection> &db, const QString &table)
{
    const auto rs = Recordset::open(db, table);
    QStringList names;
    for (int i = 0; i < rs->fieldCount(); ++i)
        names << rs->fieldName(i);
    return names;
}

} // namespace

class InitDbTest : public QObject
{
    Q_OBJECT

private slots:
    void createsTheSchema();
    void neverOverwrites();
    void keepExistingCreatesOnlyWhatIsMissing();
};

void InitDbTest::createsTheSchema()
{
    ProgramFolder folder(false);
    QCOMPARE(initdb({folder.path()}).exitCode, 0);
    QCOMPARE(DbFileHeader::inspect(folder.mainDb()), DbFileHeader::State::Locked);
    QCOMPARE(DbFileHeader::inspect(folder.stagingDb()), DbFileHeader::State::Unlocked);

    const auto db = folder.openMain();
    const QString entry = u"收支日期 内容分类 收支金额 备注 收支类别"_s;
    QCOMPARE(columns(db, u"收支表"_s).join(u' '), entry);
    QCOMPARE(columns(db, u"临时表"_s).join(u' '), entry);
    QCOMPARE(columns(db, u"借贷表"_s).join(u' '),
             u"借贷日期 借贷姓名 借贷金额 已还金额 剩余金额 借贷类别 清算情况"_s);
    QCOMPARE(columns(db, u"内容分类"_s).join(u' '), u"内容分类 收支类别"_s);
    QCOMPARE(columns(db, u"收支类别"_s).join(u' '), u"收支类别"_s);
    QCOMPARE(columns(db, u"设置表"_s).join(u' '), u"路径 密码"_s);
    QCOMPARE(Recordset::open(db, u"设置表"_s)->recordCount(), 0); // empty password admits

    QCOMPARE(folder.queryMain(u"SELECT group_concat(收支类别) FROM 收支类别"_s), u"收入,支出"_s);
    for (const QString &type : {u"收入"_s, u"支出"_s})
        QVERIFY(folder.queryMain(u"SELECT count(*) FROM 内容分类 WHERE 收支类别='%1'"_s.arg(type))
                    .toInt() >= 3);
    QCOMPARE(folder.queryMain(u"SELECT count(*) - count(DISTINCT 内容分类) FROM 内容分类"_s),
             u"0"_s);

    const auto staging = Connection::openFile(folder.stagingDb());
    QCOMPARE(columns(staging, u"EXCEL收支临时表"_s).join(u' '),
             u"收支日期 内容分类 收支金额 备注"_s);
    QCOMPARE(columns(staging, u"EXCEL借贷临时表"_s).size(), 7);
}

void InitDbTest::neverOverwrites()
{
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/x', 'secret')"_s);
    const QByteArray main = fileBytes(folder.mainDb()), staging = fileBytes(folder.stagingDb());
    const Run again = initdb({folder.path()});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.errors.contains(u"已存在"_s), qPrintable(again.errors));
    QCOMPARE(fileBytes(folder.mainDb()), main);
    QCOMPARE(fileBytes(folder.stagingDb()), staging);
    QCOMPARE(initdb({folder.file(u"没有的文件夹"_s)}).exitCode, 1);
    QCOMPARE(initdb({}).exitCode, 2);
}

void InitDbTest::keepExistingCreatesOnlyWhatIsMissing()
{
    ProgramFolder folder;
    const QByteArray main = fileBytes(folder.mainDb());
    QVERIFY(QFile::remove(folder.stagingDb()));
    QCOMPARE(initdb({u"--keep-existing"_s, folder.path()}).exitCode, 0);
    QCOMPARE(fileBytes(folder.mainDb()), main);
    QCOMPARE(DbFileHeader::inspect(folder.stagingDb()), DbFileHeader::State::Unlocked);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary left behind
}

QTEST_GUILESS_MAIN(InitDbTest)
#include "tst_initdb.moc"
