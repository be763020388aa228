#include "StageLoader.h"

#include "Bill.h"
#include "CategoryMap.h"
#include "Recordset.h"
#include "Schema.h"
#include "SheetValues.h"
#include "StagingTable.h"
#include "StorageError.h"
#include "claim.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace Stage {

namespace {

using Kind = StagingColumn::Kind;

constexpr char16_t kBillMapFile[] = u"账单分类.csv";

QStringList columnNames(const StagingTable &table)
{
    QStringList names;
    for (const StagingColumn &c : table.columns)
        names << c.name;
    return names;
}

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
    for (const int c : columns)
        if (c >= 0 && !row.cell(c).isBlank())
            return false;
    return true;
}

StagedRow stagedRow(const SheetRow &row, const StagingTable &table, const std::vector<int> &at)
{
    StagedRow staged(table.columns.size());
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const StagingColumn &column = table.columns[i];
        const int c = at[i];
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
        if (column.required && (!staged[i].isValid() || row.cell(c).isBlank()))
            SheetValues::refuse(row, c, column.name, u"不能为空"_s);
    }
    if (&table == &StagingTable::loans()) {
        const int type = table.columnIndex(u"借贷类别"_s);
        const QString value = staged[type].toString();
        if (value != u"借出" && value != u"借入")
            SheetValues::refuse(row, at[type], table.columns[type].name,
                                u"“%1”不是借贷类别（应为“借出”或“借入”）"_s.arg(value));
    }
    return staged;
}

// The staging layout: the first non-blank row names the columns (any order, other columns
// ignored), every later non-blank row is one staging row.
// `alsoLookedFor` ends the message for a file without the layout's header.
std::vector<StagedRow> stagingLayoutRows(const Sheet &sheet, const StagingTable &table,
                                         const QString &alsoLookedFor)
{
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
    SheetValues::refuseMerges(sheet, head.number);

    std::vector<StagedRow> rows;
    rows.reserve(sheet.rows.size() - header - 1);
    for (size_t r = header + 1; r < sheet.rows.size(); ++r)
        if (!isBlank(sheet.rows[r], at))
            rows.push_back(stagedRow(sheet.rows[r], table, at));
    return rows;
}

// The categories of QMDB.MDB with their types, read as the program reads its settings: unlock,
// a read-only recordset, close, lock.
QHash<QString, QString> knownCategories(const QString &mainDb)
{
    QHash<QString, QString> types;
    claim::withUnlocked(mainDb, [&] {
        claim::OpenRecordset(mainDb, u"内容分类"_s);
        try {
            for (Recordset &rs = claim::rs(); !rs.isEof(); rs.moveNext())
                types.insert(rs.value(u"内容分类"_s).toString(),
                             rs.value(u"收支类别"_s).toString());
        } catch (...) {
            claim::CloseRecordset();
            throw;
        }
        claim::CloseRecordset();
    });
    return types;
}

// The bill category map of the program folder, its categories checked against QMDB.MDB.
CategoryMap categoryMap(const QString &folder, QStringList &report)
{
    const QString path = QDir(folder).filePath(QString::fromUtf16(kBillMapFile));
    const std::vector<CategoryMap::Line> lines = CategoryMap::readFile(path);
    if (!QFileInfo::exists(path))
        report << u"没有找到分类表 %1：支出都记为“%2”，收入都记为“%3”"_s.arg(
            QDir::toNativeSeparators(path), CategoryMap::kExpenseFallback,
            CategoryMap::kIncomeFallback);
    const QString mainDb = QDir(folder).filePath(QString::fromLatin1(Schema::kMainFile));
    QHash<QString, QString> known;
    try {
        known = knownCategories(mainDb);
    } catch (const StorageError &error) {
        throw StorageError(u"核对账单分类需要程序的内容分类，但读不到：%1"_s.arg(error.message()));
    }
    return CategoryMap(lines, known, path);
}

QString billHeaders()
{
    QStringList headers;
    for (const Bill::Layout &layout : Bill::Layout::all())
        headers << u"%1（%2、%3、%4）"_s.arg(layout.kind, layout.time, layout.direction,
                                             layout.amount);
    return u"；也没有找到账单的表头行：%1"_s.arg(headers.join(u'、'));
}

QString billLine(const Bill::Found &bill, const Bill::Staged &staged)
{
    QString line = u"账单：%1"_s.arg(bill.layout->kind);
    if (staged.first.isValid())
        line += u"，%1 至 %2"_s.arg(staged.first.toString(u"yyyy/M/d"_s),
                                    staged.last.toString(u"yyyy/M/d"_s));
    return line;
}

// "未载入 N 行：" and one indented line per reason.
QStringList leftOutLines(const Bill::Staged &staged)
{
    QStringList lines;
    int total = 0;
    for (int reason = 0; reason < Bill::kLeftOutReasons; ++reason)
        if (const int n = staged.leftOut[reason]) {
            lines << u"  %1：%2 行"_s.arg(Bill::describe(Bill::LeftOut(reason))).arg(n);
            total += n;
        }
    if (total)
        lines.prepend(u"未载入 %1 行："_s.arg(total));
    return lines;
}

} // namespace

QStringList run(const Request &request)
{
    const StagingTable &table =
        request.target == Target::Entries ? StagingTable::entries() : StagingTable::loans();
    const Sheet sheet = SheetValues::readFile(request.file);
    const std::optional<Bill::Found> bill =
        request.target == Target::Entries ? Bill::find(sheet) : std::nullopt;

    QStringList report;
    std::optional<CategoryMap> map;
    if (bill) // the map and its categories are checked before anything is staged
        map = categoryMap(request.folder, report);

    std::vector<StagedRow> rows;
    QString sums;
    QStringList leftOut;
    try {
        if (bill) {
            Bill::Staged staged = Bill::stage(sheet, *bill, *map);
            rows = std::move(staged.rows);
            report.prepend(billLine(*bill, staged));
            sums = u"：支出 %1 行，合计 %2；收入 %3 行，合计 %4"_s.arg(staged.expenses)
                       .arg(staged.expenseSum.toString())
                       .arg(staged.incomes)
                       .arg(staged.incomeSum.toString());
            leftOut = leftOutLines(staged);
        } else {
            rows = stagingLayoutRows(sheet, table,
                                     request.target == Target::Entries ? billHeaders() : QString());
        }
    } catch (const StorageError &error) {
        throw StorageError(
            u"文件“%1”%2"_s.arg(QDir::toNativeSeparators(request.file), error.message()));
    }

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
