#pragma once

#include "Entry.h"
#include "Money.h"

#include <QString>

#include <functional>
#include <vector>

class Connection;

// The entries typed on the entry tab wait in 临时表 until the window closes.
namespace StagedEntries {

struct Totals
{
    Money expense; // rows whose type ends in 支出
    Money income;  // rows whose type ends in 收入
};

// The totals over every staged row, summed exactly; a type ending in neither counts in neither.
Totals totals(Connection &db);
// "支出总额： 12.5 元    收入总额： 300 元"
QString caption(const Totals &totals);

using Progress = std::function<void(int done, int total)>;

// The staged rows that 收支表 already holds (the rule of EntryWriter), which a transfer that
// skips duplicates would drop, in staged order. Reads only.
std::vector<Entry> alreadyStored(Connection &db, const Progress &progress = {});

enum class Duplicates { Skip, Store };

struct TransferOutcome
{
    int moved = 0;         // written to 收支表 and removed from 临时表
    int alreadyStored = 0; // removed from 临时表 unwritten: 收支表 held an equal entry before
    int kept = 0;          // left in 临时表: no date, or an amount that is not money
};

// Moves every staged row into 收支表 and removes it from 临时表, all in one transaction: a row
// is never lost or doubled, whenever the process stops. A row 收支表 already holds is dropped
// (Skip) or written all the same (Store). progress(done, total) is called as rows go.
TransferOutcome transfer(Connection &db, Duplicates duplicates = Duplicates::Skip,
                         const Progress &progress = {});

} // namespace StagedEntries
