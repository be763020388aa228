/*
 * Imports the rows of the spreadsheet staging tables into the main database. importRows reads one
 * table in rowid order inside a transaction on the main connection and hands each row, wrapped in
 * a StagingRow, to a take function. The take function's checks throw Stop with a message naming
 * the table, row and column, and importRows then ends the loop and still commits the earlier rows.
 * importEntries adds entries through an EntryWriter after looking up each category's type.
 * importLoans applies the same "held before the import" rule to 借贷表 with its own statements.
 */
#include "StagingImport.h"

#include "Connection.h"
#include "EntryWriter.h"
#include "FieldCodec.h"
#include "Money.h"
#include "StorageError.h"

#include <QHash>

#include <vector>

using namespace Qt::StringLiterals;

namespace StagingImport {

namespace {

// Stops an import at a row, with the message that says why.
struct Stop
{
    QString message;
};

// One staging row read by column, with the checks that stop an import at a row.
class StagingRow
{
public:
    // Holds a reference to the statement, so it reads whatever row the statement is on; number
    // counts rows from 1 for messages.
    StagingRow(Statement &rows, QString table, int number)
        : rows_(rows), table_(std::move(table)), number_(number)
    {}

    QVariant text(int column) const { return read(column, FieldType::Text); }

    // A value that is not read as a date and a date outside the storable range are refused, each
    // with its own reason.
    QDate date(int column, const QString &name) const
    {
        const QVariant value = read(column, FieldType::Date);
        if (value.userType() != QMetaType::QDate)
            throw refusal(name, value, u"不是有效的日期"_s);
        if (!FieldCodec::isStorableDate(value.toDate()))
            throw refusal(name, value, FieldCodec::dateOutOfRangeMessage());
        return value.toDate();
    }

    // Money, or Null where Null is allowed.
    QVariant amount(int column, const QString &name, bool nullAllowed) const
    {
        const QVariant value = read(column, FieldType::Currency);
        if (value.isNull() && nullAllowed)
            return value;
        if (value.userType() != qMetaTypeId<Money>())
            throw refusal(name, value, u"不是有效的金额"_s);
        if (!value.value<Money>().isWithinLimit())
            throw refusal(name, value, Money::outOfRangeMessage());
        return value;
    }

private:
    QVariant read(int column, FieldType type) const
    {
        return FieldCodec::read(rows_.handle(), column, type);
    }

    // Shows a Null value as （空） and the others quoted. The message names the table, row number and
    // column, and says that the earlier rows were imported, which matches importRows committing
    // after a Stop.
    Stop refusal(const QString &name, const QVariant &value, const QString &what) const
    {
        const QString shown =
            value.isNull() ? u"（空）"_s : u"“%1”"_s.arg(FieldCodec::display(value));
        return {u"%1第 %2 行的“%3”%4%5，导入在此行停止；此前的行已导入。"_s.arg(
            table_, QString::number(number_), name, shown, what)};
    }

    Statement &rows_;
    QString table_;
    int number_;
};

int rowCount(Connection &db, const QString &table)
{
    // Used only for the progress total.
    Statement count = db.prepare(u"SELECT count(*) FROM "_s + table);
    count.step();
    return int(count.int64(0));
}

// Runs the rows of a staging table through `take` in one transaction on the main database.
// `take` returns true when it wrote the row and throws Stop to stop there.
template <typename Take>
Outcome importRows(Connection &staging, Connection &main, const QString &table,
                   const QString &columns, const Progress &progress, Take &&take)
{
    const int total = rowCount(staging, table);
    Statement rows = staging.prepare(u"SELECT %1 FROM %2 ORDER BY rowid"_s.arg(columns, table));
    Connection::Transaction transaction(main);
    Outcome outcome;
    // Rows are numbered from 1 for messages, and progress is given the count of rows already done.
    for (int number = 1; rows.step(); ++number) {
        if (progress)
            progress(number - 1, total);
        try {
            ++(take(StagingRow(rows, table, number)) ? outcome.imported : outcome.skipped);
        } catch (const Stop &stop) {
            // Only Stop is caught here; any other exception leaves before commit.
            outcome.stopped = stop.message;
            break;
        }
    }
    // Reached after a Stop too, so the rows before the stopping one stay written.
    transaction.commit();
    return outcome;
}

} // namespace

Outcome importEntries(Connection &staging, Connection &main, const Progress &progress)
{
    // The writer's snapshot is taken before any row is imported, so equal rows within one import
    // are all kept.
    EntryWriter writer(main);
    // When a category appears more than once in 内容分类, the row with the lowest rowid supplies the
    // type.
    Statement typeOf =
        main.prepare(u"SELECT 收支类别 FROM 内容分类 WHERE 内容分类 = ? ORDER BY rowid LIMIT 1"_s);
    QHash<QString, QString> typesSeen; // a few categories serve many rows
    return importRows(
        staging, main, u"EXCEL收支临时表"_s, u"收支日期, 内容分类, 收支金额, 备注"_s, progress,
        [&](const StagingRow &row) {
            Entry entry;
            entry.date = row.date(0, u"收支日期"_s);
            entry.category = row.text(1);
            entry.amount = row.amount(2, u"收支金额"_s, false);
            entry.note = row.text(3);
            const QString category = entry.category.toString();
            auto seen = typesSeen.constFind(category);
            // On a cache miss the category is looked up once; an unknown category stops the import
            // with the category in the message.
            if (seen == typesSeen.constEnd()) {
                typeOf.bind(1, category);
                const bool known = typeOf.step();
                const QString type =
                    known ? FieldCodec::read(typeOf.handle(), 0, FieldType::Text).toString()
                          : QString();
                // The statement is reset before a possible throw, so it can still be used for the
                // next row.
                typeOf.reset();
                if (!known)
                    throw Stop{u"没有该内容分类！"_s + category};
                seen = typesSeen.insert(category, type);
            }
            entry.type = *seen;
            return writer.add(entry);
        });
}

Outcome importLoans(Connection &staging, Connection &main, const Progress &progress)
{
    // Rows up to this rowid count as held before the import, the same rule EntryWriter applies to
    // 收支表.
    Statement top = main.prepare(u"SELECT coalesce(max(rowid), 0) FROM 借贷表"_s);
    top.step();
    const qint64 storedUpTo = top.int64(0);
    // IS lets a Null name, repaid amount, open amount or type match a stored Null. The date and
    // amount use =, since both are always present after the checks. The log matches an equal log
    // or a stored Null.
    Statement find = main.prepare(
        u"SELECT 1 FROM 借贷表 WHERE rowid <= ? AND 借贷日期 = ? AND 借贷姓名 IS ? AND "
        u"借贷金额 = ? AND 已还金额 IS ? AND 剩余金额 IS ? AND 借贷类别 IS ? AND "
        u"(清算情况 = ? OR 清算情况 IS NULL) LIMIT 1"_s);
    Statement insert =
        main.prepare(u"INSERT INTO 借贷表 (借贷日期, 借贷姓名, 借贷金额, 已还金额, "
                     u"剩余金额, 借贷类别, 清算情况) VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    return importRows(staging, main, u"EXCEL借贷临时表"_s,
                      u"借贷日期, 借贷姓名, 借贷金额, 已还金额, 剩余金额, 借贷类别, 清算情况"_s,
                      progress, [&](const StagingRow &row) {
                          const QVariant values[] = {row.date(0, u"借贷日期"_s),
                                                     row.text(1),
                                                     row.amount(2, u"借贷金额"_s, false),
                                                     row.amount(3, u"已还金额"_s, true),
                                                     row.amount(4, u"剩余金额"_s, true),
                                                     row.text(5),
                                                     row.text(6)};
                          find.bind(1, storedUpTo);
                          // The first six values fill parameters 2 to 7; the log is bound as text,
                          // so a Null log compares as empty text.
                          for (int i = 0; i < 6; ++i)
                              find.bind(i + 2, values[i]);
                          find.bind(8, values[6].toString());
                          const bool stored = find.step();
                          find.reset();
                          if (stored)
                              return false;
                          // The insert binds all seven values as read, so a Null stays Null in
                          // 借贷表.
                          for (int i = 0; i < 7; ++i)
                              insert.bind(i + 1, values[i]);
                          insert.run();
                          insert.reset();
                          return true;
                      });
}

} // namespace StagingImport
