/*
 * Reads and moves the entries staged in 临时表. stagedRows reads every staged row once in rowid
 * order, and transfer turns those rows into inserts into 收支表 and deletes from 临时表 inside one
 * transaction. alreadyStored runs the same duplicate rule without writing. totals sums the staged
 * amounts by the last two characters of their type.
 */
#include "StagedEntries.h"

#include "Connection.h"
#include "EntryWriter.h"
#include "FieldCodec.h"
#include "Sql.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace StagedEntries {

Totals totals(Connection &db)
{
    // substr(…, -2) takes the type's last two characters, so any type ending in 支出 or 收入 counts,
    // whatever comes before.
    Statement sums = db.prepare(
        u"SELECT substr(收支类别, -2), sum(%1) FROM 临时表 WHERE "
        u"substr(收支类别, -2) IN ('支出', '收入') GROUP BY 1"_s.arg(Sql::units(u"收支金额"_s)));
    Totals result;
    while (sums.step()) {
        const Money sum = Money::fromUnits(sums.int64(1));
        (sums.text(0) == u"支出"_s ? result.expense : result.income) = sum;
    }
    return result;
}

QString caption(const Totals &totals)
{
    return u"支出总额： "_s + totals.expense.toString() + u" 元    "_s + u"收入总额： "_s +
           totals.income.toString() + u" 元"_s;
}

namespace {

struct StagedRow
{
    qint64 rowid;
    Entry entry;
};

// Each field goes through FieldCodec, so an amount that is not money stays as it was read, and
// isComplete later refuses it.
std::vector<StagedRow> stagedRows(Connection &db)
{
    Statement rows = db.prepare(u"SELECT rowid, 收支日期, 内容分类, 收支金额, 备注, 收支类别 "
                                u"FROM 临时表 ORDER BY rowid"_s);
    std::vector<StagedRow> staged;
    while (rows.step()) {
        const auto field = [&](int column, FieldType type) {
            return FieldCodec::read(rows.handle(), column, type);
        };
        staged.push_back({rows.int64(0),
                          {field(1, FieldType::Date).toDate(), field(2, FieldType::Text),
                           field(3, FieldType::Currency), field(4, FieldType::Text),
                           field(5, FieldType::Text)}});
    }
    return staged;
}

} // namespace

// Reads only; progress is called before each row with the count done so far, 0 up to total − 1.
std::vector<Entry> alreadyStored(Connection &db, const Progress &progress)
{
    const std::vector<StagedRow> staged = stagedRows(db);
    EntryWriter writer(db);
    std::vector<Entry> stored;
    int done = 0;
    for (const StagedRow &row : staged) {
        if (progress)
            progress(done++, int(staged.size()));
        if (row.entry.isComplete() && writer.isStored(row.entry))
            stored.push_back(row.entry);
    }
    return stored;
}

TransferOutcome transfer(Connection &db, Duplicates duplicates, const Progress &progress)
{
    // The rows are read and the writer's snapshot taken inside the transaction, after reading and
    // before any insert. Equal staged rows therefore all move when no earlier stored row matches.
    Connection::Transaction transaction(db);
    const std::vector<StagedRow> staged = stagedRows(db);
    EntryWriter writer(db);
    Statement unstage = db.prepare(u"DELETE FROM 临时表 WHERE rowid = ?"_s);
    TransferOutcome outcome;
    int done = 0;
    for (const StagedRow &row : staged) {
        if (progress)
            progress(done++, int(staged.size()));
        // An incomplete row is neither written nor removed, so it waits in 临时表 to be corrected.
        if (!row.entry.isComplete()) {
            ++outcome.kept;
            continue;
        }
        if (duplicates == Duplicates::Store) {
            writer.insert(row.entry);
            ++outcome.moved;
        } else {
            ++(writer.add(row.entry) ? outcome.moved : outcome.alreadyStored);
        }
        // A skipped duplicate is removed as well as a moved row; only incomplete rows stay.
        unstage.bind(1, row.rowid);
        unstage.run();
        unstage.reset();
    }
    transaction.commit();
    return outcome;
}

} // namespace StagedEntries
