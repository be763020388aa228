/*
 * Lays out the income and expense report in twips on a PrintTarget and drives the analysis
 * window's print command. print walks the result from its first row. Each page gets its head, then
 * up to kRowsPerPage entry rows, with a rule above every tenth slot and a rule at the bottom.
 * CmdPrnt_Click refuses an empty result, lets the user pick a printer and opens the target. It
 * then prints with a progress display, and aborts the target before rethrowing a storage error.
 */
#include "PrintedReport.h"

#include "FieldCodec.h"
#include "Guarded.h"
#include "PrintTarget.h"
#include "Recordset.h"
#include "StorageError.h"
#include "WorkProgress.h"
#include "frmAnalyse.h"

#include <QPrinter>

using namespace Qt::StringLiterals;

namespace PrintedReport {

namespace {

// Positions in twips from the paper's top-left corner.
constexpr int kTitleY = 700;
constexpr int kInfoX = 8700, kPageY = 1000, kDateY = 1200;
constexpr int kRuleLeft = 1800, kRuleRight = 10100;
constexpr int kHeaderRuleY = 1395, kHeaderY = 1400;
constexpr int kFirstRowY = 1600, kRowPitch = 180, kRuleAboveRow = 5, kRowsPerRule = 10;
constexpr int kBottomRuleY = 15995;
constexpr int kTitleSize = 18, kTextSize = 8;

// field is read from the result by position, so the result must keep 收支表's column order. For the
// amount, headerX starts the header at 4990 while x is where its right-aligned cells end, at 5630.
struct Column
{
    int field; // position in 收支表
    int headerX;
    int x;
    bool right;
    const char16_t *header;
};

// The report's columns, left to right: date, category, amount (right-aligned, ending at its x),
// type, remark.
const Column kColumns[] = {
    {0, 1990, 1920, false, u"收支日期"}, {1, 3490, 3490, false, u"收支分类"},
    {2, 4990, 5630, true, u"收支金额"},  {4, 6490, 6490, false, u"收支类别"},
    {3, 7990, 7990, false, u"备注"},
};

// How a cell is printed: as the grid shows it (dates in the short form, amounts in plain
// decimal), the amount after "￥"; a Null value (and an empty remark) prints nothing.
QString cellText(const Column &column, const QVariant &value)
{
    const QString text = FieldCodec::display(value);
    // Field 2 is the amount; the currency sign is added only when there is text, so a Null amount
    // stays blank.
    return column.field == 2 && !text.isEmpty() ? u"￥"_s + text : text;
}

void rule(PrintTarget &target, int y)
{
    target.line(kRuleLeft, y, kRuleRight, y);
}

void pageHead(PrintTarget &target, int page, int pages, const QDate &printedOn)
{
    claim::PrintAligned(target, target.pageWidth(), kTitleY, kTitleSize, u"收支报表"_s,
                        u"Center"_s);
    claim::PrintAligned(target, kInfoX, kPageY, kTextSize, u"第%1页 共%2页"_s.arg(page).arg(pages),
                        u"Left"_s);
    claim::PrintAligned(target, kInfoX, kDateY, kTextSize,
                        printedOn.toString(u"MM-dd-yyyy"_s) + u"日打印"_s, u"Left"_s);
    rule(target, kHeaderRuleY);
    for (const Column &column : kColumns)
        claim::PrintAligned(target, column.headerX, kHeaderY, kTextSize,
                            QString::fromUtf16(column.header), u"Left"_s);
}

void entryRow(PrintTarget &target, const Recordset &result, int y)
{
    for (const Column &column : kColumns) {
        const QString text = cellText(column, result.value(column.field));
        if (!text.isEmpty())
            claim::PrintAligned(target, column.x, y, kTextSize, text,
                                column.right ? u"Right"_s : u"Left"_s);
    }
}

} // namespace

int pageCount(int rows)
{
    // Ceiling division: 80 rows give (80+79)/80 = 1 and 81 give 2. Zero rows give 0 pages, so
    // print draws nothing.
    return (rows + kRowsPerPage - 1) / kRowsPerPage;
}

void print(PrintTarget &target, Recordset &result, const QDate &printedOn,
           const std::function<void(int)> &rowDone)
{
    const int rows = result.recordCount();
    const int pages = pageCount(rows);
    // Moving to the first row is skipped on an empty result, where there is nothing to move to.
    if (rows > 0)
        result.moveFirst();
    for (int page = 1; page <= pages; ++page) {
        pageHead(target, page, pages, printedOn);
        for (int r = 0; r < kRowsPerPage; ++r) {
            const int k = (page - 1) * kRowsPerPage + r;
            // The last page still runs through all 80 slots without reading past the result, so
            // its rules every ten slots are drawn below the final entry as well.
            if (k < result.recordCount()) {
                entryRow(target, result, kFirstRowY + kRowPitch * r);
                result.moveNext();
                if (rowDone)
                    rowDone(k + 1);
            }
            // A rule sits 5 twips above slots 0, 10, 20 and so on, counted over the whole report;
            // slot 10 of a page gets its rule at 1600 - 5 + 1800 = 3395.
            if (k % kRowsPerRule == 0)
                rule(target, kFirstRowY - kRuleAboveRow + kRowPitch * r);
        }
        rule(target, kBottomRuleY);
        // A new page is started only when rows remain beyond this one. With 160 rows, page 1 sees
        // 160 > 80 and breaks; page 2 sees 80 and does not, so no blank page trails.
        if (rows - (page - 1) * kRowsPerPage > kRowsPerPage)
            target.newPage();
    }
}

} // namespace PrintedReport

void frmAnalyse::CmdPrnt_Click()
{
    guarded(host_, [&] {
        Recordset &result = Adodc3.recordset();
        const int rows = result.recordCount();
        if (rows == 0)
            return host_.tell(u"没有可打印的记录！"_s);
        QPrinter printer(QPrinter::HighResolution);
        PrinterTarget::preparePrinter(printer);
        printer.setDocName(u"收支报表"_s);
        if (!host_.choosePrinter(this, printer))
            return; // cancelled: nothing printed, nothing said
        PrinterTarget target(printer);
        if (!target.begin())
            return host_.tell(target.errorText());
        try {
            WorkProgress progress(host_, this, u"正在打印……"_s);
            PrintedReport::print(target, result, host_.now().date(),
                                 [&](int done) { progress(done, rows); });
        } catch (const StorageError &error) {
            target.abort(); // nothing of a report that stopped half-way is printed
            throw StorageError(u"打印失败：%1"_s.arg(error.message()));
        }
        // Ending the job can still fail after every row was printed; that failure is reported, not
        // thrown.
        if (!target.end())
            host_.tell(target.errorText());
    });
}
