/*
 * Turns a spreadsheet file into rows for one staging table, then writes them or only counts them.
 * run picks the table from the target and reads the file. For entries it first looks for a bill
 * layout, which Bill stages with a category map read from the program folder. Otherwise
 * stagingLayoutRows finds the header row and converts each non-blank row below it with stagedRow.
 * A StorageError raised while staging is rethrown with the file's path in front. Only then are the
 * rows written (skipped on a dry run) and the report assembled.
 */
#include "StageLoader.h"

#include "Bill.h"
#include "CategoryMap.h"
#include "Schema.h"
#include "SheetValues.h"
#include "StagingTable.h"
#include "StorageError.h"

#include <QDir>

#include <optional>

using namespace Qt::StringLiterals;

namespace Stage {

namespace {

using Kind = StagingColumn::Kind;

QStringList columnNames(const StagingTable &table)
{
    QStringList names;
    for (const StagingColumn &c : table.columns)
        names << c.name;
    return names;
}

// Required names joined by 、, then any optional names in full-width brackets; for entries this
// gives 收支日期、内容分类、收支金额（可选：备注）.
QString expectedHeader(const StagingTable &table)
{
    QString text = table.requiredNames().join(u'、');
    if (!table.optionalNames().isEmpty())
        text += u"（可选：%1）"_s.arg(table.optionalNames().join(u'、'));
    return text;
}

// Whether none of the located columns holds anything in this row.
bool isBlank(const SheetRow &row, const std::vector<int> &columns)
{
    // Columns at -1 are absent from the header and are skipped, so cells in columns the table does
    // not use never make a row count as filled.
    for (const int c : columns)
        if (c >= 0 && !row.cell(c).isBlank())
            return false;
    return true;
}

// at[i] is the file column of table.columns[i], because locate was given the names in table column
// order.
StagedRow stagedRow(const SheetRow &row, const StagingTable &table, const std::vector<int> &at)
{
    StagedRow staged(table.columns.size());
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const StagingColumn &column = table.columns[i];
        const int c = at[i];
        // Only optional columns can be missing here, since missing required ones were refused with
        // the header; the slot stays a Null QVariant.
        if (c < 0)
            continue;
        switch (column.kind) {
        case Kind::Date:
            staged[i] = SheetValues::dateValue(row, c, column.name);
            break;
        case Kind::Money:
            staged[i] = SheetValues::moneyValue(row, c, column.name);
            break;
        case Kind::Text:
            staged[i] = SheetValues::textValue(row, c, column.name);
            break;
        }
        // A blank cell converts to Null, so either test catches an empty required cell; a cell
        // that does not convert has already thrown inside the conversion.
        if (column.required && (!staged[i].isValid() || row.cell(c).isBlank()))
            SheetValues::refuse(row, c, column.name, u"不能为空"_s);
        // Only 借贷类别 has choices; the message lists them as “借出”或“借入”.
        if (!column.choices.isEmpty() && !column.choices.contains(staged[i].toString()))
            SheetValues::refuse(
                row, c, column.name,
                u"“%1”不是%2（应为%3）"_s.arg(staged[i].toString(), column.name,
                                              u"“%1”"_s.arg(column.choices.join(u"”或“"_s))));
    }
    return staged;
}

// The staging layout: the first non-blank row names the columns (any order, other columns
// ignored), every later non-blank row is one staging row.
// `alsoLookedFor` ends the message for a file without the layout's header.
std::vector<StagedRow> stagingLayoutRows(const Sheet &sheet, const StagingTable &table,
                                         const QString &alsoLookedFor)
{
    // Leading blank rows are skipped, so the header may sit below empty rows.
    size_t header = 0;
    while (header < sheet.rows.size() && sheet.rows[header].isBlank())
        ++header;
    if (header == sheet.rows.size())
        throw StorageError(u"没有内容：既没有表头，也没有数据。%1的表头应有：%2"_s.arg(
            table.name, expectedHeader(table)));
    const SheetRow &head = sheet.rows[header];
    const std::vector<int> at = SheetValues::locate(head, columnNames(table));
    QStringList missing;
    for (size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].required && at[i] < 0)
            missing << table.columns[i].name;
    if (!missing.isEmpty())
        throw StorageError(
            u"第 %1 行（表头）缺少列：%2。%3的表头应有：%4，顺序不限%5"_s.arg(head.number)
                .arg(missing.join(u'、'), table.name, expectedHeader(table), alsoLookedFor));
    // Merges are refused from the header row down; merged cells above it, such as a title, are
    // allowed.
    SheetValues::refuseMerges(sheet, head.number);

    std::vector<StagedRow> rows;
    // header is below sheet.rows.size() here, so the count cannot underflow; it is an upper bound,
    // as blank rows are skipped.
    rows.reserve(sheet.rows.size() - header - 1);
    for (size_t r = header + 1; r < sheet.rows.size(); ++r)
        if (!isBlank(sheet.rows[r], at))
            rows.push_back(stagedRow(sheet.rows[r], table, at));
    return rows;
}

// The suffix of the missing-columns message for entries, listing each bill layout's kind with its
// time, direction and amount column names, since an entries file may use either layout.
QString billHeaders()
{
    QStringList headers;
    for (const Bill::Layout &layout : Bill::Layout::all())
        headers << u"%1（%2、%3、%4）"_s.arg(layout.kind, layout.time, layout.direction,
                                             layout.amount);
    return u"；也没有找到账单的表头行：%1"_s.arg(headers.join(u'、'));
}

} // namespace

QStringList run(const Request &request)
{
    const StagingTable &table =
        request.target == Target::Entries ? StagingTable::entries() : StagingTable::loans();
    const Sheet sheet = SheetValues::readFile(request.file);
    // Only entries can be a bill; loans always use the staging layout.
    const std::optional<Bill::Found> bill =
        request.target == Target::Entries ? Bill::find(sheet) : std::nullopt;

    QStringList notes;
    std::optional<CategoryMap> map;
    if (bill) // the map and its categories are checked before anything is staged
        map = CategoryMap::ofProgramFolder(request.folder, notes);

    QStringList report;
    std::vector<StagedRow> rows;
    QString sums;
    QStringList leftOut;
    // Only staging is wrapped, so errors from the category map above and from writing below carry
    // no file prefix.
    try {
        if (bill) {
            Bill::Staged staged = Bill::stage(sheet, *bill, *map);
            rows = std::move(staged.rows);
            report << Bill::heading(*bill, staged);
            // Starts with a full-width colon so it can be appended to the count line; it stays
            // empty for the staging layout.
            sums = u"："_s + Bill::sums(staged);
            leftOut = Bill::leftOutLines(staged);
        } else {
            rows = stagingLayoutRows(sheet, table,
                                     request.target == Target::Entries ? billHeaders() : QString());
        }
    } catch (const StorageError &error) {
        throw StorageError(
            u"文件“%1”%2"_s.arg(QDir::toNativeSeparators(request.file), error.message()));
    }

    // Report order: bill heading, map notes, count line, left-out lines, then the next step when
    // rows were written.
    report << notes;
    if (request.dryRun) {
        report << u"试运行：%1 行可以载入 %2%3。没有写入任何数据"_s.arg(rows.size())
                      .arg(table.name, sums);
    } else {
        const QString stagingDb =
            QDir(request.folder).filePath(QString::fromLatin1(Schema::kStagingFile));
        const int before = replaceStagedRows(stagingDb, table, rows);
        report << u"已将 %1 行载入 %2（替换了原有的 %3 行）%4"_s.arg(rows.size())
                      .arg(table.name)
                      .arg(before)
                      .arg(sums);
    }
    report << leftOut;
    if (!request.dryRun)
        report << u"下一步：启动程序，在“我要记账”窗口的%1页按“从EXCEL临时表导入”"_s.arg(
            request.target == Target::Entries ? u"“收支记账”"_s : u"“借贷记账与查询”"_s);
    return report;
}

} // namespace Stage
