/*
 * Defines the columns of the two staging tables and replaces a table's rows. entries and loans
 * each build their table once in a function-local static and return the same reference each time.
 * The column order given there is the order used for header lookup, staged rows and the INSERT.
 * replaceStagedRows checks that the file and the table exist before it opens a transaction. Inside
 * it, it counts the old rows, deletes them, inserts each new row and commits.
 */
#include "StagingTable.h"

#include "Connection.h"
#include "StorageError.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

using Kind = StagingColumn::Kind;

} // namespace

const StagingTable &StagingTable::entries()
{
    // Each column is {name, kind, required, choices}; the order must match the table's column
    // order.
    static const StagingTable table{u"EXCEL收支临时表"_s,
                                    {{u"收支日期"_s, Kind::Date, true},
                                     {u"内容分类"_s, Kind::Text, true},
                                     {u"收支金额"_s, Kind::Money, true},
                                     {u"备注"_s, Kind::Text, false}}};
    return table;
}

const StagingTable &StagingTable::loans()
{
    static const StagingTable table{u"EXCEL借贷临时表"_s,
                                    {{u"借贷日期"_s, Kind::Date, true},
                                     {u"借贷姓名"_s, Kind::Text, true},
                                     {u"借贷金额"_s, Kind::Money, true},
                                     {u"已还金额"_s, Kind::Money, false},
                                     {u"剩余金额"_s, Kind::Money, false},
                                     {u"借贷类别"_s, Kind::Text, true, {u"借出"_s, u"借入"_s}},
                                     {u"清算情况"_s, Kind::Text, false}}};
    return table;
}

// Linear search returning the first column with that name.
int StagingTable::columnIndex(const QString &wanted) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == wanted)
            return int(i);
    return -1;
}

QStringList StagingTable::requiredNames() const
{
    QStringList names;
    for (const StagingColumn &c : columns)
        if (c.required)
            names << c.name;
    return names;
}

QStringList StagingTable::optionalNames() const
{
    QStringList names;
    for (const StagingColumn &c : columns)
        if (!c.required)
            names << c.name;
    return names;
}

int replaceStagedRows(const QString &stagingDb, const StagingTable &table,
                      const std::vector<StagedRow> &rows)
{
    // Checked before opening, so a missing database is reported with the command that creates it.
    if (!QFileInfo::exists(stagingDb))
        throw StorageError(
            u"找不到暂存数据库 %1。请在程序文件夹中运行 jizhang-initdb --keep-existing 创建它"_s
                .arg(QDir::toNativeSeparators(stagingDb)));
    const auto db = Connection::openFile(stagingDb);
    {
        // The table is looked up in sqlite_master so a missing table gets its own message.
        Statement exists =
            db->prepare(u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"_s);
        exists.bind(1, table.name);
        exists.step();
        if (exists.int64(0) == 0)
            throw StorageError(u"暂存数据库 %1 中没有表 %2"_s.arg(
                QDir::toNativeSeparators(stagingDb), table.name));
    }
    QStringList names;
    for (const StagingColumn &c : table.columns)
        names << c.name;

    Connection::Transaction transaction(*db);
    int before = 0;
    {
        // Counted inside the transaction so the returned number matches what the DELETE removes.
        Statement count = db->prepare(u"SELECT count(*) FROM "_s + table.name);
        count.step();
        before = int(count.int64(0));
    }
    // Row by row, so the counter triggers keep the table's row count.
    db->execute(u"DELETE FROM "_s + table.name);
    // One ? per column (seven for loans), bound in column order starting at 1; each row holds one
    // value per column.
    Statement insert = db->prepare(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        table.name, names.join(u", "_s), QStringList(names.size(), u"?"_s).join(u',')));
    for (const StagedRow &row : rows) {
        for (size_t c = 0; c < row.size(); ++c)
            insert.bind(int(c) + 1, row[c]);
        insert.run();
        // Reset so the same prepared statement can run again with the next row's bindings.
        insert.reset();
    }
    transaction.commit();
    return before;
}
