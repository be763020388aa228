#pragma once

#include "Connection.h"
#include "Entry.h"

#include <optional>

// Writes entries into 收支表, skipping an entry that 收支表 already held when the writer was made:
// a row with the same date, category and amount whose note equals the entry's note or is Null
// (a Null note counts as empty text). Rows this writer adds never count as already held, so
// equal entries of one batch (two equal coffees on one day) are all kept, and a batch run again
// adds nothing. The caller wraps the batch in one transaction.
class EntryWriter
{
public:
    explicit EntryWriter(Connection &db);

    bool isStored(const Entry &entry);
    void insert(const Entry &entry);
    // Inserts the entry unless it is stored; true when it was inserted.
    bool add(const Entry &entry);

private:
    qint64 storedUpTo_ = 0; // the highest rowid of 收支表 when the writer was made
    std::optional<Statement> find_;
    std::optional<Statement> insert_;
};
