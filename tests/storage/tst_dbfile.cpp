// The file format: the lock bytes, the jzdb VFS and how opening refuses bad files; the paths a
// file may have (connection texts, deep folders).
#include "BackupCopy.h"
#include "Compaction.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "JzdbVfs.h"
#include "ProgramFolder.h"
#include "Restore.h"
#include "StorageError.h"

#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// QVERIFY returns only from this helper, so a file that cannot be opened records a failure while
// the calling test still runs its own checks.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A relative folder path of `characters` Chinese characters (three bytes each), in folder names
// of at most 80 characters (a name may have 255 bytes).
QString deepFolderName(int characters)
{
    // Each pass takes up to 80 characters, 240 bytes in UTF-8, under the 255-byte limit on a name.
    // For 1300 characters: sixteen names of 80 and a last of 20, joined by 16 slashes, 3916 bytes
    // in all.
    QStringList names;
    for (; characters > 0; characters -= 80)
        names << QString(std::min(characters, 80), u'账');
    return names.join(u'/');
}

} // namespace

// Each slot that touches a file builds its own ProgramFolder, so no test sees another's files;
// each _data slot feeds rows to the slot of the same name.
class DbFileTest : public QObject
{
    Q_OBJECT

private slots:
    void lockAndUnlockTouchOnlyTwoBytes();
    void lockedFileIsRefusedUnlockedOpens();
    void openConnectionSurvivesTheLock();
    void otherSqliteToolsRefuseTheFile();
    void badFiles_data();
    void badFiles();
    void badStatements_data();
    void badStatements();
    void connectionText_data();
    void connectionText();
    void folderWithSeparatorsOpens();
    void deepFolder_data();
    void deepFolder();
};

// A fresh folder's main file starts locked. Byte 0 and everything from byte 3 on must match after
// unlocking, so only bytes 1 and 2 may differ; locking again must give back the file byte for
// byte.
void DbFileTest::lockAndUnlockTouchOnlyTwoBytes()
{
    ProgramFolder folder;
    const QByteArray locked = fileBytes(folder.mainDb());
    QCOMPARE(locked.left(16), jzdb::lockedHeader());

    DbFileHeader::unlock(folder.mainDb());
    QByteArray unlocked = fileBytes(folder.mainDb());
    QCOMPARE(unlocked.size(), locked.size());
    QCOMPARE(unlocked.left(16), jzdb::unlockedHeader());
    QCOMPARE(unlocked.mid(3), locked.mid(3));
    QCOMPARE(unlocked[0], locked[0]);

    DbFileHeader::lock(folder.mainDb());
    QCOMPARE(fileBytes(folder.mainDb()), locked);
    QCOMPARE(folder.lockByte(), 0);
}

void DbFileTest::lockedFileIsRefusedUnlockedOpens()
{
    ProgramFolder folder;
    QCOMPARE(DbFileHeader::inspect(folder.mainDb()), DbFileHeader::State::Locked);
    try {
        Connection::openFile(folder.mainDb());
        QFAIL("a locked file opened");
    } catch (const StorageError &e) {
        QVERIFY2(e.message().contains(u"已锁定"_s), qPrintable(e.message()));
    }
    // The engine itself refuses it too, whoever asks.
    jzdb::registerVfs();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(folder.mainDb()).constData(), &db,
                                   SQLITE_OPEN_READWRITE, jzdb::kVfsName);
    // The handle is closed before the comparison, because a failing QCOMPARE returns from the test
    // at once.
    sqlite3_close_v2(db);
    QCOMPARE(rc, SQLITE_CANTOPEN);

    // Once unlocked, the same file opens and holds the two categories a fresh folder starts with.
    DbFileHeader::unlock(folder.mainDb());
    const auto connection = Connection::openFile(folder.mainDb());
    Statement count = connection->prepare(u"SELECT count(*) FROM 收支类别"_s);
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), qint64(2));
}

// The lock is set only after the connection is open: the connection keeps working, the insert
// makes 2 + 1 = 3 rows, and queryMain sees the third row in the file.
void DbFileTest::openConnectionSurvivesTheLock()
{
    ProgramFolder folder;
    DbFileHeader::unlock(folder.mainDb());
    const auto connection = Connection::openFile(folder.mainDb());
    DbFileHeader::lock(folder.mainDb());

    connection->execute(u"INSERT INTO 收支类别 VALUES ('理财收入')"_s);
    Statement count = connection->prepare(u"SELECT count(*) FROM 收支类别"_s);
    QVERIFY(count.step());
    QCOMPARE(count.int64(0), qint64(3));
    // The write went through the VFS, which never writes the header: still locked.
    QCOMPARE(DbFileHeader::inspect(folder.mainDb()), DbFileHeader::State::Locked);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支类别"_s), u"3"_s);
}

// Even unlocked, the header is not the plain SQLite one, so the default VFS (nullptr) reports
// SQLITE_NOTADB. The open's result is ignored because the engine reads the file only at the first
// statement, where the failure shows.
void DbFileTest::otherSqliteToolsRefuseTheFile()
{
    ProgramFolder folder;
    DbFileHeader::unlock(folder.mainDb());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(folder.mainDb()).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    const int rc = sqlite3_exec(db, "SELECT * FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    QCOMPARE(rc, SQLITE_NOTADB);
}

// garbage has our unlocked header before 8192 bytes of 'x', so it is recognised but damaged;
// sqliteFile is the plain SQLite magic padded to 4096 bytes, someone else's format; three bytes
// cannot hold any header.
void DbFileTest::badFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("reason");
    QByteArray garbage = jzdb::unlockedHeader() + QByteArray(8192, 'x');
    QByteArray sqliteFile("SQLite format 3\0", 16);
    sqliteFile += QByteArray(4080, '\0');
    QTest::newRow("missing") << QByteArray() << u"不存在"_s;
    QTest::newRow("our header, garbage behind") << garbage << u"已损坏"_s;
    QTest::newRow("another format") << QByteArray("PK\3\4 a zip file, not ours") << u"不是本程序"_s;
    QTest::newRow("plain SQLite file") << sqliteFile << u"不是本程序"_s;
    QTest::newRow("shorter than the header") << QByteArray("\0\1\0", 3) << u"不是本程序"_s;
}

// Every bad file gives a readable StorageError; nothing is created or changed.
void DbFileTest::badFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // Built with false, the folder holds no files beforehand, which the final count of 0 for the
    // missing row relies on.
    ProgramFolder folder(false);
    const QString path = folder.file(u"QMDB.MDB"_s);
    if (!content.isEmpty())
        writeAll(path, content);

    try {
        Connection::openFile(path);
        QFAIL("opened a bad file");
    } catch (const StorageError &e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
    }
    // Unlocking must also refuse any file not beginning with the unlocked header; only the garbage
    // row begins with it, so that row skips this check.
    if (!content.startsWith(jzdb::unlockedHeader()))
        QVERIFY_THROWS_EXCEPTION(StorageError, DbFileHeader::unlock(path));
    // A missing file stays missing, the others keep their bytes, and no journal or other file is
    // left beside them.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
    QCOMPARE(fileBytes(path), content);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), content.isEmpty() ? 0 : 1);
}

void DbFileTest::badStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("missing table") << u"SELECT * FROM 没有的表"_s;
    // Among the rows, the two-statement text must not run at all and 30 February must be refused
    // as a date literal.
    QTest::newRow("syntax") << u"SELEC * FORM 收支表"_s;
    QTest::newRow("two statements") << u"SELECT 1; DROP TABLE 收支表"_s;
    QTest::newRow("bad date literal") << u"SELECT * FROM 收支表 WHERE 收支日期=#2024/2/30#"_s;
}

void DbFileTest::badStatements()
{
    QFETCH(QString, sql);
    ProgramFolder folder;
    const auto connection = folder.openMain();
    try {
        connection->execute(sql);
        QFAIL("an invalid statement ran");
    } catch (const StorageError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // The table still exists, which matters above all for the two-statement row: its DROP TABLE
    // must never run.
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM sqlite_master WHERE name='收支表'"_s), u"1"_s);
}

void DbFileTest::connectionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path"); // empty: refused
    // Each path holds a separator (; or =), quotes or blanks at its ends, and must come back
    // unchanged from both forms.
    const QString unusual[] = {u"/家;庭 账本/QMDB.MDB"_s, u"/a=b/QMDB.MDB"_s,
                               u"/it's \"ours\"/QMDB.MDB"_s, u" /blanks at the ends/ "_s,
                               u"/家;庭=账本 'x;' \";\"/QMDB.MDB"_s};
    for (const QString &path : unusual) {
        QTest::addRow("%s, data source last", qPrintable(path))
            << ConnectionText::formA(path) << path;
        QTest::addRow("%s, data source first", qPrintable(path))
            << ConnectionText::formB(path) << path;
    }
    // Keys ignore case and surrounding blanks; in single quotes '' is one apostrophe and ; is no
    // separator, so 'it''s;x.MDB' gives it's;x.MDB. A part without = is skipped; no Data Source or
    // an unclosed quote is refused.
    QTest::newRow("plain") << u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a/QMDB.MDB"_s
                           << u"/a/QMDB.MDB"_s;
    QTest::newRow("blanks around, other case")
        << u" data source = /a/QMDB.MDB ; Provider=x"_s << u"/a/QMDB.MDB"_s;
    QTest::newRow("single quotes")
        << u"Provider=x;Data Source='/a/it''s;x.MDB';Mode=1"_s << u"/a/it's;x.MDB"_s;
    QTest::newRow("a part without a key") << u"Provider=x;junk;Data Source=/a"_s << u"/a"_s;
    QTest::newRow("no data source") << u"Provider=x;Persist Security Info=False"_s << QString();
    QTest::newRow("quote not closed") << u"Provider=x;Data Source=\"/a;b"_s << QString();
}

// The path reaches the engine unchanged whatever it holds, in both orders of the keys.
void DbFileTest::connectionText()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    if (path.isEmpty())
        QVERIFY_THROWS_EXCEPTION(StorageError, ConnectionText::dataSource(text));
    else
        QCOMPARE(ConnectionText::dataSource(text), path);
}

// The file is unlocked before each open, since opening refuses a locked file, and locked again at
// once, which an open connection survives.
void DbFileTest::folderWithSeparatorsOpens()
{
    ProgramFolder folder(true, u"家;庭 账本=1 'a'"_s);
    for (const QString &text :
         {ConnectionText::formA(folder.mainDb()), ConnectionText::formB(folder.mainDb())}) {
        DbFileHeader::unlock(folder.mainDb());
        const auto db = Connection::open(text);
        DbFileHeader::lock(folder.mainDb());
        QCOMPARE(db->path(), folder.mainDb());
        Statement count = db->prepare(u"SELECT count(*) FROM 收支类别"_s);
        QVERIFY(count.step());
        QCOMPARE(count.int64(0), qint64(2));
    }
}

void DbFileTest::deepFolder_data()
{
    QTest::addColumn<int>("characters");
    // 160 characters make 480 bytes of folder names plus one slash; 1300 make 3916 bytes.
    QTest::newRow("160 characters, beyond the engine's 512 bytes") << 160;
    QTest::newRow("near the system's limit of 4096 bytes") << 1300;
}

// A program folder far deeper than the engine's own names allow: the database is created and
// written with its journal beside it, compacted, backed up and restored.
void DbFileTest::deepFolder()
{
    QFETCH(int, characters);
    ProgramFolder folder(true, deepFolderName(characters));
    QVERIFY(QFileInfo::exists(folder.mainDb()));
    const QString journal = folder.mainDb() + u"-journal"_s;
    {
        const auto db = folder.openMain();
        Connection::Transaction transaction(*db);
        // Amounts 0 to 499; deleting those of 10 or more leaves ten rows, which the counts below
        // expect, and frees pages for compaction.
        for (int i = 0; i < 500; ++i)
            db->execute(u"INSERT INTO 收支表 VALUES (#2026/1/2#, '餐饮', %1, '', '支出')"_s.arg(i));
        db->execute(u"DELETE FROM 收支表 WHERE 收支金额 >= 10"_s);
        QVERIFY(QFileInfo::exists(journal)); // beside the file, where a crash finds it
        transaction.commit();
    }
    QVERIFY(!QFileInfo::exists(journal));

    const qint64 before = QFileInfo(folder.mainDb()).size();
    // With 490 rows deleted the compacted file must shrink, while the ten rows left stay.
    Compaction::compactAndReplace(*folder.openMain(), folder.mainDb(), folder.file(u"QMBB.MDB"_s));
    QVERIFY(QFileInfo(folder.mainDb()).size() < before);
    QCOMPARE(folder.lockByte(), 0);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支表"_s), u"10"_s);

    const QString backups = folder.file(u"备份"_s);
    QVERIFY(QDir().mkpath(backups));
    const QString backup = BackupCopy::make(folder.mainDb(), backups, u"20260102_080000"_s);
    QCOMPARE(fileBytes(backup), fileBytes(folder.mainDb()));

    // Emptying the table makes the restore visible: afterwards the main file equals the backup
    // again and the ten rows are back.
    folder.execMain(u"DELETE FROM 收支表"_s);
    Restore::Candidate(backup, folder.mainDb()).putInPlace();
    QCOMPARE(fileBytes(folder.mainDb()), fileBytes(backup));
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支表"_s), u"10"_s);
}

// Q_OBJECT is declared in this .cpp, so its moc output is included here; no GUI application is
// made.
QTEST_GUILESS_MAIN(DbFileTest)
#include "tst_dbfile.moc"
