// Whole-file steps: never overwriting a name with or without hard links (USB sticks with FAT or
// exFAT), backups and new databases there, and the Chinese reasons of system and engine errors.
#include "BackupCopy.h"
#include "Connection.h"
#include "DbFileHeader.h"
#include "FileOps.h"
#include "ProgramFolder.h"
#include "Schema.h"
#include "StorageError.h"

#include <QtTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// --- injected failures of the system ---------------------------------------------------------
// This program's own link(), linkat() and rename() stand in front of the C library's, so a test
// can make the file system behave as FAT does (no hard links) or make a rename fail.

namespace {
bool refuseHardLinks = false;
bool refuseRenames = false;
} // namespace

extern "C" int link(const char *from, const char *to)
{
    if (refuseHardLinks) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    if (refuseHardLinks) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_linkat, fromDir, from, toDir, to, flags));
}

extern "C" int rename(const char *from, const char *to)
{
    if (refuseRenames) {
        errno = EIO;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs a command; true when it ran and succeeded.
bool run(const QString &program, const QStringList &args, QString *output = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return true;
}

// A FAT or exFAT file system in an image file, mounted through its FUSE driver as a USB stick
// would be. path() is empty when this machine cannot make or mount one.
class UsbStick
{
public:
    explicit UsbStick(const QString &kind)
    {
        const QString image = dir_.filePath(u"stick.img"_s);
        const QString mountPoint = dir_.filePath(u"stick"_s);
        QDir().mkpath(mountPoint);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(32 * 1024 * 1024))
            return;
        file.close();
        if (kind == u"exFAT") {
            // The exFAT driver wants a block device: the image through a loop device.
            if (!run(u"mkfs.exfat"_s, {image}) ||
                !run(u"losetup"_s, {u"-f"_s, u"--show"_s, image}, &loopDevice_))
                return;
            if (!run(u"mount.exfat-fuse"_s, {loopDevice_, mountPoint}))
                return;
        } else {
            if (!run(u"mkfs.vfat"_s, {image}) ||
                !run(u"fusefat"_s, {u"-o"_s, u"rw+"_s, image, mountPoint}))
                return;
        }
        mounted_ = mountPoint;
    }
    ~UsbStick()
    {
        if (!mounted_.isEmpty())
            ::umount2(QFile::encodeName(mounted_).constData(), MNT_DETACH);
        if (!loopDevice_.isEmpty())
            run(u"losetup"_s, {u"-d"_s, loopDevice_});
    }
    QString path() const { return mounted_; }

private:
    QTemporaryDir dir_;
    QString loopDevice_;
    QString mounted_;
};

// A raw engine connection (outside our file format) for making the engine fail on purpose.
struct RawDb
{
    explicit RawDb(const QString &path, int flags)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(db); }
    int exec(const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    sqlite3 *db = nullptr;
};

} // namespace

class FileOpsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void renameNoReplace_data();
    void renameNoReplace();
    void failedRenameLeavesNoReservation();
    void backupsNeverOverwrite_data();
    void backupsNeverOverwrite();
    void onAUsbStick_data();
    void onAUsbStick();
    void systemReasons_data();
    void systemReasons();
    void engineReasons_data();
    void engineReasons();
};

void FileOpsTest::cleanup()
{
    refuseHardLinks = false;
    refuseRenames = false;
}

namespace {

// The rows of the tests that run with and without hard links.
void addHardLinkRows()
{
    QTest::addColumn<bool>("hardLinks");
    QTest::newRow("with hard links") << true;
    QTest::newRow("without hard links (FAT)") << false;
}

} // namespace

void FileOpsTest::renameNoReplace_data()
{
    addHardLinkRows();
}

void FileOpsTest::renameNoReplace()
{
    QFETCH(bool, hardLinks);
    QTemporaryDir dir;
    const QString from = dir.filePath(u"new"_s), to = dir.filePath(u"名字"_s);
    writeFile(from, "new");
    writeFile(dir.filePath(u"taken"_s), "old");
    refuseHardLinks = !hardLinks;

    QVERIFY(!FileOps::renameNoReplace(from, dir.filePath(u"taken"_s)));
    QCOMPARE(fileBytes(dir.filePath(u"taken"_s)), QByteArray("old"));
    QCOMPARE(fileBytes(from), QByteArray("new"));

    QVERIFY(FileOps::renameNoReplace(from, to));
    QCOMPARE(fileBytes(to), QByteArray("new"));
    QCOMPARE(filesIn(dir.path()), (QStringList{u"taken"_s, u"名字"_s}));
}

// Without hard links the name is reserved first; a rename that then fails leaves no reservation.
void FileOpsTest::failedRenameLeavesNoReservation()
{
    QTemporaryDir dir;
    writeFile(dir.filePath(u"new"_s), "new");
    refuseHardLinks = true;
    refuseRenames = true;
    QVERIFY_THROWS_EXCEPTION(
        StorageError, FileOps::renameNoReplace(dir.filePath(u"new"_s), dir.filePath(u"to"_s)));
    QCOMPARE(filesIn(dir.path()), QStringList{u"new"_s});

    refuseRenames = false;
    const QString source = dir.filePath(u"new"_s);
    const QString folder = dir.filePath(u"b"_s);
    QVERIFY(QDir().mkpath(folder));
    refuseRenames = true;
    QVERIFY_THROWS_EXCEPTION(StorageError, BackupCopy::make(source, folder, u"20261212_093015"_s));
    QCOMPARE(filesIn(folder), QStringList());
}

void FileOpsTest::backupsNeverOverwrite_data()
{
    addHardLinkRows();
}

// Three backups in one second get three names; an empty reservation that an interrupted backup
// left is cleared; every backup is the database byte for byte, never readable by more users.
void FileOpsTest::backupsNeverOverwrite()
{
    QFETCH(bool, hardLinks);
    ProgramFolder folder;
    QVERIFY(::chmod(QFile::encodeName(folder.mainDb()).constData(), 0640) == 0);
    const QString backups = folder.file(u"备份"_s);
    QVERIFY(QDir().mkpath(backups));
    writeFile(QDir(backups).filePath(u"20261212_093015_3.bak"_s), QByteArray());
    writeFile(QDir(backups).filePath(u"mine.bak"_s), QByteArray()); // not one of ours: stays
    refuseHardLinks = !hardLinks;

    const QString base = u"20261212_093015"_s;
    QStringList made;
    for (int i = 0; i < 3; ++i)
        made << QFileInfo(BackupCopy::make(folder.mainDb(), backups, base)).fileName();
    QCOMPARE(made, (QStringList{u"20261212_093015.bak"_s, u"20261212_093015_2.bak"_s,
                                u"20261212_093015_3.bak"_s}));
    QCOMPARE(filesIn(backups), made + QStringList{u"mine.bak"_s});
    for (const QString &name : made) {
        const QString path = QDir(backups).filePath(name);
        QCOMPARE(fileBytes(path), fileBytes(folder.mainDb()));
        QCOMPARE(QFileInfo(path).permissions() & ~QFileInfo(folder.mainDb()).permissions(),
                 QFileDevice::Permissions());
    }
}

void FileOpsTest::onAUsbStick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("exFAT") << u"exFAT"_s;
    QTest::newRow("FAT") << u"FAT"_s;
}

// A real FAT or exFAT file system: no unnamed files, no hard links. Backups get their names
// without overwriting, and jizhang-initdb's files can be made there.
void FileOpsTest::onAUsbStick()
{
    QFETCH(QString, kind);
    UsbStick stick(kind);
    if (stick.path().isEmpty())
        QSKIP("this machine cannot make or mount a FAT or exFAT file system");
    ProgramFolder folder;
    const QString backups = QDir(stick.path()).filePath(u"backups"_s);
    QVERIFY(QDir().mkpath(backups));

    const QString first = BackupCopy::make(folder.mainDb(), backups, u"20261212_093015"_s);
    const QString second = BackupCopy::make(folder.mainDb(), backups, u"20261212_093015"_s);
    QCOMPARE(filesIn(backups), (QStringList{u"20261212_093015.bak"_s, u"20261212_093015_2.bak"_s}));
    QCOMPARE(fileBytes(first), fileBytes(folder.mainDb()));
    QCOMPARE(fileBytes(second), fileBytes(folder.mainDb()));

    const QString programFolder = QDir(stick.path()).filePath(u"program"_s);
    QVERIFY(QDir().mkpath(programFolder));
    Schema::createMainDatabase(QDir(programFolder).filePath(u"QMDB.MDB"_s));
    Schema::createStagingDatabase(QDir(programFolder).filePath(u"XLSDB.MDB"_s));
    QCOMPARE(filesIn(programFolder), (QStringList{u"QMDB.MDB"_s, u"XLSDB.MDB"_s}));
    QCOMPARE(DbFileHeader::inspect(QDir(programFolder).filePath(u"QMDB.MDB"_s)),
             DbFileHeader::State::Locked);
}

void FileOpsTest::systemReasons_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::newRow("permission") << int(EACCES) << u"权限不足"_s;
    QTest::newRow("not permitted") << int(EPERM) << u"权限不足"_s;
    QTest::newRow("folder") << int(EISDIR) << u"是一个文件夹"_s;
    QTest::newRow("full") << int(ENOSPC) << u"磁盘已满"_s;
    QTest::newRow("read-only") << int(EROFS) << u"文件系统只读"_s;
    QTest::newRow("I/O") << int(EIO) << u"磁盘读写错误"_s;
    QTest::newRow("missing") << int(ENOENT) << u"文件或文件夹不存在"_s;
    QTest::newRow("rare: the system's text in brackets")
        << int(EOPNOTSUPP) << u"系统错误（%1）"_s.arg(QString::fromLocal8Bit(strerror(EOPNOTSUPP)));
}

void FileOpsTest::systemReasons()
{
    QFETCH(int, error);
    QFETCH(QString, reason);
    QCOMPARE(StorageError::systemReason(error), reason);
}

void FileOpsTest::engineReasons_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only database") << u"readonly"_s << u"数据库文件只读"_s;
    QTest::newRow("another program writes") << u"busy"_s << u"数据库正被其他程序使用"_s;
    QTest::newRow("a sum of amounts beyond 64 bits") << u"overflow"_s << u"金额超出范围"_s;
    QTest::newRow("rare: the engine's text in brackets")
        << u"statement"_s << u"SQL错误（no such table: 没有的表）"_s;
}

// The engine's usual failures, made for real, read in Chinese.
void FileOpsTest::engineReasons()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"plain.db"_s);
    RawDb writer(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    QCOMPARE(writer.exec("CREATE TABLE t (x)"), SQLITE_OK);
    if (failure == u"readonly") {
        RawDb reader(path, SQLITE_OPEN_READONLY);
        QCOMPARE(reader.exec("INSERT INTO t VALUES (1)") & 0xff, SQLITE_READONLY);
        QCOMPARE(StorageError::engineReason(reader.db), reason);
    } else if (failure == u"busy") {
        QCOMPARE(writer.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        RawDb other(path, SQLITE_OPEN_READWRITE);
        QCOMPARE(other.exec("INSERT INTO t VALUES (1)") & 0xff, SQLITE_BUSY);
        QCOMPARE(StorageError::engineReason(other.db), reason);
    } else if (failure == u"overflow") {
        QCOMPARE(writer.exec("INSERT INTO t VALUES (9223372036854775807), (1)"), SQLITE_OK);
        QCOMPARE(writer.exec("SELECT sum(x) FROM t"), SQLITE_ERROR);
        QCOMPARE(StorageError::engineReason(writer.db), reason);
        QCOMPARE(StorageError::fromEngine(writer.db, u"执行SQL语句失败"_s).message(), reason);
    } else {
        QVERIFY(writer.exec("SELECT * FROM 没有的表") != SQLITE_OK);
        QCOMPARE(StorageError::engineReason(writer.db), reason);
    }
}

QTEST_GUILESS_MAIN(FileOpsTest)
#include "tst_fileops.moc"
