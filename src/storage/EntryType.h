#pragma once

#include <QString>

// Whether an entry's type counts as income or expense: by its last two characters, so that
// "工资收入" is income and "日常支出" expense; a type ending in neither counts in neither total.
namespace EntryType {

inline bool isIncome(const QString &type)
{
    return type.endsWith(QStringLiteral("收入"));
}

inline bool isExpense(const QString &type)
{
    return type.endsWith(QStringLiteral("支出"));
}

// The same rule in SQL: the last two characters of a type column, '收入', '支出' or other.
inline QString kindOf(const QString &column)
{
    return QStringLiteral("substr(%1, -2)").arg(column);
}

} // namespace EntryType
