#include "Groups.h"

#include "Connection.h"
#include "Recordset.h"

#include <QDate>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Found
{
    Group group;
    QDate first;
    int position = -1; // row of the first appearance, where it had to be looked up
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
    const QDate day = begin->first;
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

std::vector<Group> groupsInOrder(Connection &connection, const QString &sums,
                                 const Recordset &result, const QString &column)
{
    std::vector<Found> found;
    {
        Statement query = connection.prepare(sums);
        while (query.step())
            found.push_back({{query.text(0), Money::fromUnits(query.int64(1))},
                             QDate::fromString(query.text(2), Qt::ISODate)});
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
