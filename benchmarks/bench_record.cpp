// The bookkeeping window on a main database of 1,000,000 entries and 10,000 loans: opening it
// (against opening it on 10,000 entries), saving one entry with 1,000 already staged (against a
// raw insert), and the close that moves 10,000 staged entries into 收支表, half of them already
// stored (against raw SQLite doing the same check, insert and delete with prepared statements in
// one transaction), and the import of 100,000 staged spreadsheet entries, half of them already
// stored (against raw SQLite doing the same lookups, checks and inserts). Prints
//   name: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "FieldCodec.h"
#include "JzdbVfs.h"
#include "frmRecord.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {

// The large main database; its entry count is also subtracted from 收支表 counts in main to get the
// rows moved or added.
constexpr int kLargeRows = 1000000;
// The small database used as the baseline for opening the window.
constexpr int kSmallRows = 10000;
constexpr int kLoans = 10000;
constexpr int kStagedForSave = 1000;
constexpr int kStagedForClose = 10000;
constexpr int kStagingRows = 100000;
constexpr int kRuns = 5;
// Fewer import runs, since each copies the large database twice.
constexpr int kImportRuns = 3;

// Adds kLoans loans in one transaction: already repaid 0, open equal to the amount, last column
// NULL. For i = 7: 107 whole units, 2015-01-08, 朋友7, 借出 (i % 3 is 1).
void addLoans(const QString &path)
{
    // The braces end the transaction and connection before the header is locked again.
    DbFileHeader::unlock(path);
    {
        const auto db = Connection::openFile(path);
        Connection::Transaction transaction(*db);
        Statement insert = db->prepare(u"INSERT INTO 借贷表 VALUES (?, ?, ?, 0, ?, ?, NULL)"_s);
        for (int i = 0; i < kLoans; ++i) {
            // Amounts run from 100 to 5,099 whole units, 10,000 Money units each.
            const Money amount = Money::fromUnits(qint64(100 + i % 5000) * 10000);
            insert.bind(1, QDate(2015, 1, 1).addDays(i % 3650));
            insert.bind(2, u"朋友%1"_s.arg(i % 300));
            insert.bind(3, QVariant::fromValue(amount)).bind(4, QVariant::fromValue(amount));
            insert.bind(5, i % 3 ? u"借出"_s : u"借入"_s);
            insert.run();
            // Reset so the one prepared insert is reused for every loan.
            insert.reset();
        }
        transaction.commit();
    }
    DbFileHeader::lock(path);
}

// Stages `count` entries in 临时表: every other one a copy of a stored entry, the rest new.
void stage(const QString &path, int count)
{
    // Copies go from rows with rowid % 200 = 0, new rows from rowid % 200 = 100. For 10,000: 5,000
    // of each. For an odd count such as 1,001: 500 copies and 501 new.
    DbFileHeader::unlock(path);
    {
        const auto db = Connection::openFile(path);
        Connection::Transaction transaction(*db);
        db->execute(u"INSERT INTO 临时表 SELECT 收支日期, 内容分类, 收支金额, 备注, 收支类别 FROM "
                    u"收支表 WHERE rowid % 200 = 0 LIMIT %1"_s.arg(count / 2));
        // Adding 0.0037 to the amount keeps these rows from matching the stored entry they come
        // from.
        db->execute(
            u"INSERT INTO 临时表 SELECT 收支日期, 内容分类, 收支金额 + 0.0037, 备注, "
            u"收支类别 FROM 收支表 WHERE rowid % 200 = 100 LIMIT %1"_s.arg(count - count / 2));
        transaction.commit();
    }
    DbFileHeader::lock(path);
}

// Removes the target first because QFile::copy does not overwrite an existing file.
void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        throw StorageError(u"cannot copy %1"_s.arg(from));
}

// --- frmrecord_open ------------------------------------------------------------------------

double openWindow(const QString &folder)
{
    BenchHost host(folder);
    frmRecord *record = nullptr;
    // Only construction and Form_Load are timed; deleting the window stays outside.
    const double ms = timed([&] {
        record = new frmRecord(host);
        record->Form_Load();
    });
    delete record; // without closing: nothing staged, nothing to move
    if (host.messages)
        note("open: a message was shown");
    return ms;
}

// --- save_entry ----------------------------------------------------------------------------

double saveEntry(frmRecord &record, BenchHost &host)
{
    // Sets a category and an amount, then times the save button. An amount field that is not
    // cleared afterwards is taken as a failed save.
    auto *category = record.findChild<QComboBox *>(u"Combo3"_s);
    auto *amount = record.findChild<QLineEdit *>(u"Text2"_s);
    category->setEditText(u"餐饮"_s);
    amount->setText(u"23.5"_s);
    const double ms = timed([&] { record.Command1_Click(); });
    if (host.messages || !amount->text().isEmpty())
        note("save: the entry was not saved");
    return ms;
}

// Prepared outside timed, so only sqlite3_step is measured. Each call prepares and finalizes its
// own statement, so the insert runs once.
double insertRaw(sqlite3 *db)
{
    sqlite3_stmt *insert =
        rawPrepare(db, u"INSERT INTO 临时表 (收支日期, 内容分类, 收支金额, 备注, 收支类别) "
                       u"VALUES ('2026-12-12', '餐饮', 23.5, '', '支出')"_s);
    const double ms = timed([&] { check(sqlite3_step(insert), db, "insert"); });
    sqlite3_finalize(insert);
    return ms;
}

// --- close_transfer ------------------------------------------------------------------------

double closeOurs(const QString &folder)
{
    BenchHost host(folder);
    auto *record = new frmRecord(host);
    record->Form_Load();
    // Times the close, which moves the staged entries; deleting the window stays outside.
    const double ms = timed([&] { record->close(); });
    delete record;
    if (host.messages)
        note("close: a message was shown");
    return ms;
}

// The main database opened for a raw baseline, with the settings our connections use.
sqlite3 *openRawMain(const QString &path)
{
    DbFileHeader::unlock(path);
    sqlite3 *db = rawOpen(path, jzdb::kVfsName);
    DbFileHeader::lock(path);
    rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192");
    return db;
}

// Begins the batch's transaction and returns the highest rowid of 收支表 before it.
sqlite3_int64 beginBatch(sqlite3 *db)
{
    // BEGIN IMMEDIATE takes the write lock at once; the transaction stays open until the caller's
    // COMMIT.
    rawExec(db, "BEGIN IMMEDIATE");
    // Rows inserted in the batch get higher rowids, so find's rowid <= storedUpTo checks only
    // entries stored before the batch. Two equal new staged rows are therefore both inserted.
    sqlite3_stmt *top = rawPrepare(db, u"SELECT coalesce(max(rowid), 0) FROM 收支表"_s);
    check(sqlite3_step(top), db, "top");
    const sqlite3_int64 storedUpTo = sqlite3_column_int64(top, 0);
    sqlite3_finalize(top);
    return storedUpTo;
}

double closeRaw(const QString &path, qint64 &moved)
{
    // Opening and closing stay outside timed, as in closeOurs.
    sqlite3 *db = openRawMain(path);
    moved = 0;
    const double ms = timed([&] {
        const sqlite3_int64 storedUpTo = beginBatch(db);
        sqlite3_stmt *staged = rawPrepare(
            db, u"SELECT rowid, 收支日期, 内容分类, 收支金额, 备注, 收支类别 FROM 临时表"_s);
        sqlite3_stmt *find = rawPrepare(
            db, u"SELECT 1 FROM 收支表 WHERE rowid <= ? AND 收支日期=? AND 内容分类=? AND "
                u"收支金额=? AND (备注=? OR 备注 IS NULL) LIMIT 1"_s);
        sqlite3_stmt *insert = rawPrepare(db, u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, "
                                              u"备注, 收支类别) VALUES (?, ?, ?, ?, ?)"_s);
        sqlite3_stmt *remove = rawPrepare(db, u"DELETE FROM 临时表 WHERE rowid=?"_s);
        struct Row
        {
            sqlite3_int64 rowid;
            QByteArray date, category, note, type;
            double amount;
            bool noteNull;
        };
        // Every staged row is read and the select finalized before any write, so the deletes on
        // 临时表 do not run while the select over it is still stepping.
        std::vector<Row> rows;
        // Copies the column's bytes with their length while the row is current, since the text
        // pointer is only valid until the next step.
        auto text = [&](int c) {
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(staged, c)),
                              sqlite3_column_bytes(staged, c));
        };
        while (sqlite3_step(staged) == SQLITE_ROW)
            rows.push_back({sqlite3_column_int64(staged, 0), text(1), text(2), text(4), text(5),
                            sqlite3_column_double(staged, 3),
                            sqlite3_column_type(staged, 4) == SQLITE_NULL});
        sqlite3_finalize(staged);
        for (const Row &r : rows) {
            sqlite3_bind_int64(find, 1, storedUpTo);
            bindText(find, 2, r.date);
            bindText(find, 3, r.category);
            sqlite3_bind_double(find, 4, r.amount);
            // Because of (备注=? OR 备注 IS NULL), a stored entry with a null note matches whatever
            // note the staged row has.
            bindText(find, 5, r.note);
            const bool stored = sqlite3_step(find) == SQLITE_ROW;
            sqlite3_reset(find);
            // Only rows not found are inserted, but every staged row is deleted, so 临时表 ends
            // empty, which main checks.
            if (!stored) {
                bindText(insert, 1, r.date);
                bindText(insert, 2, r.category);
                sqlite3_bind_double(insert, 3, r.amount);
                if (r.noteNull)
                    sqlite3_bind_null(insert, 4);
                else
                    bindText(insert, 4, r.note);
                bindText(insert, 5, r.type);
                check(sqlite3_step(insert), db, "insert");
                sqlite3_reset(insert);
                // Counts inserts so main can compare them with the rows ours added to 收支表.
                ++moved;
            }
            sqlite3_bind_int64(remove, 1, r.rowid);
            check(sqlite3_step(remove), db, "delete");
            sqlite3_reset(remove);
        }
        sqlite3_finalize(find);
        sqlite3_finalize(insert);
        sqlite3_finalize(remove);
        rawExec(db, "COMMIT");
    });
    sqlite3_close_v2(db);
    return ms;
}

// --- import_entries ------------------------------------------------------------------------

// EXCEL收支临时表 with `count` rows: every other one a copy of a stored entry, the rest new.
void fillStaging(const QString &mainPath, const QString &stagingPath, int count)
{
    // Only the main file is unlocked and locked around its open; the staging file is opened
    // directly and written in one transaction.
    DbFileHeader::unlock(mainPath);
    const auto main = Connection::openFile(mainPath);
    DbFileHeader::lock(mainPath);
    const auto staging = Connection::openFile(stagingPath);
    Connection::Transaction transaction(*staging);
    // rowid % 10 = 0 gives 100,000 rows from 1,000,000 entries; LIMIT caps them at count.
    Statement source = main->prepare(u"SELECT 收支日期, 内容分类, 收支金额, 备注 FROM 收支表 WHERE "
                                     u"rowid % 10 = 0 LIMIT "_s +
                                     QString::number(count));
    Statement insert = staging->prepare(u"INSERT INTO EXCEL收支临时表 VALUES (?, ?, ?, ?)"_s);
    for (int i = 0; source.step(); ++i) {
        // Columns are decoded by type: 0 as Date, 2 as Currency, 1 and 3 as Text.
        for (int c = 0; c < 4; ++c)
            insert.bind(c + 1, FieldCodec::read(source.handle(), c,
                                                c == 0   ? FieldType::Date
                                                : c == 2 ? FieldType::Currency
                                                         : FieldType::Text));
        // Odd rows get 37 Money units added to the amount, so they are new and even rows are
        // copies. For i = 1 the amount grows by 0.0037.
        if (i % 2)
            insert.bind(
                3, QVariant::fromValue(
                       FieldCodec::read(source.handle(), 2, FieldType::Currency).value<Money>() +
                       Money::fromUnits(37)));
        insert.run();
        insert.reset();
    }
    transaction.commit();
}

double importOurs(const QString &folder)
{
    BenchHost host(folder);
    frmRecord record(host);
    record.Form_Load();
    const double ms = timed([&] { record.Command2_Click(); });
    // One message is expected from the import; any other count is noted.
    if (host.messages != 1)
        note("import: unexpected messages");
    return ms;
}

// Like closeRaw, but rows come from a second connection on the staging file, each row's 收支类别 is
// looked up from 内容分类 (lowest rowid first), stored rows are skipped and nothing is deleted.
double importRaw(const QString &mainPath, const QString &stagingPath, qint64 &added)
{
    sqlite3 *db = openRawMain(mainPath);
    sqlite3 *staging = rawOpen(stagingPath, jzdb::kVfsName);
    added = 0;
    const double ms = timed([&] {
        const sqlite3_int64 storedUpTo = beginBatch(db);
        sqlite3_stmt *rows = rawPrepare(staging, u"SELECT 收支日期, 内容分类, 收支金额, 备注 "
                                                 u"FROM EXCEL收支临时表 ORDER BY rowid"_s);
        sqlite3_stmt *type = rawPrepare(
            db, u"SELECT 收支类别 FROM 内容分类 WHERE 内容分类 = ? ORDER BY rowid LIMIT 1"_s);
        sqlite3_stmt *find = rawPrepare(
            db, u"SELECT 1 FROM 收支表 WHERE rowid <= ? AND 收支日期=? AND 内容分类=? AND "
                u"收支金额=? AND (备注=? OR 备注 IS NULL) LIMIT 1"_s);
        sqlite3_stmt *insert = rawPrepare(db, u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额, "
                                              u"备注, 收支类别) VALUES (?, ?, ?, ?, ?)"_s);
        auto text = [&](int c) {
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(rows, c)),
                              sqlite3_column_bytes(rows, c));
        };
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const QByteArray date = text(0), category = text(1), note = text(3);
            const double amount = sqlite3_column_double(rows, 2);
            bindText(type, 1, category);
            check(sqlite3_step(type), db, "type");
            // kind copies the text before the reset, after which the column pointer is no longer
            // valid.
            const QByteArray kind(reinterpret_cast<const char *>(sqlite3_column_text(type, 0)));
            sqlite3_reset(type);
            sqlite3_bind_int64(find, 1, storedUpTo);
            bindText(find, 2, date);
            bindText(find, 3, category);
            sqlite3_bind_double(find, 4, amount);
            bindText(find, 5, note);
            const bool stored = sqlite3_step(find) == SQLITE_ROW;
            sqlite3_reset(find);
            if (stored)
                continue;
            bindText(insert, 1, date);
            bindText(insert, 2, category);
            sqlite3_bind_double(insert, 3, amount);
            if (sqlite3_column_type(rows, 3) == SQLITE_NULL)
                sqlite3_bind_null(insert, 4);
            else
                bindText(insert, 4, note);
            bindText(insert, 5, kind);
            check(sqlite3_step(insert), db, "insert");
            sqlite3_reset(insert);
            ++added;
        }
        // All four statements are finalized before COMMIT ends the batch's transaction.
        for (sqlite3_stmt *s : {rows, type, find, insert})
            sqlite3_finalize(s);
        rawExec(db, "COMMIT");
    });
    sqlite3_close_v2(staging);
    sqlite3_close_v2(db);
    return ms;
}

// Opens its own connection between unlock and lock and returns count(*) of the named table.
qint64 count(const QString &path, const QString &table)
{
    DbFileHeader::unlock(path);
    const auto db = Connection::openFile(path);
    DbFileHeader::lock(path);
    Statement query = db->prepare(u"SELECT count(*) FROM "_s + table);
    query.step();
    return query.int64(0);
}

} // namespace

int main(int argc, char **argv)
{
    return runWithWindows(argc, argv, [](const QDir &dir) {
        // Each folder gets a main database named QMDB.MDB and, below, a staging XLSDB.MDB; close
        // gets its main file as copies made per run.
        dir.mkpath(u"large"_s);
        dir.mkpath(u"small"_s);
        dir.mkpath(u"close"_s);
        const QString large = dir.filePath(u"large"_s), small = dir.filePath(u"small"_s);
        const QString closing = dir.filePath(u"close"_s);
        const QString largeDb = QDir(large).filePath(u"QMDB.MDB"_s);
        const QString closeDb = QDir(closing).filePath(u"QMDB.MDB"_s);
        const QString pristine = dir.filePath(u"pristine.MDB"_s);
        buildMainDatabase(largeDb, kLargeRows);
        addLoans(largeDb);
        buildMainDatabase(QDir(small).filePath(u"QMDB.MDB"_s), kSmallRows);
        addLoans(QDir(small).filePath(u"QMDB.MDB"_s));
        for (const QString &folder : {large, small, closing})
            Schema::createStagingDatabase(QDir(folder).filePath(u"XLSDB.MDB"_s));

        std::vector<double> openLarge, openSmall;
        // Large and small opens alternate, so the printed ratio compares the window on 1,000,000
        // entries with the window on 10,000.
        for (int run = 0; run < kRuns; ++run) {
            openLarge.push_back(openWindow(large));
            openSmall.push_back(openWindow(small));
        }
        print("frmrecord_open_1m", median(openLarge), median(openSmall));

        // pristine is the large database with 10,000 staged entries. Each run copies it over
        // closeDb before ours and again before the raw batch, so both start from the same file.
        copyFile(largeDb, pristine);
        stage(pristine, kStagedForClose);
        std::vector<double> closeMs, closeBase;
        qint64 movedRaw = 0;
        for (int run = 0; run < kRuns; ++run) {
            copyFile(pristine, closeDb);
            closeMs.push_back(closeOurs(closing));
            // Loans live in 借贷表, so only moved entries raise the 收支表 count above kLargeRows.
            const qint64 movedOurs = count(closeDb, u"收支表"_s) - kLargeRows;
            copyFile(pristine, closeDb);
            closeBase.push_back(closeRaw(closeDb, movedRaw));
            if (movedOurs != movedRaw || count(closeDb, u"临时表"_s) != 0)
                note("close: ours and the baseline moved different rows");
        }
        print("close_transfer_10k", median(closeMs), median(closeBase));

        const QString stagingDb = QDir(closing).filePath(u"XLSDB.MDB"_s);
        // Filled once from largeDb and read by both sides of every import run.
        fillStaging(largeDb, stagingDb, kStagingRows);
        std::vector<double> importMs, importBase;
        for (int run = 0; run < kImportRuns; ++run) {
            // A fresh copy of largeDb before each side, so both import into the same 1,000,000
            // entries.
            copyFile(largeDb, closeDb);
            importMs.push_back(importOurs(closing));
            const qint64 addedOurs = count(closeDb, u"收支表"_s) - kLargeRows;
            copyFile(largeDb, closeDb);
            qint64 addedRaw = 0;
            importBase.push_back(importRaw(closeDb, stagingDb, addedRaw));
            if (addedOurs != addedRaw)
                note("import: ours and the baseline added different rows");
        }
        print("import_entries_100k", median(importMs), median(importBase));

        // Staging for the save runs last, so 临时表 of largeDb is still empty when largeDb is copied
        // for the import runs.
        stage(largeDb, kStagedForSave);
        std::vector<double> save, saveBase;
        {
            BenchHost host(large);
            frmRecord record(host);
            record.Form_Load();
            record.findChild<QComboBox *>(u"Combo3"_s)->setEditText(u"餐饮"_s);
            record.Combo3_LostFocus();
            // The raw connection opens on the same file while the window is open; each run adds
            // one row through the window and one raw row to 临时表.
            sqlite3 *raw = openRawMain(largeDb);
            for (int run = 0; run < kRuns; ++run) {
                save.push_back(saveEntry(record, host));
                saveBase.push_back(insertRaw(raw));
            }
            sqlite3_close_v2(raw);
        }
        print("save_entry_1m", median(save), median(saveBase));
        return 0;
    });
}
