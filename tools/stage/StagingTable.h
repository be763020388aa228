#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// The two staging tables of XLSDB.MDB that the bookkeeping window imports from, as the loader
// fills them: their columns, what each holds, and replacing their rows.
struct StagingColumn
{
    enum class Kind { Date, Money, Text };
    QString name;
    Kind kind;
    bool required;            // a row without a value here is refused
    QStringList choices = {}; // the only values allowed, when not empty
};

struct StagingTable
{
    QString name;
    std::vector<StagingColumn> columns; // in the table's column order

    static const StagingTable &entries(); // EXCEL收支临时表
    static const StagingTable &loans();   // EXCEL借贷临时表

    int columnIndex(const QString &name) const; // -1 when it has no such column
    QStringList requiredNames() const;
    QStringList optionalNames() const;
};

// A row for a staging table, in its column order: QDate, Money, QString or Null.
using StagedRow = std::vector<QVariant>;

// Replaces every row of the table in the staging database with `rows`, in one transaction
// (on any failure nothing changes). The row counters stay true. Returns how many rows the table
// held before. Throws StorageError naming the file for a missing file or table.
int replaceStagedRows(const QString &stagingDb, const StagingTable &table,
                      const std::vector<StagedRow> &rows);
