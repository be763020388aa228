// The two import buttons of the bookkeeping window: entries and loans from the staging tables
// of XLSDB.MDB, which jizhang-stage fills from spreadsheets.
#include "frmRecord.h"

#include "Connection.h"
#include "DataGrid.h"
#include "Guarded.h"
#include "LoanSql.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "StagingImport.h"
#include "StorageError.h"
#include "WorkProgress.h"
#include "claim.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The window's caption while an import runs, back to "我要记账" however the import ends.
class ImportCaption
{
public:
    explicit ImportCaption(QWidget *window) : window_(window)
    {
        window_->setWindowTitle(u"数据导入中……"_s);
    }
    ~ImportCaption() { window_->setWindowTitle(u"我要记账"_s); }

private:
    QWidget *window_;
};

} // namespace

void frmRecord::connectImportButtons()
{
    connect(Command2, &QPushButton::clicked, this, &frmRecord::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &frmRecord::Command5_Click);
}

// Opens the staging table through Adodc5: false (and said) when it cannot be read or is empty.
bool frmRecord::openStagingTable(const QString &table)
{
    const QString file = ProgramFiles::stagingDb(host_);
    if (!QFileInfo::exists(file)) {
        host_.tell(u"找不到导入用的数据库文件：%1\r请先用 jizhang-stage 把表格放入%2。"_s.arg(
            QDir::toNativeSeparators(file), table));
        return false;
    }
    try {
        Adodc5.setRecordSource(table);
        Adodc5.refresh();
    } catch (const StorageError &error) {
        host_.tell(u"无法读取导入用的%1：\r%2"_s.arg(table, error.message()));
        return false;
    }
    if (Adodc5.recordset().recordCount() == 0) {
        host_.tell(table + u"无数据！"_s);
        return false;
    }
    return true;
}

int frmRecord::runImport(const QString &table,
                         StagingImport::Outcome (*import)(Connection &, Connection &,
                                                          const StagingImport::Progress &))
{
    if (!openStagingTable(table))
        return 0;
    StagingImport::Outcome outcome;
    const bool ran = guarded(host_, [&] {
        ImportCaption caption(this);
        // A connection on the main database, opened inside the unlock/lock bracket.
        Adodc2.setRecordSource(u"内容分类"_s);
        claim::withUnlocked(mainDb(), [&] { Adodc2.refresh(); });
        WorkProgress progress(host_, this, u"正在导入%1……"_s.arg(table));
        outcome = import(*Adodc5.connection(), *Adodc2.connection(), std::ref(progress));
    });
    // An import that stopped keeps the rows before the stop.
    emit storedDataChanged();
    if (!ran)
        return 0;
    // Rows the main table already held are skipped (importing again adds nothing), and said.
    QString report = outcome.stopped.value_or(u"数据导入完毕！"_s);
    if (outcome.skipped > 0)
        report += u"\r跳过重复记录 %1 条。"_s.arg(outcome.skipped);
    host_.tell(report);
    return outcome.imported;
}

void frmRecord::Command2_Click()
{
    runImport(u"EXCEL收支临时表"_s, &StagingImport::importEntries);
}

void frmRecord::Command5_Click()
{
    // The loans grid shows every loan again, the imported ones among them; when nothing came in,
    // the grid and the totals of a query stay as they were.
    if (runImport(u"EXCEL借贷临时表"_s, &StagingImport::importLoans) == 0)
        return;
    guarded(host_, [&] {
        openLoans(LoanSql::allLoans());
        showLoans(std::nullopt);
    });
}
