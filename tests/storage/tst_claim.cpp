// The shared table-access module used by the login and the exit.
#include "Connection.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "StorageError.h"
#include "claim.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class ClaimTest : public QObject
{
    Q_OBJECT

private slots:
    // This runs after each test function, so the shared recordset and its connection never carry
    // over into the next test, even when a check fails midway.
    void cleanup() { claim::CloseRecordset(); }

    void readsTheFirstRow();
    void emptyTableReadIsACatchableError();
    void secondOpenReplacesTheConnection();
    void closedRecordsetIsRecreatedClosed();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();
};

void ClaimTest::readsTheFirstRow()
{
    ProgramFolder folder;
    // The doubled quote stores a'b. The recordset must show that first inserted row, undoubled.
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/备份', 'a''b')"_s);
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/other', 'second')"_s);
    claim::UnlockDbFile(folder.mainDb());
    claim::OpenRecordset(folder.mainDb(), u"设置表"_s);
    // Locking the file again while the recordset is open must not stop the reads below.
    claim::LockDbFile(folder.mainDb());
    QCOMPARE(claim::rs().value(u"密码"_s).toString(), u"a'b"_s);
    QCOMPARE(claim::rs().value(u"路径"_s).toString(), u"/备份"_s);
    QVERIFY(!claim::rs().isUpdatable()); // forward-only, read-only reading
    claim::CloseRecordset();
    // Closing the recordset also drops the shared connection.
    QVERIFY(!claim::cn());
    QCOMPARE(folder.lockByte(), 0);
}

void ClaimTest::emptyTableReadIsACatchableError()
{
    ProgramFolder folder;
    claim::UnlockDbFile(folder.mainDb());
    claim::OpenRecordset(folder.mainDb(), u"设置表"_s);
    // An empty table still opens, but reading a field throws StorageError instead of returning a
    // value.
    QVERIFY_THROWS_EXCEPTION(StorageError, claim::rs().value(u"密码"_s));
    claim::CloseRecordset();
    claim::LockDbFile(folder.mainDb());
}

void ClaimTest::secondOpenReplacesTheConnection()
{
    ProgramFolder folder;
    claim::UnlockDbFile(folder.mainDb());
    claim::OpenRecordset(folder.mainDb(), u"设置表"_s);
    // The weak_ptr watches the first connection without keeping it alive, so expired() proves that
    // the second open released it.
    const std::weak_ptr<Connection> first = claim::cn();
    claim::OpenRecordset(folder.mainDb(), u"收支类别"_s);
    claim::LockDbFile(folder.mainDb());
    QVERIFY(first.expired());
    QVERIFY(claim::cn());
    // The expected two rows are what a new folder's 收支类别 table holds.
    QCOMPARE(claim::rs().recordCount(), 2);
}

void ClaimTest::closedRecordsetIsRecreatedClosed()
{
    // Nothing is open here. rs() still yields a closed recordset, and reading from it throws.
    claim::CloseRecordset();
    QVERIFY(!claim::rs().isOpen());
    QVERIFY_THROWS_EXCEPTION(StorageError, claim::rs().value(0));
    claim::CloseRecordset(); // closing again is harmless
}

void ClaimTest::failuresReachTheCaller_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("unlock");
    // Without unlocking first, the open must fail on the locked main file.
    QTest::newRow("locked file") << u"QMDB.MDB"_s << u"设置表"_s << false;
    QTest::newRow("missing file") << u"NONE.MDB"_s << u"设置表"_s << false;
    QTest::newRow("missing table") << u"QMDB.MDB"_s << u"没有的表"_s << true;
}

void ClaimTest::failuresReachTheCaller()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(bool, unlock);
    ProgramFolder folder;
    const QString path = folder.file(file);
    if (unlock)
        claim::UnlockDbFile(path);
    QVERIFY_THROWS_EXCEPTION(StorageError, claim::OpenRecordset(path, table));
    // A failed open leaves no readable recordset behind.
    QVERIFY_THROWS_EXCEPTION(StorageError, claim::rs().value(0));
    if (!QFile::exists(folder.file(u"QMDB.MDB"_s)))
        QFAIL("the main file went away");
    QVERIFY(!QFile::exists(folder.file(u"NONE.MDB"_s))); // never created by opening or unlocking
    // Unlocking a missing file throws and creates nothing.
    QVERIFY_THROWS_EXCEPTION(StorageError, claim::UnlockDbFile(folder.file(u"NONE.MDB"_s)));
    QVERIFY(!QFile::exists(folder.file(u"NONE.MDB"_s)));
}

QTEST_GUILESS_MAIN(ClaimTest)
#include "tst_claim.moc"
