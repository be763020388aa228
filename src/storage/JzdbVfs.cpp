#include "JzdbVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jzdb {

namespace {

constexpr char kSignature[] = "JZDB SQLite3";      // 12 bytes at offsets 4-15
constexpr char kSqliteMagic[] = "SQLite format 3"; // 16 bytes including its terminating NUL
static_assert(sizeof(kSignature) - 1 == 12 && sizeof(kSqliteMagic) == kHeaderSize);

const unsigned char kUnlocked[kHeaderSize] = {0x00, 0x01, 0x00, 0x00, 'J', 'Z', 'D', 'B',
                                              ' ',  'S',  'Q',  'L',  'i', 't', 'e', '3'};

// Our file object; the wrapped file of the default VFS follows it in the same allocation.
struct JzFile
{
    sqlite3_file base;
    sqlite3_file *real;
    bool headerPresent; // the file is known to hold at least our 16 header bytes
};

sqlite3_vfs *origVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}
JzFile *jz(sqlite3_file *f)
{
    return reinterpret_cast<JzFile *>(f);
}
sqlite3_file *real(sqlite3_file *f)
{
    return jz(f)->real;
}

sqlite3_int64 realSize(sqlite3_file *f)
{
    sqlite3_int64 size = 0;
    if (real(f)->pMethods->xFileSize(real(f), &size) != SQLITE_OK)
        return -1;
    return size;
}

// --- I/O methods -----------------------------------------------------------------------------

int xClose(sqlite3_file *f)
{
    return real(f)->pMethods->xClose(real(f));
}

int xRead(sqlite3_file *f, void *buf, int amt, sqlite3_int64 ofst)
{
    const int rc = real(f)->pMethods->xRead(real(f), buf, amt, ofst);
    if (ofst >= kHeaderSize || (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ))
        return rc;
    // Show SQLite its own magic, but only over a header that really exists: a shorter file must
    // still read as short (zero-filled) so SQLite treats it as empty.
    const bool whole = rc == SQLITE_OK && ofst + amt >= kHeaderSize;
    if (whole || realSize(f) >= kHeaderSize) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(kHeaderSize - ofst, amt));
        std::memcpy(buf, kSqliteMagic + ofst, n);
    }
    return rc;
}

int xWrite(sqlite3_file *f, const void *buf, int amt, sqlite3_int64 ofst)
{
    JzFile *p = jz(f);
    if (!p->headerPresent) {
        // SQLite may write other pages before page 1 while it creates a file, so the header
        // goes in with the first write of any kind: a crash must never leave a file without it.
        const sqlite3_int64 size = realSize(f);
        if (size < 0)
            return SQLITE_IOERR_FSTAT;
        if (size < kHeaderSize) {
            const int rc = p->real->pMethods->xWrite(p->real, kUnlocked, kHeaderSize, 0);
            if (rc != SQLITE_OK)
                return rc;
        }
        p->headerPresent = true;
    }
    if (ofst < kHeaderSize) {
        const sqlite3_int64 skip = kHeaderSize - ofst;
        if (amt <= skip)
            return SQLITE_OK;
        buf = static_cast<const char *>(buf) + skip;
        amt -= static_cast<int>(skip);
        ofst = kHeaderSize;
    }
    return p->real->pMethods->xWrite(p->real, buf, amt, ofst);
}

int xTruncate(sqlite3_file *f, sqlite3_int64 size)
{
    if (size < kHeaderSize)
        jz(f)->headerPresent = false;
    return real(f)->pMethods->xTruncate(real(f), size);
}

int xSync(sqlite3_file *f, int flags)
{
    return real(f)->pMethods->xSync(real(f), flags);
}
int xFileSize(sqlite3_file *f, sqlite3_int64 *size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int xLock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int xUnlock(sqlite3_file *f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int xCheckReservedLock(sqlite3_file *f, int *out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int xFileControl(sqlite3_file *f, int op, void *arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int xSectorSize(sqlite3_file *f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int xDeviceCharacteristics(sqlite3_file *f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int xShmMap(sqlite3_file *f, int pg, int pgsz, int extend, void volatile **pp)
{
    return real(f)->pMethods->xShmMap(real(f), pg, pgsz, extend, pp);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file *f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int xShmUnmap(sqlite3_file *f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}

int xFetch(sqlite3_file *f, sqlite3_int64 ofst, int amt, void **pp)
{
    // Memory-mapped pages would show our header to SQLite: page 1 always goes through xRead.
    if (ofst < kHeaderSize) {
        *pp = nullptr;
        return SQLITE_OK;
    }
    return real(f)->pMethods->xFetch(real(f), ofst, amt, pp);
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 ofst, void *p)
{
    return real(f)->pMethods->xUnfetch(real(f), ofst, p);
}

const sqlite3_io_methods kIoMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

// --- VFS methods ---------------------------------------------------------------------------

int vOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    sqlite3_vfs *orig = origVfs(vfs);
    if (!(flags & SQLITE_OPEN_MAIN_DB))
        return orig->xOpen(orig, name, file, flags, outFlags);

    JzFile *p = jz(file);
    std::memset(p, 0, sizeof(*p));
    p->real = reinterpret_cast<sqlite3_file *>(&p[1]);
    int rc = orig->xOpen(orig, name, p->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;

    // An existing file opens only with the unlocked header; an empty one is a new database.
    sqlite3_int64 size = 0;
    rc = p->real->pMethods->xFileSize(p->real, &size);
    if (rc == SQLITE_OK && size > 0) {
        unsigned char header[kHeaderSize] = {};
        const bool unlocked =
            size >= kHeaderSize &&
            p->real->pMethods->xRead(p->real, header, kHeaderSize, 0) == SQLITE_OK &&
            std::memcmp(header, kUnlocked, kHeaderSize) == 0;
        if (!unlocked)
            rc = SQLITE_CANTOPEN;
    }
    if (rc != SQLITE_OK) {
        p->real->pMethods->xClose(p->real);
        return rc;
    }
    p->headerPresent = size >= kHeaderSize;
    file->pMethods = &kIoMethods;
    return SQLITE_OK;
}

int vDelete(sqlite3_vfs *v, const char *n, int syncDir)
{
    return origVfs(v)->xDelete(origVfs(v), n, syncDir);
}
int vAccess(sqlite3_vfs *v, const char *n, int flags, int *out)
{
    return origVfs(v)->xAccess(origVfs(v), n, flags, out);
}

// --- long paths ------------------------------------------------------------------------------
// The default VFS takes names of at most mxPathname (512) bytes, and SQLite needs room for the
// journal's name ("-journal" after the database's) within that: a file in a deeper folder
// (160 Chinese characters) could not be opened. For such a file SQLite is given a short name
// that reaches the same file through a descriptor of its folder, /proc/self/fd/<n>/<file>, so
// files work up to the system's own path limit. The journal's name, derived from the short one,
// lies in the same folder. A folder's descriptor is kept for the life of the process (one per
// folder, however often it is opened): a short name handed out must never come to mean another
// folder while a connection may still use it.

constexpr size_t kJournalSuffix = sizeof("-journal") - 1;

// The kept descriptor of a folder; -1 with errno set when it cannot be opened.
int folderDescriptor(const std::string &folder)
{
    static std::mutex mutex;
    static std::map<std::pair<dev_t, ino_t>, int> kept;
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return -1;
    }
    const std::lock_guard lock(mutex);
    const auto [entry, added] = kept.try_emplace({st.st_dev, st.st_ino}, fd);
    if (!added)
        ::close(fd);
    return entry->second;
}

int vFullPathname(sqlite3_vfs *v, const char *n, int size, char *out)
{
    sqlite3_vfs *orig = origVfs(v);
    std::vector<char> full(PATH_MAX);
    const int rc = orig->xFullPathname(orig, n, int(full.size()), full.data());
    if (rc != SQLITE_OK && rc != SQLITE_OK_SYMLINK)
        return rc;
    std::string name = full.data();
    if (name.size() + kJournalSuffix > size_t(v->mxPathname)) {
        const size_t slash = name.rfind('/');
        const int folder = folderDescriptor(name.substr(0, std::max<size_t>(slash, 1)));
        if (folder < 0)
            return SQLITE_CANTOPEN;
        name = "/proc/self/fd/" + std::to_string(folder) + name.substr(slash);
    }
    if (name.size() + kJournalSuffix > size_t(v->mxPathname) || name.size() >= size_t(size))
        return SQLITE_CANTOPEN;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return rc;
}
void *vDlOpen(sqlite3_vfs *v, const char *path)
{
    return origVfs(v)->xDlOpen(origVfs(v), path);
}
void vDlError(sqlite3_vfs *v, int n, char *msg)
{
    origVfs(v)->xDlError(origVfs(v), n, msg);
}
void (*vDlSym(sqlite3_vfs *v, void *h, const char *sym))(void)
{
    return origVfs(v)->xDlSym(origVfs(v), h, sym);
}
void vDlClose(sqlite3_vfs *v, void *h)
{
    origVfs(v)->xDlClose(origVfs(v), h);
}
int vRandomness(sqlite3_vfs *v, int n, char *out)
{
    return origVfs(v)->xRandomness(origVfs(v), n, out);
}
int vSleep(sqlite3_vfs *v, int us)
{
    return origVfs(v)->xSleep(origVfs(v), us);
}
int vCurrentTime(sqlite3_vfs *v, double *t)
{
    return origVfs(v)->xCurrentTime(origVfs(v), t);
}
int vGetLastError(sqlite3_vfs *v, int n, char *out)
{
    return origVfs(v)->xGetLastError(origVfs(v), n, out);
}
int vCurrentTimeInt64(sqlite3_vfs *v, sqlite3_int64 *t)
{
    return origVfs(v)->xCurrentTimeInt64(origVfs(v), t);
}

} // namespace

QByteArray unlockedHeader()
{
    return QByteArray(reinterpret_cast<const char *>(kUnlocked), kHeaderSize);
}

QByteArray lockedHeader()
{
    QByteArray header = unlockedHeader();
    header[kLockOffset] = '\0';
    return header;
}

void registerVfs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs *orig = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs vfs = {};
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(JzFile)) + orig->szOsFile;
        vfs.mxPathname = orig->mxPathname;
        vfs.zName = kVfsName;
        vfs.pAppData = orig;
        vfs.xOpen = vOpen;
        vfs.xDelete = vDelete;
        vfs.xAccess = vAccess;
        vfs.xFullPathname = vFullPathname;
        vfs.xDlOpen = vDlOpen;
        vfs.xDlError = vDlError;
        vfs.xDlSym = vDlSym;
        vfs.xDlClose = vDlClose;
        vfs.xRandomness = vRandomness;
        vfs.xSleep = vSleep;
        vfs.xCurrentTime = vCurrentTime;
        vfs.xGetLastError = vGetLastError;
        vfs.xCurrentTimeInt64 = vCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
}

} // namespace jzdb
