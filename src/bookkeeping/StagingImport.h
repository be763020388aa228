#pragma once

#include <QString>

#include <functional>
#include <optional>

class Connection;

// Imports of the rows that were put into the staging tables of XLSDB.MDB (EXCEL收支临时表 and
// EXCEL借贷临时表) into the main database. Each import runs in one transaction on the main
// database and reads the staging table in its stored order; it skips a row the main table
// already held before the import began, and stops at the first row it cannot take, keeping (and
// committing) the rows before it. Staging rows are never changed.
namespace StagingImport {

struct Outcome
{
    int imported = 0;
    int skipped = 0;                // already stored
    std::optional<QString> stopped; // why the import stopped before the end
};

using Progress = std::function<void(int done, int total)>;

// Entries into 收支表, each with the type of its category in 内容分类. A category missing from
// 内容分类 stops the import with "没有该内容分类！" + the category.
Outcome importEntries(Connection &staging, Connection &main, const Progress &progress = {});

// Loans into 借贷表, every value as stored. A row counts as already stored when 借贷表 holds one
// with the same six values and a log that is equal or Null.
Outcome importLoans(Connection &staging, Connection &main, const Progress &progress = {});

} // namespace StagingImport
