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
    // Number; Boolean 0 or 1; Date: days since 1899-12-30, the time of day as the fraction.
    double number = 0;

    static SheetCell ofText(const QString &text);
    static SheetCell ofNumber(double number);
    static SheetCell ofDate(double serial);

    // Empty, or text of blanks only.
    bool isBlank() const;
    // The day of a Date cell (invalid for other kinds).
    QDate date() const;
    QDateTime dateTime() const;
    // How the cell reads as text: numbers in their shortest form, dates yyyy/M/d.
    QString toText() const;
};

// A row of cells with its row number in the file (1-based: the sheet row, or the line a CSV
// record starts on). Cells run from column A (or the first CSV field); missing ones are empty.
struct SheetRow
{
    int number = 0;
    std::vector<SheetCell> cells;

    const SheetCell &cell(int column) const;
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

// "C" (0-based column 2) for a column index.
QString columnLetters(int column);

// The serial number workbooks store for a day and time: days since 1899-12-30, the time of day
// as the fraction.
double serialOf(const QDate &day, const QTime &time = QTime(0, 0));
