#pragma once

#include <QString>
#include <QStringList>

// jizhang-stage: fills a staging table of XLSDB.MDB from an .xlsx or .csv file, so that the
// bookkeeping window's "从EXCEL临时表导入" buttons can import it.
namespace Stage {

enum class Target { Entries, Loans };

struct Request
{
    Target target = Target::Entries;
    QString file;
    QString folder;      // the program folder: XLSDB.MDB (and QMDB.MDB) live there
    bool dryRun = false; // read and check everything, report, write nothing
};

// Reads the file, checks every row, replaces the staging table's rows in one transaction and
// returns the report, line by line. Throws StorageError with a readable message (the file row
// and column for a bad value); nothing is written then.
QStringList run(const Request &request);

} // namespace Stage
