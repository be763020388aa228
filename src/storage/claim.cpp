/*
 * Keeps one process-wide connection and recordset in a function-local static, reached through free
 * functions, and locks or unlocks a file's header by path. OpenRecordset drops any earlier pair
 * and opens a read-only recordset over a whole table; CloseRecordset releases both.
 */
#include "claim.h"

#include "Connection.h"
#include "DbFileHeader.h"
#include "Recordset.h"
#include "Sql.h"

namespace claim {

namespace {

struct Module
{
    std::shared_ptr<Connection> cn;
    std::shared_ptr<Recordset> rs;
};

Module &module()
{
    static Module state;
    return state;
}

} // namespace

void UnlockDbFile(const QString &path)
{
    DbFileHeader::unlock(path);
}

void LockDbFile(const QString &path)
{
    DbFileHeader::lock(path);
}

void OpenRecordset(const QString &path, const QString &table)
{
    Module &m = module();
    // The recordset is released before the connection it was opened on.
    m.rs.reset();
    m.cn.reset();
    try {
        m.cn = Connection::open(ConnectionText::formA(path));
        m.rs = Recordset::open(m.cn, Sql::selectAll(table), Recordset::Access::ReadOnly);
    } catch (...) {
        // A failure after the connection opens leaves neither half set.
        CloseRecordset();
        throw;
    }
}

void CloseRecordset()
{
    Module &m = module();
    m.rs.reset();
    m.cn.reset();
}

std::shared_ptr<Connection> cn()
{
    return module().cn;
}

Recordset &rs()
{
    Module &m = module();
    // Before any open, rs() hands out a default-constructed recordset rather than a null
    // reference.
    if (!m.rs)
        m.rs = std::make_shared<Recordset>();
    return *m.rs;
}

} // namespace claim
