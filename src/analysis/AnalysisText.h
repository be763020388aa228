#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <optional>

// The texts and numbers the analysis window shows, one function per rule, so lists, captions,
// charts and the printed report never disagree.
namespace AnalysisText {

// Whether a type counts as income or expense: by its last two characters.
bool isIncome(const QString &type);
bool isExpense(const QString &type);

// A part's share of a total in percent, rounded to two decimals: "75.00%". A total of 0 gives
// "0.00%" for every part.
QString share(Money part, Money total);
// Pie slice label: the type, a blank and its share of the expense total.
QString pieLabel(const QString &type, Money sum, Money expenseTotal);
// Bar label: the type, a carriage return, then the sum after a blank (or its minus sign).
QString barLabel(const QString &type, Money sum);

// A date as the program writes it (yyyy/M/d).
QString shortDate(const QDate &date);
// A date written so (yyyy/M/d) or as the table stores it (yyyy-MM-dd, a time of day after a
// blank left out); an invalid text gives no date.
QDate dateFromText(const QString &text);

// A line chart value: the double rounded to 15 significant digits, as its decimal text reads.
double chartValue(double sum);

} // namespace AnalysisText
