// The Excel export of the loans grid: 100,000 loans of 借贷表 (the columns the loan query shows)
// written to .xlsx by ExportToExcel from a refreshed data control, against libxlsxwriter
// writing the same cells, already in memory, with the same workbook options. Prints
//   loan_export_100k: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "DataControl.h"
#include "ExcelExport.h"
#include "Recordset.h"
#include "Sheet.h"
#include "claim.h"

#include <QDir>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// Five runs of each side, alternating ours and the baseline; main prints the medians, so one slow
// flush in a run does not set the result.
constexpr int kLoans = 100000;
constexpr int kRuns = 5;

// Ours: what the "导至EXCEL" button does with the loans grid's data control.
double exportOurs(const QString &db, const QString &out)
{
    // The control is built and refreshed before timed starts, so only ExportToExcel is measured;
    // the refresh runs inside claim::withUnlocked on the database path.
    DataControl control;
    control.setConnectionString(ConnectionText::formA(db));
    control.setRecordSource(u"借贷表"_s);
    claim::withUnlocked(db, [&] { control.refresh(); });
    QFile::remove(out);
    // The file-picking callback always returns the same path, so no dialog opens, and out was
    // removed first so each run writes a new file.
    return timed([&] { claim::ExportToExcel(control, [&] { return std::optional(out); }); });
}

// The same cells as plain values, read once before timing.
struct Cells
{
    // One UTF-8 field name per recordset column, written as row 0 of the sheet.
    std::vector<QByteArray> header;
    struct Row
    {
        // A date serial from serialOf, written with the yyyy/m/d format so it shows as a date.
        double date;
        QByteArray name, type, log;
        double amount, repaid, open;
        // True when recordset column 3 holds no valid value; that cell is then left empty rather
        // than written as 0.
        bool repaidNull;
    };
    std::vector<Row> rows;
};

// Refreshes a control of its own and copies every record before any timing, so the baseline times
// only libxlsxwriter. Recordset columns map as 0 date, 1 name, 2–4 money, 5 type, 6 log.
Cells readCells(const QString &db)
{
    DataControl control;
    control.setConnectionString(ConnectionText::formA(db));
    control.setRecordSource(u"借贷表"_s);
    claim::withUnlocked(db, [&] { control.refresh(); });
    const Recordset &rs = control.recordset();
    Cells cells;
    for (int f = 0; f < rs.fieldCount(); ++f)
        cells.header.push_back(rs.fieldName(f).toUtf8());
    for (int r = 0; r < rs.recordCount(); ++r) {
        const auto money = [&](int f) { return rs.valueAt(r, f).value<Money>().toDouble(); };
        cells.rows.push_back(
            {serialOf(rs.valueAt(r, 0).toDate()), rs.valueAt(r, 1).toString().toUtf8(),
             rs.valueAt(r, 5).toString().toUtf8(), rs.valueAt(r, 6).toString().toUtf8(), money(2),
             money(3), money(4), !rs.valueAt(r, 3).isValid()});
    }
    return cells;
}

double exportRaw(const Cells &cells, const QString &out)
{
    QFile::remove(out);
    return timed([&] {
        // The options are zeroed first; constant_memory flushes each row as it is written, so rows
        // must come in increasing order, as r does.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(QFile::encodeName(out).constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy/m/d");
        for (size_t c = 0; c < cells.header.size(); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), cells.header[c].constData(), nullptr);
        // Data starts below the header row, so 100,000 loans end at row 100,000.
        lxw_row_t r = 1;
        for (const Cells::Row &row : cells.rows) {
            worksheet_write_number(sheet, r, 0, row.date, date);
            worksheet_write_string(sheet, r, 1, row.name.constData(), nullptr);
            worksheet_write_number(sheet, r, 2, row.amount, nullptr);
            if (!row.repaidNull)
                worksheet_write_number(sheet, r, 3, row.repaid, nullptr);
            worksheet_write_number(sheet, r, 4, row.open, nullptr);
            worksheet_write_string(sheet, r, 5, row.type.constData(), nullptr);
            worksheet_write_string(sheet, r, 6, row.log.constData(), nullptr);
            ++r;
        }
        // workbook_close writes the file; a failure throws StorageError, which main catches and
        // turns into exit code 1.
        if (workbook_close(book) != LXW_NO_ERROR)
            throw StorageError(u"libxlsxwriter could not write %1"_s.arg(out));
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    try {
        const QString db = QDir(folder.path()).filePath(u"QMDB.MDB"_s);
        buildLoanDatabase(db, kLoans);
        // Read once and reused by every baseline run.
        const Cells cells = readCells(db);
        const QString out = QDir(folder.path()).filePath(u"借贷.xlsx"_s);
        std::vector<double> ours, raw;
        for (int run = 0; run < kRuns; ++run) {
            ours.push_back(exportOurs(db, out));
            raw.push_back(exportRaw(cells, out));
        }
        print("loan_export_100k", median(ours), median(raw));
    } catch (const StorageError &e) {
        note(e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
