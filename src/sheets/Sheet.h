#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// One cell of a spreadsheet as the file holds it.
struct SheetCell
{
    enum class Kind {
        Empty,
        Text,
        Number,
        Boolean,
        Date,      // a number shown with a date format
        Error,     // an error value such as #DIV/0!
        Uncomputed // a formula saved without its result
    };

    Kind kind = Kind::Empty;
    // Text: the text; Error: the error value; Uncomputed: the formula.
    QString text;
    // Number; Boolean 0 or 1; Date: the serial number workbooks store (see serialOf).
    double number = 0;
    // The cell's column in its row, from 0 (set when the cell is put into a row).
    int column = 0;

    static SheetCell ofText(const QString &text);
    static SheetCell ofNumber(double number);
    static SheetCell ofDate(double serial);

    // Empty, or text of blanks only.
    bool isBlank() const;
    // The day of a Date cell as spreadsheet programs show it, 1900-01-01 (serial 1) to 9999-12-31
    // (serial 2958465). Invalid for other kinds and for serials that are no such day: 0, negative,
    // 60 (the 1900-02-29 that never was) or beyond 9999.
    QDate date() const;
    QDateTime dateTime() const;
    // How the cell reads as text: numbers in their shortest form, dates yyyy/M/d (a Date cell
    // that is no day reads as its number).
    QString toText() const;
};

// A row of cells with its row number in the file (1-based: the sheet row, or the line a CSV
// record starts on). Only the cells that hold something are kept, so a row is as small as what
// it holds however far to the right its last cell stands.
struct SheetRow
{
    int number = 0;
    // The cells that hold something, in column order; the columns between them are empty.
    std::vector<SheetCell> cells;
    // One past the last column the file gives this row: its last cell that holds something
    // (.xlsx), or its number of fields (CSV).
    int width = 0;

    // The cell in that column: an empty one where the row has none.
    const SheetCell &cell(int column) const;
    // Puts a cell that holds something into the column (replacing one there) and widens the row.
    void put(int column, SheetCell cell);
    bool isBlank() const;
};

struct Sheet
{
    std::vector<SheetRow> rows; // in file order; rows the file leaves out are not listed
    // Merged ranges ("A1:C1") with the first and last row each spans.
    struct Merge
    {
        QString range;
        int firstRow;
        int lastRow;
    };
    std::vector<Merge> merges;
};

// What one sheet may hold before a reader stops with "表格太大，无法载入：…": without such a
// bound a crafted or broken file of a few megabytes would take all the memory there is.
struct SheetLimits
{
    qint64 cells = qint64(16) << 20; // cells and shared texts: 2^20 rows of 16 columns in use
    qint64 bytes = qint64(1) << 30;  // uncompressed XML of a workbook, or the text of a CSV file
};

// "表格太大，无法载入：<what>": thrown as StorageError.
[[noreturn]] void refuseTooLarge(const QString &what);
// A size for such messages: "512 字节", from one megabyte on "3 MB".
QString sizeText(qint64 bytes);

// "C" (0-based column 2) for a column index.
QString columnLetters(int column);

// The serial number workbooks store for a day and time, counted as spreadsheet programs count
// (1 = 1900-01-01; they hold a 1900-02-29 as 60, so from 1900-03-01 on serials are days since
// 1899-12-30), the time of day as the fraction.
double serialOf(const QDate &day, const QTime &time = QTime(0, 0));
