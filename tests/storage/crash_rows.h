#pragma once

// The rows the crash tests write, derived from their number alone, so the test program knows
// exactly what a complete write holds without reading it back from the child.

#include "Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace CrashRows {

// Remark prefix of every row the child writes inside the transaction it is killed in.
inline const QString kUncommittedMark = QStringLiteral("未提交");
// Remark prefix of the rows written into a new file.
inline const QString kCreatedMark = QStringLiteral("新建");

inline const QStringList &categories()
{
    static const QStringList names{
        QStringLiteral("工资"), QStringLiteral("奖金"),     QStringLiteral("餐饮"),
        QStringLiteral("交通"), QStringLiteral("住房"),     QStringLiteral("水电燃气"),
        QStringLiteral("通讯"), QStringLiteral("医疗"),     QStringLiteral("教育"),
        QStringLiteral("娱乐"), QStringLiteral("人情往来"), QStringLiteral("其他支出")};
    return names;
}

// Row i: a date spread over ten years (so index pages all over the file change), a category,
// an amount with cents and a remark.
struct Row
{
    QDate date;
    QString category;
    Money amount;
    QString remark;
    QString type;
};

inline Row row(qint64 i, const QString &remarkPrefix)
{
    const quint64 mix = quint64(i) * 2654435761u;
    Row r;
    r.date = QDate(2015, 1, 1).addDays(qint64(mix % 3652));
    r.category = categories()[int((mix >> 7) % quint64(categories().size()))];
    r.amount = Money::fromUnits(qint64((mix >> 3) % 500000) * 100 + 100);
    r.remark = remarkPrefix + QString::number(i);
    r.type = r.category == QStringLiteral("工资") || r.category == QStringLiteral("奖金")
                 ? QStringLiteral("收入")
                 : QStringLiteral("支出");
    return r;
}

} // namespace CrashRows
