/*
 * Checks whether an entry is complete, and writes entries into 收支表 unless an equal one was there
 * when the writer was made. The constructor takes the rowid high mark and prepares both statements
 * once. isStored and insert bind, run and reset them per entry, and add combines the two.
 */
#include "EntryWriter.h"

#include "FieldCodec.h"
#include "Money.h"

using namespace Qt::StringLiterals;

// The type check rejects a Null or text amount, which a staged row may still carry.
bool Entry::isComplete() const
{
    return FieldCodec::isStorableDate(date) && amount.userType() == qMetaTypeId<Money>() &&
           amount.value<Money>().isWithinLimit();
}

EntryWriter::EntryWriter(Connection &db)
{
    // coalesce gives 0 for an empty table, and no row has rowid 0 or below, so nothing counts as
    // stored. If the table ends at rowid 40 and a batch adds rows 41 and 42, later lookups still
    // look only at rows up to 40.
    Statement top = db.prepare(u"SELECT coalesce(max(rowid), 0) FROM 收支表"_s);
    top.step();
    storedUpTo_ = top.int64(0);
    find_.emplace(
        db.prepare(u"SELECT 1 FROM 收支表 WHERE rowid <= ? AND 收支日期 = ? AND "
                   u"内容分类 = ? AND 收支金额 = ? AND (备注 = ? OR 备注 IS NULL) LIMIT 1"_s));
    insert_.emplace(db.prepare(u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "
                               u"VALUES (?, ?, ?, ?, ?)"_s));
}

bool EntryWriter::isStored(const Entry &entry)
{
    find_->bind(1, storedUpTo_);
    find_->bind(2, entry.date);
    find_->bind(3, entry.category.toString());
    find_->bind(4, entry.amount);
    // Binding the note as text turns a Null note into empty text; together with the query's IS
    // NULL branch, Null and empty notes count as equal.
    find_->bind(5, entry.note.toString());
    const bool found = find_->step();
    // Resetting after each lookup lets the same prepared statement be bound and stepped again for
    // the next entry.
    find_->reset();
    return found;
}

void EntryWriter::insert(const Entry &entry)
{
    insert_->bind(1, entry.date);
    // Unlike the lookup, the insert binds category and note as they are, so a Null stays Null in
    // the stored row.
    insert_->bind(2, entry.category);
    insert_->bind(3, entry.amount);
    insert_->bind(4, entry.note);
    insert_->bind(5, entry.type);
    insert_->run();
    insert_->reset();
}

bool EntryWriter::add(const Entry &entry)
{
    if (isStored(entry))
        return false;
    insert(entry);
    return true;
}
