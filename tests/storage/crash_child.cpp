// The process tst_crash kills. It writes to a database file through the storage engine and
// reports on stdout how far it got; the test kills it with SIGKILL at varied moments.
//
//   jz_crash_child write FILE LOCK ROWS   FILE is locked between runs, as the program leaves it:
//                                         unlock, open, lock again when LOCK is 1 (the crash
//                                         then finds a locked file), then in one transaction
//                                         change earlier rows and insert ROWS new ones; never
//                                         commits. Prints "begun" once the first changes are
//                                         made and "inserted" after the last row.
//   jz_crash_child create FILE ROWS       creates FILE, then the table, its index and ROWS rows
//                                         in one transaction, and commits. Prints "created"
//                                         (empty file), "committing" and "committed".
//
// Both use a page cache of a few pages, so the engine writes changed pages into the database
// file long before the transaction ends. After its last step the child waits to be killed.

#include "Connection.h"
#include "DbFileHeader.h"
#include "StorageError.h"
#include "crash_rows.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

void report(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Waits for the kill: reads stdin until the test closes it.
[[noreturn]] void waitForKill()
{
    while (std::getchar() != EOF) {
    }
    std::exit(0);
}

void insertRows(Connection &db, qint64 first, qint64 count, const QString &remarkPrefix)
{
    Statement insert =
        db.prepare(u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "
                   u"VALUES (?, ?, ?, ?, ?)"_s);
    for (qint64 i = first; i < first + count; ++i) {
        const CrashRows::Row r = CrashRows::row(i, remarkPrefix);
        insert.bind(1, r.date);
        insert.bind(2, r.category);
        insert.bind(3, QVariant::fromValue(r.amount));
        insert.bind(4, r.remark);
        insert.bind(5, r.type);
        insert.run();
        insert.reset();
    }
}

void write(const QString &path, bool lockAfterOpen, qint64 rows)
{
    DbFileHeader::unlock(path);
    const auto db = Connection::openFile(path);
    if (lockAfterOpen)
        DbFileHeader::lock(path);
    db->execute(u"PRAGMA cache_size=20"_s);
    Connection::Transaction transaction(*db);
    // Earlier rows change too, so the rollback has to restore pages all over the file.
    db->execute(u"UPDATE 收支表 SET 备注 = 备注 || '已改' WHERE rowid % 3 = 0"_s);
    report("begun");
    db->execute(u"DELETE FROM 收支表 WHERE rowid % 10 = 0"_s);
    insertRows(*db, 1000000, rows, CrashRows::kUncommittedMark);
    report("inserted");
    waitForKill();
}

void create(const QString &path, qint64 rows)
{
    const auto db = Connection::createFile(path);
    report("created");
    db->execute(u"PRAGMA cache_size=20"_s);
    Connection::Transaction transaction(*db);
    db->executeScript(
        u"CREATE TABLE 收支表 (收支日期 DATE, 内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT, "
        u"收支类别 TEXT);"
        u"CREATE INDEX 收支表_查重 ON 收支表 (收支日期, 内容分类, 收支金额);"_s);
    insertRows(*db, 0, rows, CrashRows::kCreatedMark);
    report("committing");
    transaction.commit();
    report("committed");
    waitForKill();
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
            write(QString::fromLocal8Bit(argv[2]), std::strcmp(argv[3], "1") == 0,
                  std::atoll(argv[4]));
        } else if (argc == 4 && std::strcmp(argv[1], "create") == 0) {
            create(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
        } else {
            std::fprintf(stderr, "usage: jz_crash_child write FILE LOCK ROWS | create FILE ROWS\n");
            return 2;
        }
    } catch (const StorageError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
