// Crash safety of the storage engine: a child process writing through the engine is killed with
// SIGKILL at varied moments; the file it leaves (with its hot journal untouched) must open
// through Connection and hold exactly the committed state.
#include "Connection.h"
#include "DaySumCheck.h"
#include "DbFileHeader.h"
#include "FieldCodec.h"
#include "ProgramFolder.h"
#include "StorageError.h"
#include "crash_rows.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCommittedRows = 5000;
// Rows the killed writer tries to add: more than it can write before any of the kills.
constexpr int kUncommittedRows = 2000000;
// Rows of a new file: enough that its one transaction lasts longer than most kill delays.
constexpr int kCreatedRows = 150000;
constexpr int kChildTimeoutMs = 30000;

const FieldType kEntryTypes[] = {FieldType::Date, FieldType::Text, FieldType::Currency,
                                 FieldType::Text, FieldType::Text};

void addRowHash(QCryptographicHash &hash, const QStringList &fields)
{
    hash.addData(fields.join(u'\x1f').toUtf8());
    hash.addData("\x1e");
}

QStringList displayed(const CrashRows::Row &r)
{
    return {FieldCodec::display(r.date), r.category,
            FieldCodec::display(QVariant::fromValue(r.amount)), r.remark, r.type};
}

// What a reader of 收支表 sees: every value as the program shows it, in rowid order.
struct Contents
{
    qint64 rows = 0;
    qint64 counted = -1; // the trigger-kept row counter, -1 without one
    QByteArray hash;

    bool operator==(const Contents &) const = default;
};

char *toString(const Contents &c)
{
    return QTest::toString(u"%1 rows, counter %2, hash %3"_s.arg(c.rows).arg(c.counted).arg(
        QString::fromLatin1(c.hash.toHex())));
}

Contents contentsOf(Connection &db)
{
    Contents c;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    Statement rows = db.prepare(
        u"SELECT rowid, 收支日期, 内容分类, 收支金额, 备注, 收支类别 FROM 收支表 ORDER BY rowid"_s);
    while (rows.step()) {
        QStringList fields{QString::number(rows.int64(0))};
        for (int col = 0; col < 5; ++col)
            fields << FieldCodec::display(
                FieldCodec::read(rows.handle(), col + 1, kEntryTypes[col]));
        addRowHash(hash, fields);
        ++c.rows;
    }
    c.hash = hash.result();
    if (db.hasRowCounter()) {
        Statement counter = db.prepare(u"SELECT n FROM jz_rowcount WHERE tbl='收支表'"_s);
        if (counter.step())
            c.counted = counter.int64(0);
    }
    return c;
}

// The contents of a table holding rows first … first+count-1 written with `mark`.
Contents expectedContents(qint64 first, qint64 count, const QString &mark, qint64 counted)
{
    Contents c;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (qint64 i = first; i < first + count; ++i) {
        QStringList fields{QString::number(i - first + 1)};
        fields << displayed(CrashRows::row(i, mark));
        addRowHash(hash, fields);
    }
    c.rows = count;
    c.counted = counted;
    c.hash = hash.result();
    return c;
}

QString integrityCheck(Connection &db)
{
    QStringList lines;
    Statement check = db.prepare(u"PRAGMA integrity_check"_s);
    while (check.step())
        lines << QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(check.handle(), 0)));
    return lines.join(u'\n');
}

qint64 scalar(Connection &db, const QString &sql)
{
    Statement query = db.prepare(sql);
    return query.step() ? query.int64(0) : -1;
}

// Opens a file the child left behind as the program would; the reason in `error` on failure.
std::shared_ptr<Connection> openAfterCrash(const QString &path, QString &error)
{
    try {
        return Connection::openFile(path);
    } catch (const StorageError &e) {
        error = e.message();
        return nullptr;
    }
}

QByteArray bytesAfterHeader(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().mid(16) : QByteArray();
}

// Starts the child, waits until it prints `signal`, lets it run on for `delayMs` and kills it
// (SIGKILL). `printed` receives every line it wrote.
void runAndKill(const QStringList &arguments, const QByteArray &signal, int delayMs,
                QList<QByteArray> &printed)
{
    QProcess child;
    child.setProgram(QStringLiteral(JZ_CRASH_CHILD));
    child.setArguments(arguments);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    QElapsedTimer waited;
    waited.start();
    while (!printed.contains(signal)) {
        if (!child.canReadLine() && !child.waitForReadyRead(kChildTimeoutMs - waited.elapsed())) {
            child.kill();
            child.waitForFinished();
            QFAIL(qPrintable(u"the child did not print \"%1\" (%2): %3"_s.arg(
                QString::fromLatin1(signal), child.errorString(),
                QString::fromLocal8Bit(child.readAllStandardError()))));
        }
        while (child.canReadLine())
            printed << child.readLine().trimmed();
    }
    if (delayMs > 0)
        QThread::msleep(delayMs);
    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (!line.trimmed().isEmpty())
            printed << line.trimmed();
}

} // namespace

class CrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedDuringALargeWrite_data();
    void killedDuringALargeWrite();
    void killedWhileCreatingAFile_data();
    void killedWhileCreatingAFile();
};

void CrashTest::killedDuringALargeWrite_data()
{
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("lockAfterOpen");
    // Locked: the child crashed after the program's open bracket (the usual case). Unlocked: it
    // crashed inside the bracket. Either way the next start finds a hot journal.
    const int delays[] = {0, 3, 10, 25, 50, 100, 200, 350, 600};
    for (int i = 0; i < int(std::size(delays)); ++i)
        QTest::addRow("%d ms after begin, %s", delays[i], i % 2 ? "unlocked" : "locked")
            << delays[i] << (i % 2 == 0);
}

void CrashTest::killedDuringALargeWrite()
{
    QFETCH(int, delayMs);
    QFETCH(bool, lockAfterOpen);
    const QString committedMark = u"已提交"_s;
    ProgramFolder folder;
    const QString path = folder.mainDb();
    const QString journal = path + u"-journal"_s;
    Contents before;
    {
        const auto db = folder.openMain();
        Connection::Transaction transaction(*db);
        Statement insert = db->prepare(u"INSERT INTO 收支表 VALUES (?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < kCommittedRows; ++i) {
            const CrashRows::Row r = CrashRows::row(i, committedMark);
            insert.bind(1, r.date).bind(2, r.category).bind(3, QVariant::fromValue(r.amount));
            insert.bind(4, r.remark).bind(5, r.type);
            insert.run();
            insert.reset();
        }
        transaction.commit();
        before = contentsOf(*db);
    }
    QCOMPARE(before, expectedContents(0, kCommittedRows, committedMark, kCommittedRows));
    const QByteArray bytesBefore = bytesAfterHeader(path);

    QList<QByteArray> printed;
    runAndKill(
        {u"write"_s, path, lockAfterOpen ? u"1"_s : u"0"_s, QString::number(kUncommittedRows)},
        "begun", delayMs, printed);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(!printed.contains("inserted"), "the child finished before the kill");

    // The dangerous case really happened: changed pages reached the database file before the
    // kill, and only the journal the child left can put them back.
    QVERIFY2(bytesAfterHeader(path) != bytesBefore, "the child wrote nothing into the file");
    QVERIFY(QFileInfo(journal).size() > 0);
    QCOMPARE(DbFileHeader::inspect(path),
             lockAfterOpen ? DbFileHeader::State::Locked : DbFileHeader::State::Unlocked);

    DbFileHeader::unlock(path);
    QString error;
    const auto db = openAfterCrash(path, error);
    QVERIFY2(db, qPrintable(error));
    QVERIFY2(!QFile::exists(journal), "opening did not roll the hot journal back");
    QCOMPARE(contentsOf(*db), before);
    QCOMPARE(daySumMismatch(*db), QStringList());
    QCOMPARE(scalar(*db, u"SELECT count(*) FROM 收支表 WHERE 备注 LIKE '%1%'"_s.arg(
                             CrashRows::kUncommittedMark)),
             0);
    QCOMPARE(integrityCheck(*db), u"ok"_s);
    // The recovered file takes new writes.
    db->execute(
        u"INSERT INTO 收支表 (收支日期, 内容分类, 收支金额) VALUES (#2025/1/1#, '餐饮', 1)"_s);
    QCOMPARE(scalar(*db, u"SELECT n FROM jz_rowcount WHERE tbl='收支表'"_s), kCommittedRows + 1);
    DbFileHeader::lock(path);
}

void CrashTest::killedWhileCreatingAFile_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<int>("delayMs");
    // Kills from "file exists, still empty" through the creation of the first pages and the
    // inserts to the commit itself, and one after the commit.
    for (const int delay : {0, 1, 3, 8, 20, 50, 100, 200, 400, 800})
        QTest::addRow("%d ms after create", delay) << QByteArray("created") << delay;
    QTest::addRow("during commit") << QByteArray("committing") << 0;
    QTest::addRow("after commit") << QByteArray("committed") << 0;
}

void CrashTest::killedWhileCreatingAFile()
{
    QFETCH(QByteArray, signal);
    QFETCH(int, delayMs);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"NEW.MDB"_s);

    QList<QByteArray> printed;
    runAndKill({u"create"_s, path, QString::number(kCreatedRows)}, signal, delayMs, printed);
    if (QTest::currentTestFailed())
        return;
    const bool committed = printed.contains("committed");

    const DbFileHeader::State state = DbFileHeader::inspect(path);
    QVERIFY2(state == DbFileHeader::State::Empty || state == DbFileHeader::State::Unlocked,
             qPrintable(DbFileHeader::refusal(state, path)));
    QString error;
    const auto db = openAfterCrash(path, error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(integrityCheck(*db), u"ok"_s);
    const qint64 tables = scalar(*db, u"SELECT count(*) FROM sqlite_master"_s);
    if (committed || tables > 0) {
        // Everything: the table, its index and every row exactly as written.
        QCOMPARE(tables, 2);
        QCOMPARE(contentsOf(*db), expectedContents(0, kCreatedRows, CrashRows::kCreatedMark, -1));
    } else {
        QCOMPARE(tables, 0); // nothing at all
        db->execute(u"CREATE TABLE t (x)"_s);
        QCOMPARE(integrityCheck(*db), u"ok"_s);
    }
}

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_crash.moc"
