#pragma once

#include <QString>
#include <QVariant>

#include <memory>

class QTemporaryFile;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A one-sheet .xlsx workbook, written cell by cell in row order and then saved in one piece.
// Dates are real date cells (shown yyyy/m/d), money and other numbers are numbers, booleans are
// booleans, Null and empty text leave the cell empty, everything else is text. Rows stream to
// a scratch file as they are written, so a workbook of a million rows needs little memory.
class Workbook
{
public:
    static constexpr int kMaxRows = 1048576; // rows of an .xlsx sheet
    static constexpr int kMaxColumns = 16384;

    Workbook(); // throws StorageError when no scratch file can be made
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Cell (row, column), both from 0. Rows must come in order (a row already passed is
    // ignored); a value the format cannot hold throws StorageError naming the cell.
    void write(int row, int column, const QVariant &value);

    // Writes the finished workbook to `path`, replacing a file of that name: complete or not at
    // all (it is written beside it under a temporary name, flushed to disk, then renamed). A
    // failure throws StorageError naming the file and the reason. Only once per workbook.
    void saveAs(const QString &path);

    // "A1" for (0, 0).
    static QString cellName(int row, int column);

private:
    std::unique_ptr<QTemporaryFile> scratch_;
    lxw_workbook *book_ = nullptr;
    lxw_worksheet *sheet_ = nullptr;
    lxw_format *dateFormat_ = nullptr;
};
