#pragma once

#include "Money.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class Connection;

// Monthly budgets per category, kept in 预算表 (内容分类, 月预算). A category without a row has
// no budget; a category's budget goes when the category does (see SchemaVersion).
namespace Budgets {

struct Budget
{
    QString category;
    Money monthly;
};

// Every budget, in the order of the categories in 内容分类.
std::vector<Budget> all(Connection &db);

// The expense categories (types ending in 支出), each once in the order of 内容分类, with its
// budget where it has one.
struct CategoryBudget
{
    QString category;
    std::optional<Money> monthly;
};
std::vector<CategoryBudget> ofExpenseCategories(Connection &db);

std::optional<Money> of(Connection &db, const QString &category);
// Sets a category's budget, or removes it when `monthly` is none.
void set(Connection &db, const QString &category, std::optional<Money> monthly);

// The expense of a category in the month of `day`: the stored entries (from the daily sums) and
// the ones still staged in 临时表.
Money spentInMonth(Connection &db, const QString &category, const QDate &day);

// The line shown after an expense dated `day` is saved: "餐饮本月已支出 X 元，预算 Y 元", or,
// past the budget, "餐饮本月已支出 X 元，超出预算 Z 元". An entry of another month than today's
// names its month ("餐饮2026年2月已支出 …").
QString spentLine(const QString &category, const QDate &day, const QDate &today, Money spent,
                  Money budget);
inline bool isOver(Money spent, Money budget)
{
    return spent > budget;
}

} // namespace Budgets
