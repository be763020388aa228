// jizhang-initdb: the database files of a new installation.
#include "Connection.h"
#include "DbFileHeader.h"
#include "ProgramFolder.h"
#include "Recordset.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Outcome of one tool run: its exit code, and its standard error decoded in the local 8-bit
// encoding.
struct Run
{
    int exitCode;
    QString errors;
};

// Runs the tool at the path the build passes as JZ_INITDB and waits up to 30 seconds for it.
Run initdb(const QStringList &args)
{
    QProcess tool;
    tool.start(QStringLiteral(JZ_INITDB), args);
    tool.waitForFinished(30000);
    return {tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
}

// Field names in the order the recordset reports them, so joining them checks both the names and
// the column order.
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
    void arguments_data();
    void arguments();
    void aFailureLeavesNothingHalfMade();
};

void InitDbTest::createsTheSchema()
{
    // false gives a folder without database files. The tool is expected to leave the main file
    // locked and the staging file unlocked.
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

    // The two directions are the only 收支类别 rows.
    QCOMPARE(folder.queryMain(u"SELECT group_concat(收支类别) FROM 收支类别"_s), u"收入,支出"_s);
    // Each direction gets at least three starter categories.
    for (const QString &type : {u"收入"_s, u"支出"_s})
        QVERIFY(folder.queryMain(u"SELECT count(*) FROM 内容分类 WHERE 收支类别='%1'"_s.arg(type))
                    .toInt() >= 3);
    // count minus distinct count is 0 only when no category name repeats.
    QCOMPARE(folder.queryMain(u"SELECT count(*) - count(DISTINCT 内容分类) FROM 内容分类"_s),
             u"0"_s);

    const auto staging = Connection::openFile(folder.stagingDb());
    // Staging entries lack 收支类别, which the import fills in. The loans staging table has the seven
    // 借贷表 columns.
    QCOMPARE(columns(staging, u"EXCEL收支临时表"_s).join(u' '),
             u"收支日期 内容分类 收支金额 备注"_s);
    QCOMPARE(columns(staging, u"EXCEL借贷临时表"_s).size(), 7);
}

void InitDbTest::neverOverwrites()
{
    ProgramFolder folder;
    // The insert makes the main file's bytes differ from a fresh one, so an overwrite would show.
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/x', 'secret')"_s);
    const QByteArray main = fileBytes(folder.mainDb()), staging = fileBytes(folder.stagingDb());
    const Run again = initdb({folder.path()});
    // The refusal exits with 1 and names 已存在, and both files must stay byte for byte the same.
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.errors.contains(u"已存在"_s), qPrintable(again.errors));
    QCOMPARE(fileBytes(folder.mainDb()), main);
    QCOMPARE(fileBytes(folder.stagingDb()), staging);
}

void InitDbTest::keepExistingCreatesOnlyWhatIsMissing()
{
    ProgramFolder folder;
    const QByteArray main = fileBytes(folder.mainDb());
    // With only the staging file missing, --keep-existing recreates that file and leaves the main
    // file's bytes alone.
    QVERIFY(QFile::remove(folder.stagingDb()));
    QCOMPARE(initdb({u"--keep-existing"_s, folder.path()}).exitCode, 0);
    QCOMPARE(fileBytes(folder.mainDb()), main);
    QCOMPARE(DbFileHeader::inspect(folder.stagingDb()), DbFileHeader::State::Unlocked);
    // Exactly the two database files remain; a leftover such as the XLSDB.MDB.new path blocked in
    // aFailureLeavesNothingHalfMade would raise the count.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2); // no temporary left behind
}

void InitDbTest::arguments_data()
{
    // Usage errors exit with 2, folder errors with 1 and success with 0.
    QTest::addColumn<QStringList>("args"); // "<dir>" stands for a fresh folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no folder") << QStringList() << 2 << u"用法："_s;
    QTest::newRow("two folders") << QStringList{u"<dir>"_s, u"<dir>"_s} << 2 << u"用法："_s;
    QTest::newRow("empty text") << QStringList{QString()} << 2 << u"程序文件夹不能为空。"_s;
    QTest::newRow("missing folder")
        << QStringList{u"<dir>/没有的文件夹"_s} << 1 << u"文件夹不存在：<dir>/没有的文件夹"_s;
    QTest::newRow("a file") << QStringList{u"<dir>/readme.doc"_s} << 1
                            << u"不是文件夹：<dir>/readme.doc"_s;
    // An empty error string is contained in any output, so this row checks only the exit code and
    // the files.
    QTest::newRow("a folder") << QStringList{u"<dir>"_s} << 0 << QString();
}

// Wrong arguments are refused with their reason and create nothing anywhere; a good one creates
// files that only their owner may read.
void InitDbTest::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    ProgramFolder folder(false);
    // readme.doc gives the "a file" row a plain file to point at. After a refusal, the listing
    // below must show only this file.
    QFile readme(folder.file(u"readme.doc"_s));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.close();
    for (QString &arg : args)
        arg.replace(u"<dir>"_s, folder.path());
    QProcess tool;
    // With the working directory set to the folder, any file made relative to it would also show
    // in the listing.
    tool.setWorkingDirectory(folder.path());
    tool.start(QStringLiteral(JZ_INITDB), args);
    QVERIFY(tool.waitForFinished(30000));
    QCOMPARE(tool.exitCode(), exitCode);
    const QString errors = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(errors.contains(error.replace(u"<dir>"_s, folder.path())), qPrintable(errors));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    if (exitCode != 0) {
        QCOMPARE(files, QStringList{u"readme.doc"_s});
        return;
    }
    QCOMPARE(files, (QStringList{u"QMDB.MDB"_s, u"XLSDB.MDB"_s, u"readme.doc"_s}));
    // Expects read and write for the owner only; in Qt the User bits describe the current user,
    // who owns the new files.
    for (const QString &path : {folder.mainDb(), folder.stagingDb()})
        QCOMPARE(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// The second file cannot be made: the message names it and the first is removed again.
void InitDbTest::aFailureLeavesNothingHalfMade()
{
    ProgramFolder folder(false);
    // A directory holding a file sits where the staging file's temporary goes, so the staging file
    // cannot be made after the main one.
    QVERIFY(QDir().mkpath(folder.file(u"XLSDB.MDB.new/in the way"_s)));
    const Run run = initdb({folder.path()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.startsWith(u"无法创建数据库文件 "_s + folder.stagingDb()),
             qPrintable(run.errors));
    // QDir::Files leaves out the blocking directory, so an empty list means the main database was
    // removed again.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(InitDbTest)
#include "tst_initdb.moc"
