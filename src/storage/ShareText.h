#pragma once

#include "Money.h"

#include <QString>

// A part's share of a total in percent, rounded to two decimals: "75.00%". A total of 0 gives
// "0.00%" for every part. Every share the program shows is written by this one rule.
QString shareText(Money part, Money total);
