// The Excel export: what the workbook holds, the file name, cancel and failed saves.
#include "Connection.h"
#include "DataControl.h"
#include "ExcelExport.h"
#include "Money.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "StorageError.h"
#include "XlsxReader.h"
#include "claim.h"

#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Kind = SheetCell::Kind;

// A folder nobody may write into. Root ignores permission bits, so for root the folder is
// also made immutable; restored when the object goes away.
class ReadOnlyFolder
{
public:
    // Only owner read and execute are left. If a probe write still succeeds, as happens for root,
    // the immutable flag is set as well, and whether that worked is recorded for the destructor.
    explicit ReadOnlyFolder(const QString &path) : path_(path)
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (!writable())
            return;
        immutable_ = setImmutable(true);
    }
    // The immutable flag is cleared first, because permissions cannot be changed while it is set.
    // Owner write is then restored, so the temporary folder can be removed afterwards.
    ~ReadOnlyFolder()
    {
        if (immutable_)
            setImmutable(false);
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // This reports whether writing actually fails right now. failedSaveIsReported skips the case
    // when it does not.
    bool holds() const { return !writable(); }

private:
    // The check creates a file named probe and deletes it again when that succeeds, so a
    // successful probe leaves nothing behind in the folder.
    bool writable() const
    {
        QFile probe(QDir(path_).filePath(u"probe"_s));
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok)
            probe.remove();
        return ok;
    }
    // The flags are read, the immutable bit is set or cleared, and the result is written back. The
    // call returns false if opening, reading or writing fails, for example on a filesystem without
    // these flags. In that case holds() is left to report the outcome.
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    QString path_;
    bool immutable_ = false;
};

// The fields follow the column order of the seven-placeholder insert. A default QVariant stands
// for Null, which the export expects to appear as an empty cell.
struct Loan
{
    QString date, name;
    QVariant amount, repaid, open;
    QString type;
    QVariant log;
};

// 借贷表 with the given rows, and a data control on it as the loans grid has it.
std::unique_ptr<DataControl> loans(const ProgramFolder &folder, const QList<Loan> &rows)
{
    const auto db = folder.openMain();
    // A single prepared statement is reused for every row, and it is reset after each run so the
    // next row can be bound.
    Statement insert = db->prepare(u"INSERT INTO 借贷表 VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (const Loan &l : rows) {
        insert.bind(1, l.date).bind(2, l.name).bind(3, l.amount).bind(4, l.repaid);
        insert.bind(5, l.open).bind(6, l.type).bind(7, l.log);
        insert.run();
        insert.reset();
    }
    auto control = std::make_unique<DataControl>();
    control->setConnectionString(ConnectionText::formA(folder.mainDb()));
    control->setRecordSource(u"借贷表"_s);
    claim::withUnlocked(folder.mainDb(), [&] { control->refresh(); });
    return control;
}

QVariant money(const char *text)
{
    // Parsing uses the C locale, so "." is always taken as the decimal point, whatever locale the
    // system uses.
    return QVariant::fromValue(*Money::parse(QString::fromLatin1(text), QLocale::c()));
}

// The dates are deliberately out of order. The rows cover a repayment log, an apostrophe with four
// decimals and Null values, and a negative amount with an empty log.
const QList<Loan> kLoans = {
    {u"2024-01-05"_s, u"张三"_s, money("1000"), money("200.5"), money("799.5"), u"借出"_s,
     u"2024/2/1还200.5"_s},
    {u"2024-03-10"_s, u"O'Brien"_s, money("12.3456"), {}, money("12.3456"), u"借入"_s, {}},
    {u"2023-12-31"_s, u"李四"_s, money("-3.75"), money("0"), money("-3.75"), u"借出"_s, u""_s},
};

QStringList texts(const SheetRow &row)
{
    QStringList out;
    for (int c = 0; c < row.width; ++c)
        out << row.cell(c).toText();
    return out;
}

// Every file in the folder (no temporary leftovers may stay behind).
QStringList filesIn(const QString &folder)
{
    // Directories and hidden entries are listed too, so any temporary file or folder the export
    // leaves behind shows up in the comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class ExcelExportTest : public QObject
{
    Q_OBJECT

private slots:
    void writesHeaderAndAllRowsAsTypedCells();
    void zeroRowsGiveTheHeaderOnly();
    void fileName_data();
    void fileName();
    void cancelWritesNothing();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
};

void ExcelExportTest::writesHeaderAndAllRowsAsTypedCells()
{
    ProgramFolder folder;
    const auto control = loans(folder, kLoans);
    control->recordset().moveTo(2); // a row picked further down does not narrow the export
    const QString out = folder.file(u"借贷.xlsx"_s);
    claim::ExportToExcel(*control, [&] { return std::optional<QString>(out); });
    // The export must leave the record position where it was.
    QCOMPARE(control->recordset().position(), 2);

    const Sheet sheet = XlsxReader::readFirstSheet(out);
    // The sheet must hold one header row plus all three loans, in insertion order rather than date
    // order.
    QCOMPARE(sheet.rows.size(), size_t(4));
    QCOMPARE(sheet.rows[0].number, 1);
    QCOMPARE(texts(sheet.rows[0]).join(u' '),
             u"借贷日期 借贷姓名 借贷金额 已还金额 剩余金额 借贷类别 清算情况"_s);
    QCOMPARE(sheet.rows[1].number, 2); // rows from A2
    QCOMPARE(texts(sheet.rows[1]).join(u'|'),
             u"2024/1/5|张三|1000|200.5|799.5|借出|2024/2/1还200.5"_s);
    // The row's width ends at 借入, so the Null log in the seventh column adds no trailing bar.
    QCOMPARE(texts(sheet.rows[2]).join(u'|'), u"2024/3/10|O'Brien|12.3456||12.3456|借入"_s);
    QCOMPARE(texts(sheet.rows[3]).join(u'|'), u"2023/12/31|李四|-3.75|0|-3.75|借出"_s);

    const SheetRow &second = sheet.rows[2];
    QCOMPARE(second.cell(0).kind, Kind::Date);
    QCOMPARE(second.cell(0).date(), QDate(2024, 3, 10));
    QCOMPARE(second.cell(1).kind, Kind::Text);
    QCOMPARE(second.cell(2).kind, Kind::Number);
    QCOMPARE(second.cell(2).number, 12.3456);
    QCOMPARE(second.cell(3).kind, Kind::Empty); // Null
    QCOMPARE(second.cell(6).kind, Kind::Empty);
    QCOMPARE(sheet.rows[3].cell(6).kind, Kind::Empty); // empty text leaves the cell empty
    QCOMPARE(filesIn(folder.path()).filter(u".xlsx"_s), QStringList{u"借贷.xlsx"_s});
}

void ExcelExportTest::zeroRowsGiveTheHeaderOnly()
{
    ProgramFolder folder;
    const auto control = loans(folder, {});
    // "空" has no extension, so the file is read back with .xlsx added.
    const QString out = folder.file(u"空"_s);
    claim::ExportToExcel(*control, [&] { return std::optional<QString>(out); });
    const Sheet sheet = XlsxReader::readFirstSheet(out + u".xlsx"_s);
    QCOMPARE(sheet.rows.size(), size_t(1));
    QCOMPARE(sheet.rows[0].cells.size(), size_t(7));
}

void ExcelExportTest::fileName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // .xlsx is added unless the name already ends in it, in any letter case. ".xls" and a dot
    // inside the name are not treated as that ending.
    QTest::newRow("no extension") << u"结果"_s << u"结果.xlsx"_s;
    QTest::newRow("already .xlsx") << u"结果.xlsx"_s << u"结果.xlsx"_s;
    QTest::newRow("upper case") << u"结果.XLSX"_s << u"结果.XLSX"_s;
    QTest::newRow("other extension") << u"结果.xls"_s << u"结果.xls.xlsx"_s;
    QTest::newRow("dots in name") << u"2024.1 借贷"_s << u"2024.1 借贷.xlsx"_s;
}

void ExcelExportTest::fileName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    ProgramFolder folder;
    const auto control = loans(folder, kLoans);
    QTemporaryDir target;
    // An older file of that name is replaced whole.
    QFile old(QDir(target.path()).filePath(written));
    // A three-byte file already has the target name. The export must replace it, leaving a single
    // file that reads back as four rows.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    claim::ExportToExcel(*control, [&] { return QDir(target.path()).filePath(chosen); });
    QCOMPARE(filesIn(target.path()), QStringList{written});
    QCOMPARE(XlsxReader::readFirstSheet(QDir(target.path()).filePath(written)).rows.size(),
             size_t(4));
}

void ExcelExportTest::cancelWritesNothing()
{
    ProgramFolder folder;
    const auto control = loans(folder, kLoans);
    QTemporaryDir target, scratch;
    // TMPDIR is pointed at scratch for this one call and restored afterwards, so the workbook
    // built before the name is asked for can be counted.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch.path())); // where the workbook is built
    int asked = 0;
    qsizetype built = 0;
    claim::ExportToExcel(*control, [&] {
        ++asked;
        built = filesIn(scratch.path()).size();
        // An empty optional stands for cancel. Afterwards, the built workbook must be gone from
        // scratch and nothing may be written to target.
        return std::optional<QString>();
    });
    qputenv("TMPDIR", tmpdir);
    QCOMPARE(asked, 1);
    QCOMPARE(built, 1); // the workbook was built before the name was asked for
    QVERIFY(filesIn(target.path()).isEmpty());
    QVERIFY(filesIn(scratch.path()).isEmpty());
}

void ExcelExportTest::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only folder") << u"readonly"_s << u"权限不足"_s;
    QTest::newRow("a folder of that name") << u"directory"_s << u"是一个文件夹"_s;
    QTest::newRow("missing folder") << u"missing"_s << u"不存在"_s;
}

void ExcelExportTest::failedSaveIsReported()
{
    QFETCH(QString, situation);
    QFETCH(QString, reason);
    ProgramFolder folder;
    const auto control = loans(folder, kLoans);
    QTemporaryDir target;
    // The chosen name has no extension. The error message must name the path with .xlsx added,
    // shown with native separators, together with the reason.
    QString chosen = QDir(target.path()).filePath(u"借贷"_s);
    std::optional<ReadOnlyFolder> readOnly;
    if (situation == u"readonly") {
        readOnly.emplace(target.path());
        if (!readOnly->holds())
            QSKIP("cannot make a folder read-only here");
    } else if (situation == u"directory") {
        QVERIFY(QDir(target.path()).mkdir(u"借贷.xlsx"_s));
    } else {
        chosen = QDir(target.path()).filePath(u"没有/借贷"_s);
    }

    try {
        claim::ExportToExcel(*control, [&] { return std::optional<QString>(chosen); });
        QFAIL("the save did not fail");
    } catch (const StorageError &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(chosen + u".xlsx"_s)),
                 qPrintable(error.message()));
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // Permissions are restored before the folder is listed and cleaned up. Only the "directory"
    // case may leave an entry, and that entry must still be a folder.
    readOnly.reset();
    const QStringList left = filesIn(target.path());
    QCOMPARE(left, situation == u"directory" ? QStringList{u"借贷.xlsx"_s} : QStringList());
    QVERIFY(QFileInfo(QDir(target.path()).filePath(u"借贷.xlsx"_s)).isDir() ==
            (situation == u"directory"));
}

QTEST_GUILESS_MAIN(ExcelExportTest)
#include "tst_excelexport.moc"
