#include "Groups.h"

#include "Connection.h"
#include "Recordset.h"

#include <QDate>

#include <algorithm>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRowsPerTick = 4096; // rows read between two calls of the tick

struct Found
{
    Group group;
    QString first;     // the first date, yyyy-MM-dd
    int position = -1; // row of the first appearance, where it had to be looked up
};

// A quick hash for the short names of groups (the general one of QString costs more than
// reading the row).
struct NameHash
{
    size_t operator()(const QString &name) const noexcept
    {
        size_t hash = 14695981039346656037ull; // FNV-1a
        for (const QChar c : name)
            hash = (hash ^ c.unicode()) * 1099511628211ull;
        return hash;
    }
};

// The first row of a date-ordered result on or after a day.
int firstRowOn(const Recordset &result, int dateField, const QDate &day)
{
    int low = 0, high = result.recordCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (result.valueAt(middle, dateField).toDate() < day)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Orders groups that first appear on the same day by the row of their first appearance.
void orderSameDay(std::vector<Found>::iterator begin, std::vector<Found>::iterator end,
                  const Recordset &result, int dateField, int groupField)
{
    const QDate day = QDate::fromString(begin->first, Qt::ISODate);
    auto unplaced = end - begin;
    for (int row = firstRowOn(result, dateField, day);
         unplaced > 0 && row < result.recordCount() &&
         result.valueAt(row, dateField).toDate() == day;
         ++row) {
        const QString name = result.valueAt(row, groupField).toString();
        const auto found = std::find_if(
            begin, end, [&](const Found &f) { return f.position < 0 && f.group.name == name; });
        if (found != end) {
            found->position = row;
            --unplaced;
        }
    }
    std::stable_sort(begin, end, [](const Found &a, const Found &b) {
        return unsigned(a.position) < unsigned(b.position); // an unplaced group goes last
    });
}

} // namespace

AnalysisSql::Reading readingFor(const std::shared_ptr<Connection> &connection, const QDate &from,
                                const QDate &to, qint64 rowsInRange)
{
    using AnalysisSql::Reading;
    constexpr qint64 kLookupCost = 4; // rows read in table order for one lookup through the index
    const qint64 tableRows = Recordset::open(connection, u"收支表"_s)->recordCount();
    if (rowsInRange >= 0 && rowsInRange * kLookupCost >= tableRows)
        return Reading::wholeTable();
    Statement extent = connection->prepare(AnalysisSql::rangeExtent(from, to));
    extent.step();
    const qint64 rows = extent.int64(0);
    if (rows * kLookupCost >= tableRows)
        return Reading::wholeTable();
    const qint64 first = extent.int64(1), last = extent.int64(2);
    if (last - first + 1 <= rows * kLookupCost)
        return Reading::rows(first, last);
    return Reading::byDate();
}

Statement prepareReading(Connection &connection, const QString &sql,
                         const AnalysisSql::Reading &reading)
{
    Statement statement = connection.prepare(sql);
    if (reading.bounded)
        statement.bind(1, reading.firstRow).bind(2, reading.lastRow);
    return statement;
}

std::vector<Group> groupsInOrder(Connection &connection, const QString &amounts,
                                 const AnalysisSql::Reading &reading, const Recordset &result,
                                 const QString &column, const std::function<void()> &tick)
{
    // Sums in ten-thousandths: exact, and an overflow is refused rather than wrapped.
    std::vector<Found> found;
    std::unordered_map<QString, size_t, NameHash> index;
    const bool dateOrdered = reading.way == AnalysisSql::Reading::Way::ByDate;
    {
        Statement rows = prepareReading(connection, amounts, reading);
        for (int row = 0; rows.step(); ++row) {
            if (row % kRowsPerTick == 0)
                tick();
            const QString name = rows.text(0);
            const auto [at, added] = index.try_emplace(name, found.size());
            if (added)
                found.push_back({{name, Money()}, QString()});
            Found &group = found[at->second];
            group.group.sum += Money::fromUnits(rows.int64(1));
            // Rows in date order: a group's first row holds its first date.
            if (added || !dateOrdered) {
                const QString date = rows.text(2);
                if (group.first.isEmpty() || date < group.first)
                    group.first = date;
            }
        }
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.first < b.first; });
    const int dateField = result.fieldIndex(u"收支日期"_s);
    const int groupField = result.fieldIndex(column);
    for (auto run = found.begin(); run != found.end();) {
        const auto runEnd =
            std::find_if(run, found.end(), [&](const Found &f) { return f.first != run->first; });
        if (runEnd - run > 1)
            orderSameDay(run, runEnd, result, dateField, groupField);
        run = runEnd;
    }
    std::vector<Group> groups;
    groups.reserve(found.size());
    for (Found &f : found)
        groups.push_back(std::move(f.group));
    return groups;
}
