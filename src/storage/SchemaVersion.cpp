#include "SchemaVersion.h"

#include "Connection.h"
#include "DaySums.h"
#include "Schema.h"
#include "StorageError.h"

#include <QString>

using namespace Qt::StringLiterals;

namespace SchemaVersion {

namespace {

using Step = void (*)(Connection &, const std::function<void()> &);

// Creates the day-sum objects and then fills them from rows already in the file, which may be many
// in an upgraded file; progress is passed through to that fill.
void addDaySums(Connection &db, const std::function<void()> &progress)
{
    db.executeScript(DaySums::createScript());
    DaySums::fill(db, progress);
}

// Monthly budgets per category and recurring entries. Both tables count their rows like the
// six do. A category's budget goes with the category: when its last row in 内容分类 is removed
// or renamed, whatever removes it.
void addBudgetsAndRecurring(Connection &db, const std::function<void()> &)
{
    db.executeScript(uR"(
CREATE TABLE 预算表 (内容分类 TEXT PRIMARY KEY, 月预算 CURRENCY);
CREATE TABLE 定期表 (内容分类 TEXT, 收支金额 CURRENCY, 备注 TEXT, 每月日 INTEGER,
                     起始日期 DATE, 已记到 DATE);
)"_s);
    // Counters are added only where the file already keeps jz_rowcount, so a file without one
    // stays without one.
    if (db.hasRowCounter())
        db.executeScript(Schema::countRows({u"预算表"_s, u"定期表"_s}));
    // NOT EXISTS keeps the budget while another row still has the old name. With two 内容分类 rows
    // named 餐饮, deleting one keeps the budget and deleting the second drops it.
    const QString dropBudget = u"DELETE FROM 预算表 WHERE 内容分类 = old.内容分类 AND NOT EXISTS "
                               u"(SELECT 1 FROM 内容分类 WHERE 内容分类 = old.内容分类);\n"_s;
    db.executeScript(
        u"CREATE TRIGGER jz_budget_category_removed AFTER DELETE ON 内容分类 BEGIN\n"_s +
        dropBudget +
        u"END;\n"
        u"CREATE TRIGGER jz_budget_category_renamed AFTER UPDATE OF 内容分类 ON "
        u"内容分类 BEGIN\n"_s +
        dropBudget + u"END;\n"_s);
}

// Step i + 1 brings a file of version i to version i + 1.
const Step kSteps[kNewest] = {addDaySums, addBudgetsAndRecurring};

} // namespace

QList<Table> tablesOf(int version)
{
    const QStringList entry{u"收支日期"_s, u"内容分类"_s, u"收支金额"_s, u"备注"_s, u"收支类别"_s};
    QList<Table> tables = {
        {u"收支表"_s, entry},
        {u"临时表"_s, entry},
        {u"借贷表"_s,
         {u"借贷日期"_s, u"借贷姓名"_s, u"借贷金额"_s, u"已还金额"_s, u"剩余金额"_s, u"借贷类别"_s,
          u"清算情况"_s}},
        {u"内容分类"_s, {u"内容分类"_s, u"收支类别"_s}},
        {u"收支类别"_s, {u"收支类别"_s}},
        {u"设置表"_s, {u"路径"_s, u"密码"_s}},
    };
    // Each version adds to the list of the one before, mirroring kSteps. Version 2 gives the six
    // tables, jz_daysum, 预算表 and 定期表.
    if (version >= 1)
        tables.append({u"jz_daysum"_s,
                       {u"日期"_s, u"收支类别"_s, u"内容分类"_s, u"笔数"_s, u"金额"_s, u"首行"_s}});
    if (version >= 2) {
        tables.append({u"预算表"_s, {u"内容分类"_s, u"月预算"_s}});
        tables.append(
            {u"定期表"_s,
             {u"内容分类"_s, u"收支金额"_s, u"备注"_s, u"每月日"_s, u"起始日期"_s, u"已记到"_s}});
    }
    return tables;
}

QString newerFileMessage()
{
    return u"数据库文件来自更新版本的程序，请升级本程序。"_s;
}

int of(Connection &db)
{
    Statement version = db.prepare(u"PRAGMA user_version"_s);
    version.step();
    return int(version.int64(0));
}

void upgrade(Connection &db, const std::function<void()> &progress)
{
    const int version = of(db);
    // Checked before any transaction opens, so a newer file is refused untouched.
    if (version > kNewest)
        throw StorageError(newerFileMessage());
    if (version == kNewest)
        return;
    // An empty callback becomes a no-op so that steps can call it without checking.
    const std::function<void()> tick = progress ? progress : [] {};
    Connection::Transaction transaction(db);
    // Read again under the transaction, so steps never run from a version read before the lock was
    // held.
    if (of(db) != version) // another program upgraded it in between
        return;
    // From version 0 this runs kSteps[0] and then kSteps[1]; from version 1 it runs only
    // kSteps[1].
    for (int step = version; step < kNewest; ++step)
        kSteps[step](db, tick);
    // Written last, inside the same transaction, so the number changes only together with the
    // steps.
    db.executeScript(u"PRAGMA user_version = %1"_s.arg(kNewest));
    transaction.commit();
}

} // namespace SchemaVersion
