#pragma once

#include "CategoryMap.h"
#include "Money.h"
#include "Sheet.h"
#include "StagingTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// Payment-app bills (WeChat Pay, Alipay in its current and its older layout) staged as
// entries. A bill is recognised by its header row wherever it stands (the apps put title,
// account and summary lines above it and sometimes lines below the rows); its columns are found
// by name, so a column more or less or another order still loads.
namespace Bill {

struct Layout
{
    QString kind; // the bill's name in reports
    // Columns the rows need (their header names, full-width brackets as ASCII).
    QString time, direction, amount;
    // Columns used when present ("" when the layout has none).
    QString status, counterparty, item, transactionClass;

    static const std::vector<Layout> &all();
};

// Where a bill's header stands and its columns (-1 when absent).
struct Found
{
    const Layout *layout = nullptr;
    size_t header = 0; // index into the sheet's rows
    int time = -1, direction = -1, amount = -1;
    int status = -1, counterparty = -1, item = -1, transactionClass = -1;
};

// The first row of the sheet that is the header of a bill layout, if any.
std::optional<Found> find(const Sheet &sheet);

// Why a bill row is not staged, in the order the report lists them.
enum class LeftOut { NotIncomeOrExpense, NotCompleted, ZeroAmount };
inline constexpr int kLeftOutReasons = 3;
QString describe(LeftOut reason);

// Whether a status says the payment did not happen or was fully refunded (交易关闭, 已全额退款,
// 退款成功, 支付失败 …): the one list of such statuses.
bool isNonPayment(const QString &status);

struct Staged
{
    std::vector<StagedRow> rows; // EXCEL收支临时表 rows: date, category, amount, note
    QDate first, last;           // the period of the bill's rows
    int expenses = 0, incomes = 0;
    Money expenseSum, incomeSum;
    std::array<int, kLeftOutReasons> leftOut{};
};

// The staging rows of the bill below its header: date of the transaction time, category from
// the map, the amount without sign, counterparty and item as the note. Throws StorageError
// naming the file row and column for a time or amount that does not convert or a row cut off.
Staged stage(const Sheet &sheet, const Found &bill, const CategoryMap &map);

// Report lines: "账单：<kind>，<first> 至 <last>"; "支出 n 行，合计 x；收入 m 行，合计 y";
// "未载入 N 行：" with one indented line per reason (none when nothing was left out).
QString heading(const Found &bill, const Staged &staged);
QString sums(const Staged &staged);
QStringList leftOutLines(const Staged &staged);

// "counterparty · item" without empty or "/" parts, at most 255 characters.
QString note(const QString &counterparty, const QString &item);

} // namespace Bill
