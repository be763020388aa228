/*
 * Builds a one-sheet .xlsx file with libxlsxwriter and saves it so that the destination name is
 * replaced in a single step. The constructor claims a scratch file name in the temp folder and
 * opens a constant-memory workbook on it. write turns each QVariant into a date, money, boolean,
 * number or string cell. saveAs closes the workbook, which writes the scratch file, and putInPlace
 * then copies that file into a new temporary file beside the destination, flushes it and renames
 * it over the destination. After saveAs, book_ is null and any further write or saveAs throws.
 */
#include "Workbook.h"

#include "FileCheck.h"
#include "FileOps.h"
#include "Money.h"
#include "Sheet.h"
#include "StorageError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void cannotSave(const QString &path, int error)
{
    throw StorageError(u"无法保存文件“%1”：%2"_s.arg(QDir::toNativeSeparators(path),
                                                     StorageError::systemReason(error)));
}

// A new, empty file beside `path` with a name of its own (permissions as for any new file).
int createBeside(const QString &path, QString *temporary)
{
    // Names the file .<name>.<random base-36>.tmp in the target's folder, so the later rename
    // stays within one file system. O_EXCL refuses a name that is already taken and the loop draws
    // a new one; any other failure returns -1 with errno set.
    const QFileInfo target(path);
    for (;;) {
        *temporary = target.dir().filePath(u".%1.%2.tmp"_s.arg(
            target.fileName(), QString::number(QRandomGenerator::global()->generate(), 36)));
        const int fd = ::open(QFile::encodeName(*temporary).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// Copies the file `from` into the new descriptor; false with errno set on failure.
bool copyInto(const QString &from, int fd)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        // QFile does not report through errno, so EIO gives the caller's message a reason.
        errno = EIO;
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0) {
            errno = EIO;
            return false;
        }
        if (got == 0)
            return true;
        // write may take fewer bytes than asked for; the loop writes the rest and retries after
        // EINTR.
        for (qint64 done = 0; done < got;) {
            const ssize_t put = ::write(fd, buffer.constData() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += put;
        }
    }
}

// Puts a copy of the finished scratch file under `path`: a temporary name in the same folder,
// flushed to disk, then renamed over `path`, so the name never holds a half-written file.
void putInPlace(const QString &scratch, const QString &path)
{
    QString temporary;
    const int fd = createBeside(path, &temporary);
    if (fd < 0)
        cannotSave(path, errno);
    const bool written = copyInto(scratch, fd) && ::fsync(fd) == 0;
    // errno is kept before close, which may change it.
    const int error = errno;
    ::close(fd);
    if (!written || ::rename(QFile::encodeName(temporary).constData(),
                             QFile::encodeName(path).constData()) != 0) {
        // A failed copy or flush reports the kept error, and a failed rename reports its own
        // errno. The temporary file is removed either way, so no stray copy is left in the folder.
        const int failure = written ? errno : error;
        ::unlink(QFile::encodeName(temporary).constData());
        cannotSave(path, failure);
    }
    FileOps::syncFolder(QFileInfo(path).absolutePath());
}

bool isNumber(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

// QTemporaryFile replaces XXXXXX to make the name unique, and it removes the file when scratch_ is
// destroyed.
Workbook::Workbook()
    : scratch_(std::make_unique<QTemporaryFile>(
          QDir(QDir::tempPath()).filePath(u"jizhang-XXXXXX.xlsx"_s)))
{
    if (!scratch_->open())
        throw StorageError(u"无法在临时文件夹“%1”中创建文件：%2"_s.arg(
            QDir::toNativeSeparators(QDir::tempPath()), scratch_->errorString()));
    scratch_->close(); // only the name is needed: the workbook is written there when saved
    lxw_workbook_options options = {};
    // In constant-memory mode a row is written out once a later row begins, which is why rows must
    // come in order.
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(scratch_->fileName()).constData(), &options);
    if (book_)
        sheet_ = workbook_add_worksheet(book_, nullptr);
    // A null book_ leaves sheet_ null, so this one check covers both failures.
    if (!sheet_)
        throw StorageError(u"无法创建 Excel 工作簿（内存不足）"_s);
    // A single date format, created once and shared by every date cell.
    dateFormat_ = workbook_add_format(book_);
    format_set_num_format(dateFormat_, "yyyy/m/d");
}

Workbook::~Workbook()
{
    // book_ is null after saveAs, where workbook_close has already freed it.
    if (book_)
        lxw_workbook_free(book_);
}

QString Workbook::cellName(int row, int column)
{
    return columnLetters(column) + QString::number(row + 1);
}

// The checks run in order: a saved book first, then the cell range, then an invalid QVariant,
// which leaves the cell unwritten. The type tests also run in order: QDate and Money before the
// generic numbers, and Bool before isNumber. Any other type is written as its toString text.
void Workbook::write(int row, int column, const QVariant &value)
{
    if (!book_)
        throw StorageError(u"工作簿已保存，不能再写入"_s);
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        throw StorageError(u"单元格 %1 超出 Excel 工作表的范围（最多 %2 行、%3 列）"_s.arg(
            cellName(row, column), QString::number(kMaxRows), QString::number(kMaxColumns)));
    if (!value.isValid())
        return;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    lxw_error rc;
    if (value.userType() == QMetaType::QDate) {
        // The date is written at midnight: serialOf's default time gives a whole-number serial.
        rc = worksheet_write_number(sheet_, r, c, serialOf(value.toDate()), dateFormat_);
    } else if (value.userType() == qMetaTypeId<Money>()) {
        rc = worksheet_write_number(sheet_, r, c, value.value<Money>().toDouble(), nullptr);
    } else if (value.userType() == QMetaType::Bool) {
        rc = worksheet_write_boolean(sheet_, r, c, value.toBool(), nullptr);
    } else if (isNumber(value)) {
        rc = worksheet_write_number(sheet_, r, c, value.toDouble(), nullptr);
    } else {
        const QByteArray text = value.toString().toUtf8();
        rc = worksheet_write_string(sheet_, r, c, text.constData(), nullptr);
    }
    if (rc == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw StorageError(u"单元格 %1 的文字超过 Excel 单元格的上限（%2 个字符）"_s.arg(
            cellName(row, column), QString::number(32767)));
    if (rc != LXW_NO_ERROR)
        throw StorageError(u"单元格 %1 无法写入：%2"_s.arg(cellName(row, column),
                                                           QString::fromUtf8(lxw_strerror(rc))));
}

void Workbook::saveAs(const QString &path)
{
    if (!book_)
        throw StorageError(u"工作簿已保存过一次"_s);
    if (QFileInfo(path).isDir()) // before any work: the name is already taken by a folder
        cannotSave(path, EISDIR);
    // errno is cleared so that a nonzero value after workbook_close points to a system failure
    // while writing the scratch file, which is reported with the temp folder. Otherwise
    // libxlsxwriter's own message is used.
    errno = 0;
    const lxw_error rc = workbook_close(book_); // writes the scratch file and frees the book
    book_ = nullptr;
    if (rc != LXW_NO_ERROR) {
        const int error = errno;
        throw StorageError(u"无法生成文件“%1”：%2"_s.arg(
            QDir::toNativeSeparators(path),
            error ? u"临时文件夹 %1 %2"_s.arg(QDir::toNativeSeparators(QDir::tempPath()),
                                              StorageError::systemReason(error))
                  : QString::fromUtf8(lxw_strerror(rc))));
    }
    putInPlace(scratch_->fileName(), path);
}
