#pragma once

#include <QString>
#include <QStringList>

// The database files of a fresh installation, with every table the program reads and writes.
namespace Schema {

inline constexpr char kMainFile[] = "QMDB.MDB";
inline constexpr char kCompactFile[] = "QMBB.MDB";
inline constexpr char kStagingFile[] = "XLSDB.MDB";

// The six tables of QMDB.MDB.
QStringList mainTables();

// The statements that start counting the rows of new, empty tables in jz_rowcount.
QString countRows(const QStringList &tables);

// Creates QMDB.MDB at the newest schema version (six tables, types 收入 and 支出 with a starter set
// of categories, an empty 设置表 so that the empty password admits the first login), left locked.
// Written under a temporary name and put in place only when complete, readable by this user only;
// refuses an existing file. A failure names the file and leaves nothing behind.
void createMainDatabase(const QString &path);
// Creates XLSDB.MDB with the two empty staging tables (never locked). Refuses an existing file.
void createStagingDatabase(const QString &path);

} // namespace Schema
