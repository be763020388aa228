#pragma once

#include "DaySums.h"

#include <QString>

// The record sources of the analysis window. Every value goes in through the Sql helpers.
namespace AnalysisSql {

// The entries of a range (DaySums::Range: both days included, only its type and only its
// category when set, only notes that contain its text when given), in date order and, within
// a day, in the order they were added. The empty type or category also takes Null: both are
// listed as the empty text.
QString entries(const DaySums::Range &range);

} // namespace AnalysisSql
