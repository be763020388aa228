#pragma once

#include <QDate>

#include <functional>

class PrintTarget;
class Recordset;

// The printed income and expense report: pages of up to 80 entries under a title, the page
// number, the print date and a header row, ruled every ten rows.
namespace PrintedReport {

constexpr int kRowsPerPage = 80;

// Pages for a number of rows: 1 to 80 rows give 1, 81 give 2, …
int pageCount(int rows);

// Prints the rows of a result (the columns of 收支表, in its order) from its first row, on
// `printedOn`; leaves the result after its last row. `rowDone` hears the number of rows printed.
void print(PrintTarget &target, Recordset &result, const QDate &printedOn,
           const std::function<void(int)> &rowDone = {});

} // namespace PrintedReport
