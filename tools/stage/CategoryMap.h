#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The category map of payment-app bills (账单分类.csv in the program folder): lines of
// 匹配,内容分类 tried top to bottom, the first that fits wins. A line fits a bill row when its
// 匹配 equals the row's transaction class (Alipay's 交易分类, WeChat's 交易类型) or is contained
// in the row's counterparty or item (letters in any case), and its category is of the row's
// direction (an income category never takes an expense, nor an expense category an income). No line
// fits: 其他支出 for an expense, 其他收入 for an income.
class CategoryMap
{
public:
    enum class Direction { Expense, Income };

    struct Line
    {
        int fileRow; // the line of the map file, for messages
        QString match;
        QString category;
    };

    static inline const QString kExpenseFallback = QStringLiteral("其他支出");
    static inline const QString kIncomeFallback = QStringLiteral("其他收入");

    // The map file: UTF-8 (or GB18030) CSV whose header names the columns 匹配 and 内容分类.
    // Blank lines are skipped. Throws StorageError naming the file and line for a missing
    // column or an empty 匹配 or 内容分类. A missing file gives an empty map.
    static std::vector<Line> readFile(const QString &path);

    // The map of the program folder (账单分类.csv), its categories checked against those of
    // QMDB.MDB there, read as the program reads its settings: unlock, a read-only recordset,
    // close, lock. A missing or empty map file adds a note that everything goes to the
    // fallbacks.
    static CategoryMap ofProgramFolder(const QString &folder, QStringList &notes);

    // `types` gives each known category its type (收支类别 of 内容分类). Every category of the
    // lines and both fallbacks must be known: otherwise StorageError names each unknown one
    // with its line of the map file.
    CategoryMap(const std::vector<Line> &lines, const QHash<QString, QString> &types,
                const QString &mapFile);

    QString categoryFor(Direction direction, const QString &transactionClass,
                        const QString &counterparty, const QString &item) const;

private:
    bool fits(int line, Direction direction) const;
    void matchIn(const QString &text, Direction direction, int &best) const;

    std::vector<Line> lines_;
    std::vector<QString> folded_;  // per line: 匹配 case-folded
    std::vector<int> directionOf_; // per line: -1 any, 0 expense, 1 income
    QMultiHash<QString, int> byMatch_;
    QMultiHash<char16_t, int> byFirstChar_;
};
