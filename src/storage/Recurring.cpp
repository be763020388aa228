/*
 * Reads, adds, changes and removes rows of 定期表 through prepared statements, and turns each row
 * into an Entry, dropping rows that could never fall due. The date helpers take an entry's
 * occurrences month by month, starting at the first month not yet done (its start month, or the
 * month after 已记到). due gathers the occurrences of every entry whose category exists and sorts
 * them by date. stageDue writes them into 临时表 and moves 已记到 forward in one transaction. question
 * turns the list from due into the prompt shown to the user.
 */
#include "Recurring.h"

#include "Connection.h"
#include "FieldCodec.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Recurring {

namespace {

// With five occurrences, the first three are named and " …" marks the rest; with three or fewer,
// none is cut.
constexpr int kNamedInQuestion = 3; // occurrences the question names before "…"

// entryIn reads the columns by position, so its indexes 0–6 follow this order.
const QString kColumns = u"rowid, 内容分类, 收支金额, 备注, 每月日, 起始日期, 已记到"_s;

// The entry of a row of kColumns; none when the row cannot fall due (written by another tool).
std::optional<Entry> entryIn(const Statement &row)
{
    // Every field except the rowid goes through FieldCodec, so each one is decoded by its declared
    // type.
    const auto field = [&](int column, FieldType type) {
        return FieldCodec::read(row.handle(), column, type);
    };
    const QVariant amount = field(2, FieldType::Currency);
    const QVariant day = field(4, FieldType::Other);
    const QDate start = field(5, FieldType::Date).toDate();
    // A missing amount or day, a day outside 1–31, or an unreadable start would break the month
    // arithmetic, so such rows are skipped rather than reported.
    if (amount.isNull() || day.isNull() || day.toInt() < 1 || day.toInt() > 31 || !start.isValid())
        return std::nullopt;
    return Entry{row.int64(0),
                 field(1, FieldType::Text).toString(),
                 amount.value<Money>(),
                 field(3, FieldType::Text).toString(),
                 day.toInt(),
                 start,
                 field(6, FieldType::Date).toDate()};
}

std::vector<Entry> entries(Connection &db, const QString &sql)
{
    Statement rows = db.prepare(sql);
    std::vector<Entry> found;
    while (rows.step())
        if (const std::optional<Entry> entry = entryIn(rows))
            found.push_back(*entry);
    return found;
}

// Used as a month key: any two days of one month compare equal once mapped here.
QDate monthOf(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

// The first month in which the entry may still fall due.
QDate firstOpenMonth(const Entry &entry)
{
    const QDate fromStart = monthOf(entry.start);
    if (!entry.recordedUpTo.isValid())
        return fromStart;
    // Taking the later of the two means a start moved past 已记到 is honoured. For example, a start
    // in month 3 with 已记到 in month 5 gives the first day of month 6.
    return std::max(fromStart, monthOf(entry.recordedUpTo).addMonths(1));
}

// The entry's occurrence in a month (given by its first day), when it falls on or after the start.
std::optional<QDate> occurrenceIn(const Entry &entry, const QDate &month)
{
    const QDate day = dayInMonth(month.year(), month.month(), entry.day);
    return day >= entry.start ? std::optional(day) : std::nullopt;
}

} // namespace

std::vector<Entry> all(Connection &db)
{
    return entries(db, u"SELECT %1 FROM 定期表 ORDER BY rowid"_s.arg(kColumns));
}

qint64 add(Connection &db, const Entry &entry)
{
    Statement insert =
        db.prepare(u"INSERT INTO 定期表 (内容分类, 收支金额, 备注, 每月日, 起始日期) "
                   u"VALUES (?, ?, ?, ?, ?)"_s);
    insert.bind(1, entry.category).bind(2, QVariant::fromValue(entry.amount));
    insert.bind(3, entry.note).bind(4, entry.day).bind(5, entry.start);
    insert.run();
    return db.lastInsertRowid();
}

// 已记到 is left out of the SET, so the months already put in stay done after the day or start
// changes.
void change(Connection &db, const Entry &entry)
{
    Statement update = db.prepare(u"UPDATE 定期表 SET 内容分类 = ?, 收支金额 = ?, 备注 = ?, "
                                  u"每月日 = ?, 起始日期 = ? WHERE rowid = ?"_s);
    update.bind(1, entry.category).bind(2, QVariant::fromValue(entry.amount));
    update.bind(3, entry.note).bind(4, entry.day).bind(5, entry.start).bind(6, entry.id);
    update.run();
}

void remove(Connection &db, qint64 id)
{
    Statement removal = db.prepare(u"DELETE FROM 定期表 WHERE rowid = ?"_s);
    removal.bind(1, id);
    removal.run();
}

QDate dayInMonth(int year, int month, int day)
{
    const QDate first(year, month, 1);
    // For day 31 in a 28-day month this is min(31, 28) − 1 = 27 days after the 1st, which is the
    // 28th.
    return first.addDays(std::min(day, first.daysInMonth()) - 1);
}

std::vector<QDate> dueDates(const Entry &entry, const QDate &today)
{
    std::vector<QDate> dates;
    // Months are first days, so today's own month passes the test. Its occurrence is then kept
    // only if it is not after today.
    for (QDate month = firstOpenMonth(entry); month <= today; month = month.addMonths(1))
        if (const auto day = occurrenceIn(entry, month); day && *day <= today)
            dates.push_back(*day);
    return dates;
}

QDate nextDate(const Entry &entry, const QDate &today)
{
    // The loop ends: from the month after both the start and today, every occurrence is on or
    // after the start and after today.
    QDate month = std::max(firstOpenMonth(entry), monthOf(today));
    for (;; month = month.addMonths(1))
        if (const auto day = occurrenceIn(entry, month); day && *day > today)
            return *day;
}

std::vector<Occurrence> due(Connection &db, const QDate &today)
{
    // Only entries of a known category: what the bookkeeping window would take.
    const std::vector<Entry> known = entries(
        db, u"SELECT %1 FROM 定期表 r WHERE EXISTS (SELECT 1 FROM 内容分类 c WHERE c.内容分类 = "
            u"r.内容分类) ORDER BY rowid"_s.arg(kColumns));
    std::vector<Occurrence> occurrences;
    for (const Entry &entry : known)
        for (const QDate &date : dueDates(entry, today))
            occurrences.push_back({date, entry});
    // Each entry's dates are ascending and entries come by rowid, so a stable sort keeps entries
    // of one date in rowid order.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.date < b.date; });
    return occurrences;
}

int stageDue(Connection &db, const QDate &today)
{
    Connection::Transaction transaction(db);
    const std::vector<Occurrence> occurrences = due(db, today);
    // The category's type is looked up inside the insert. If a category has several rows, the
    // earliest one by rowid gives it.
    Statement stage = db.prepare(
        u"INSERT INTO 临时表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) VALUES (?, ?, ?, ?, "
        u"(SELECT 收支类别 FROM 内容分类 WHERE 内容分类 = ? ORDER BY rowid LIMIT 1))"_s);
    Statement advance = db.prepare(u"UPDATE 定期表 SET 已记到 = ? WHERE rowid = ?"_s);
    for (const Occurrence &occurrence : occurrences) {
        const Entry &entry = occurrence.entry;
        stage.bind(1, occurrence.date).bind(2, entry.category);
        stage.bind(3, QVariant::fromValue(entry.amount)).bind(4, entry.note);
        stage.bind(5, entry.category);
        stage.run();
        // Resetting lets the same statement run again with the next occurrence's values.
        stage.reset();
        // Occurrences come by date, so the last one of an entry sets its 已记到.
        advance.bind(1, occurrence.date).bind(2, entry.id);
        advance.run();
        advance.reset();
    }
    // Commit comes only after every row is staged and every 已记到 is advanced.
    transaction.commit();
    return int(occurrences.size());
}

QString question(const std::vector<Occurrence> &due)
{
    QStringList named;
    // The i < kNamedInQuestion test caps the names at three, whatever the number of occurrences.
    for (size_t i = 0; i < due.size() && i < kNamedInQuestion; ++i)
        named << due[i].entry.category + u' ' + due[i].entry.amount.toString() + u" 元"_s;
    const QString more = due.size() > kNamedInQuestion ? u" …"_s : QString();
    return u"有 %1 笔定期收支到期（%2%3），要放入“我要记账”的临时表吗？"_s.arg(due.size())
        .arg(named.join(u'、'), more);
}

} // namespace Recurring
