/*
 * Builds the category map that assigns each bill row a 内容分类. The map lines are read from the CSV
 * beside QMDB.MDB and checked against the categories in that database. The constructor fails if
 * any category is unknown, then builds per-line indices: the case-folded 匹配, the direction of the
 * category's type, an exact-match hash and a first-character hash. categoryFor consults both
 * hashes and keeps the lowest line index that fits, so order in the file decides between matches.
 */
#include "CategoryMap.h"

#include "CsvReader.h"
#include "Recordset.h"
#include "Schema.h"
#include "SheetValues.h"
#include "StorageError.h"
#include "claim.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// -1 when the type counts in neither total, 0 for expense, 1 for income.
int directionOfType(const QString &type)
{
    if (type.endsWith(u"支出"))
        return 0;
    if (type.endsWith(u"收入"))
        return 1;
    return -1;
}

// The categories of QMDB.MDB with their types.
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
            // CloseRecordset runs on both the normal and the exception path before the error
            // propagates.
            claim::CloseRecordset();
            throw;
        }
        claim::CloseRecordset();
    });
    return types;
}

} // namespace

CategoryMap CategoryMap::ofProgramFolder(const QString &folder, QStringList &notes)
{
    const QString path = QDir(folder).filePath(u"账单分类.csv"_s);
    // readFile returns an empty list for a missing file, so it can run before the existence check
    // that picks the note.
    const std::vector<Line> lines = readFile(path);
    const QString fallbacks =
        u"支出都记为“%1”，收入都记为“%2”"_s.arg(kExpenseFallback, kIncomeFallback);
    if (!QFileInfo::exists(path))
        notes << u"没有找到分类表 %1：%2"_s.arg(shown(path), fallbacks);
    else if (lines.empty())
        notes << u"分类表 %1 是空的：%2"_s.arg(shown(path), fallbacks);
    QHash<QString, QString> known;
    try {
        // A StorageError from reading the database is rethrown with a prefix saying why the
        // categories were needed.
        known = knownCategories(QDir(folder).filePath(QString::fromLatin1(Schema::kMainFile)));
    } catch (const StorageError &error) {
        throw StorageError(u"核对账单分类需要程序的内容分类，但读不到：%1"_s.arg(error.message()));
    }
    return CategoryMap(lines, known, path);
}

std::vector<CategoryMap::Line> CategoryMap::readFile(const QString &path)
{
    std::vector<Line> lines;
    if (!QFileInfo::exists(path))
        return lines;
    const Sheet sheet = CsvReader::read(path);
    size_t header = 0;
    // The first non-blank row is taken as the header. A file of only blank rows gives an empty
    // map, not an error.
    while (header < sheet.rows.size() && sheet.rows[header].isBlank())
        ++header;
    if (header == sheet.rows.size())
        return lines;
    // locate itself throws if 匹配 or 内容分类 appears twice in the header.
    const std::vector<int> at = SheetValues::locate(sheet.rows[header], {u"匹配"_s, u"内容分类"_s});
    if (at[0] < 0 || at[1] < 0)
        throw StorageError(u"分类表“%1”第 %2 行：表头应为“匹配,内容分类”"_s.arg(shown(path))
                               .arg(sheet.rows[header].number));
    for (size_t r = header + 1; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        if (row.isBlank())
            continue;
        const QString match = row.cell(at[0]).text.trimmed();
        const QString category = row.cell(at[1]).text.trimmed();
        if (match.isEmpty() || category.isEmpty())
            throw StorageError(
                u"分类表“%1”第 %2 行：%3不能为空（每行写“匹配,内容分类”）"_s.arg(shown(path))
                    .arg(row.number)
                    .arg(match.isEmpty() ? u"匹配"_s : u"内容分类"_s));
        lines.push_back({row.number, match, category});
    }
    return lines;
}

CategoryMap::CategoryMap(const std::vector<Line> &lines, const QHash<QString, QString> &types,
                         const QString &mapFile)
    : lines_(lines)
{
    QStringList unknown;
    // Every unknown category is collected before throwing, so one message lists all of them with
    // their map lines, plus any missing fallback.
    for (const Line &line : lines_)
        if (!types.contains(line.category))
            unknown << u"第 %1 行的“%2”"_s.arg(line.fileRow).arg(line.category);
    for (const QString &fallback : {kExpenseFallback, kIncomeFallback})
        if (!types.contains(fallback))
            unknown << u"“%1”（没有匹配时用）"_s.arg(fallback);
    if (!unknown.isEmpty())
        throw StorageError(
            u"分类表“%1”中这些分类不在程序的内容分类中：%2。请在程序的“设置(&S)”中添加它们，或修改分类表"_s
                .arg(shown(mapFile), unknown.join(u'、')));

    // folded_, directionOf_ and both hashes are indexed by position in lines_. The .front() call
    // relies on readFile refusing an empty 匹配.
    for (int i = 0; i < int(lines_.size()); ++i) {
        directionOf_.push_back(directionOfType(types.value(lines_[i].category)));
        folded_.push_back(lines_[i].match.toCaseFolded());
        byMatch_.insert(folded_[i], i);
        byFirstChar_.insert(folded_[i].front().unicode(), i);
    }
}

bool CategoryMap::fits(int line, Direction direction) const
{
    const int wanted = direction == Direction::Expense ? 0 : 1;
    // A type of neither kind (-1) fits either direction.
    return directionOf_[line] < 0 || directionOf_[line] == wanted;
}

// Lowers `best` to the first line whose 匹配 stands somewhere in the text and that fits.
void CategoryMap::matchIn(const QString &text, Direction direction, int &best) const
{
    // For each position in the text, this looks up every line whose 匹配 starts with the character
    // there, then compares the whole 匹配 from that position. For example, 匹配 "滴滴" is found in
    // "滴滴出行" at position 0.
    for (qsizetype pos = 0; pos < text.size(); ++pos)
        for (auto it = byFirstChar_.constFind(text[pos].unicode());
             it != byFirstChar_.cend() && it.key() == text[pos].unicode(); ++it)
            if (it.value() < best && fits(it.value(), direction) &&
                QStringView(text).mid(pos).startsWith(folded_[it.value()]))
                best = it.value();
}

QString CategoryMap::categoryFor(Direction direction, const QString &transactionClass,
                                 const QString &counterparty, const QString &item) const
{
    int best = INT_MAX;
    const QString folded = transactionClass.toCaseFolded();
    // An empty transaction class skips the exact lookup, so it can never match a 匹配.
    if (!folded.isEmpty())
        for (auto it = byMatch_.constFind(folded); it != byMatch_.cend() && it.key() == folded;
             ++it)
            if (it.value() < best && fits(it.value(), direction))
                best = it.value();
    matchIn(counterparty.toCaseFolded(), direction, best);
    matchIn(item.toCaseFolded(), direction, best);
    if (best != INT_MAX)
        return lines_[best].category;
    return direction == Direction::Expense ? kExpenseFallback : kIncomeFallback;
}
