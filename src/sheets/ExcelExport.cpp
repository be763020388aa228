/*
 * Copies a data control's rows into an Excel workbook. The first row holds the field names and
 * each record follows by its position. The file name is asked for only after the workbook is
 * filled, and .xlsx is added when the chosen name lacks it.
 */
#include "ExcelExport.h"

#include "DataControl.h"
#include "Recordset.h"
#include "StorageError.h"
#include "Workbook.h"

using namespace Qt::StringLiterals;

namespace claim {

QString excelFileName(const QString &chosen)
{
    // The check ignores case: "a.XLSX" is kept, and "a" becomes "a.xlsx".
    return chosen.endsWith(u".xlsx"_s, Qt::CaseInsensitive) ? chosen : chosen + u".xlsx"_s;
}

void ExportToExcel(DataControl &control,
                   const std::function<std::optional<QString>()> &chooseFileName,
                   const std::function<void(int, int)> &progress)
{
    const Recordset &rows = control.recordset();
    const int fields = rows.fieldCount();
    const int count = rows.recordCount();
    // The header takes one sheet row, so at most kMaxRows - 1 records fit.
    if (count > Workbook::kMaxRows - 1)
        throw StorageError(u"共 %1 行，超过 Excel 工作表能放下的 %2 行，请缩小范围后再导出"_s.arg(
            QString::number(count), QString::number(Workbook::kMaxRows - 1)));

    Workbook book;
    for (int f = 0; f < fields; ++f)
        book.write(0, f, rows.fieldName(f));
    // By row position, so the recordset's current row stays where the user left it.
    for (int r = 0; r < count; ++r) {
        if (progress)
            progress(r, count);
        for (int f = 0; f < fields; ++f)
            book.write(r + 1, f, rows.valueAt(r, f));
    }

    // If the name is cancelled or empty, nothing is saved, even though the workbook was already
    // filled.
    const std::optional<QString> chosen = chooseFileName();
    if (!chosen || chosen->isEmpty())
        return;
    book.saveAs(excelFileName(*chosen));
}

} // namespace claim
