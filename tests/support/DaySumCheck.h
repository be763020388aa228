#pragma once

#include "Connection.h"
#include "Sql.h"

#include <QStringList>

// The rows in which jz_daysum differs from a plain GROUP BY of 收支表 (each "+" for a group the
// sums lack or hold otherwise, "-" for one they hold beyond it); empty when they agree.
inline QStringList daySumMismatch(Connection &db)
{
    using namespace Qt::StringLiterals;
    const QString grouped =
        u"SELECT 收支日期, 收支类别, 内容分类, count(*), sum(%1), min(rowid) FROM 收支表 "
        u"GROUP BY 收支日期, 收支类别, 内容分类"_s.arg(Sql::units(u"收支金额"_s));
    const QString kept = u"SELECT 日期, 收支类别, 内容分类, 笔数, 金额, 首行 FROM jz_daysum"_s;
    QStringList differences;
    for (const auto &[sign, sql] : {std::pair{u"+"_s, grouped + u" EXCEPT "_s + kept},
                                    std::pair{u"-"_s, kept + u" EXCEPT "_s + grouped}}) {
        Statement rows = db.prepare(sql);
        while (rows.step()) {
            QStringList fields;
            for (int c = 0; c < 6; ++c)
                fields << (rows.isNull(c) ? u"Null"_s : rows.text(c));
            differences << sign + fields.join(u'|');
        }
    }
    return differences;
}
