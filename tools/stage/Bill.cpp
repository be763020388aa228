/*
 * Recognises a payment-app bill inside a sheet and turns its rows into staging rows. find scans
 * down for a header row and matches it against each Layout by column name. stage then walks the
 * rows below that header until a dashed closing line, and for each row decides to stage it or
 * count it under a LeftOut reason. Each staged row gets its category from CategoryMap and its note
 * from note. heading, sums and leftOutLines format the resulting Staged totals for the report.
 */
#include "Bill.h"

#include "SheetValues.h"
#include "StorageError.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Bill {

namespace {

constexpr int kNoteLimit = 255;

QString cellText(const SheetRow &row, int column)
{
    // A negative column means the layout has no such column, so optional columns read as empty
    // text. An empty status is then never a non-payment, and an empty transaction class matches no
    // map line.
    return column < 0 ? QString() : row.cell(column).toText().trimmed();
}

// A line of dashes below the rows starts the apps' closing summary.
bool isClosingLine(const SheetRow &row)
{
    return row.cell(0).toText().trimmed().startsWith(u"---"_s);
}

} // namespace

const std::vector<Layout> &Layout::all()
{
    // The old Alipay layout has an empty transactionClass. locate never matches an empty header
    // cell, so that column always comes back as -1.
    static const std::vector<Layout> layouts = {
        {u"微信支付账单"_s, u"交易时间"_s, u"收/支"_s, u"金额(元)"_s, u"当前状态"_s, u"交易对方"_s,
         u"商品"_s, u"交易类型"_s},
        {u"支付宝账单"_s, u"交易时间"_s, u"收/支"_s, u"金额"_s, u"交易状态"_s, u"交易对方"_s,
         u"商品说明"_s, u"交易分类"_s},
        {u"支付宝账单（旧版）"_s, u"交易创建时间"_s, u"收/支"_s, u"金额(元)"_s, u"交易状态"_s,
         u"交易对方"_s, u"商品名称"_s, QString()},
    };
    return layouts;
}

std::optional<Found> find(const Sheet &sheet)
{
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        // Every layout has a 收/支 column: a cheap test before looking for the others.
        if (std::none_of(row.cells.begin(), row.cells.end(), [](const SheetCell &cell) {
                // This compares the raw trimmed text. locate also normalises full-width brackets,
                // but 收/支 has none.
                return QStringView(cell.text).trimmed() == u"收/支";
            }))
            continue;
        // Layouts are tried in vector order and the first whose three required columns are all
        // present wins. A row that lacks one of them for every layout does not end the search,
        // which goes on to later rows.
        for (const Layout &layout : Layout::all()) {
            const std::vector<int> at = SheetValues::locate(
                row, {layout.time, layout.direction, layout.amount, layout.status,
                      layout.counterparty, layout.item, layout.transactionClass});
            if (at[0] < 0 || at[1] < 0 || at[2] < 0)
                continue;
            // The indices of at follow the order of the names passed to locate above: time,
            // direction, amount, status, counterparty, item, transactionClass.
            return Found{&layout, r, at[0], at[1], at[2], at[3], at[4], at[5], at[6]};
        }
    }
    return std::nullopt;
}

QString describe(LeftOut reason)
{
    switch (reason) {
    case LeftOut::NotIncomeOrExpense:
        return u"收/支不是收入或支出（转账、“/”、不计收支）"_s;
    case LeftOut::NotCompleted:
        return u"交易没有成功或已全额退款"_s;
    case LeftOut::ZeroAmount:
        return u"金额为 0"_s;
    }
    // This is reached only for a value outside the three enumerators.
    return QString();
}

bool isNonPayment(const QString &status)
{
    static const QStringList kWords = {u"交易关闭"_s, u"已关闭"_s, u"全额退款"_s, u"退款成功"_s,
                                       u"失败"_s,     u"已撤销"_s, u"已取消"_s,   u"等待付款"_s,
                                       u"未付款"_s,   u"未支付"_s};
    for (const QString &word : kWords)
        if (status.contains(word))
            return true;
    return false;
}

QString heading(const Found &bill, const Staged &staged)
{
    QString line = u"账单：%1"_s.arg(bill.layout->kind);
    if (staged.first.isValid())
        line += u"，%1 至 %2"_s.arg(staged.first.toString(u"yyyy/M/d"_s),
                                    staged.last.toString(u"yyyy/M/d"_s));
    return line;
}

QString sums(const Staged &staged)
{
    return u"支出 %1 行，合计 %2；收入 %3 行，合计 %4"_s.arg(staged.expenses)
        .arg(staged.expenseSum.toString())
        .arg(staged.incomes)
        .arg(staged.incomeSum.toString());
}

QStringList leftOutLines(const Staged &staged)
{
    QStringList lines;
    int total = 0;
    for (int reason = 0; reason < kLeftOutReasons; ++reason)
        if (const int n = staged.leftOut[reason]) {
            lines << u"  %1：%2 行"_s.arg(describe(LeftOut(reason))).arg(n);
            total += n;
        }
    // The summary line is prepended only after counting, so nothing left out gives an empty list
    // rather than a lone header.
    if (total)
        lines.prepend(u"未载入 %1 行："_s.arg(total));
    return lines;
}

QString note(const QString &counterparty, const QString &item)
{
    QStringList parts;
    for (const QString &part : {counterparty, item})
        if (!part.isEmpty() && part != u"/")
            parts << part;
    QString text = parts.join(u" · "_s);
    // The limit counts UTF-16 units. If the cut leaves a lone high surrogate at the end, that unit
    // is removed too, so the result may be 254 units long.
    if (text.size() > kNoteLimit) {
        text.truncate(kNoteLimit);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

Staged stage(const Sheet &sheet, const Found &bill, const CategoryMap &map)
{
    const Layout &layout = *bill.layout;
    // This is the largest of the three required column indices. With amount at column 5, a row
    // must be at least 6 wide, otherwise the cut-off error is thrown.
    const int needed = std::max({bill.time, bill.direction, bill.amount});
    // A merge reaching the header row or below is refused even if it lies only in the summary
    // below the rows.
    SheetValues::refuseMerges(sheet, sheet.rows[bill.header].number);
    Staged staged;
    // This is an upper bound on the staged rows: every row after the header. It is one more than
    // needed, because the header row itself is counted.
    staged.rows.reserve(sheet.rows.size() - bill.header);
    for (size_t r = bill.header + 1; r < sheet.rows.size(); ++r) {
        const SheetRow &row = sheet.rows[r];
        if (row.isBlank())
            continue;
        if (isClosingLine(row))
            break;
        if (row.width <= needed)
            throw StorageError(
                u"第 %1 行不完整：只有 %2 列，没有“%3”等列（文件可能被截断）"_s.arg(row.number)
                    .arg(row.width)
                    .arg(layout.amount));
        const QVariant day = SheetValues::dateValue(row, bill.time, layout.time);
        if (!day.isValid())
            SheetValues::refuse(row, bill.time, layout.time, u"不能为空"_s);
        const QDate date = day.toDate();
        // The period is widened before any row is left out, so the dates of transfers, failed and
        // zero rows still count toward first and last.
        if (!staged.first.isValid() || date < staged.first)
            staged.first = date;
        if (!staged.last.isValid() || date > staged.last)
            staged.last = date;

        const QString direction = cellText(row, bill.direction);
        // Checks run in the order direction, status, amount, so a row is counted under one reason
        // only. A row left out here never has its amount parsed, so a bad amount in a transfer row
        // does not stop loading.
        if (direction != u"支出" && direction != u"收入") {
            ++staged.leftOut[int(LeftOut::NotIncomeOrExpense)];
            continue;
        }
        if (isNonPayment(cellText(row, bill.status))) {
            ++staged.leftOut[int(LeftOut::NotCompleted)];
            continue;
        }
        const QVariant value = SheetValues::moneyValue(row, bill.amount, layout.amount);
        if (!value.isValid())
            SheetValues::refuse(row, bill.amount, layout.amount, u"不能为空"_s);
        Money amount = value.value<Money>();
        // The sign is dropped: direction alone decides expense versus income, so -12.50 marked 支出
        // stages as 12.50.
        if (amount < Money())
            amount = -amount;
        if (amount == Money()) {
            ++staged.leftOut[int(LeftOut::ZeroAmount)];
            continue;
        }

        const bool expense = direction == u"支出";
        const QString counterparty = cellText(row, bill.counterparty);
        const QString item = cellText(row, bill.item);
        const QString category = map.categoryFor(
            expense ? CategoryMap::Direction::Expense : CategoryMap::Direction::Income,
            cellText(row, bill.transactionClass), counterparty, item);
        const QString remark = note(counterparty, item);
        staged.rows.push_back({date, category, QVariant::fromValue(amount),
                               remark.isEmpty() ? QVariant() : QVariant(remark)});
        if (expense) {
            ++staged.expenses;
            staged.expenseSum += amount;
        } else {
            ++staged.incomes;
            staged.incomeSum += amount;
        }
    }
    return staged;
}

} // namespace Bill
