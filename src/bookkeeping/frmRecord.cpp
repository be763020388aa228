#include "frmRecord.h"

#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "FieldCodec.h"
#include "Guarded.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "RecordsetWalk.h"
#include "StagedEntries.h"
#include "TabKeys.h"
#include "WorkProgress.h"
#include "claim.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "AmountBox.h"

using namespace Qt::StringLiterals;

namespace {

const QString kLoansByDate = u"Select * from 借贷表 ORDER BY 借贷日期"_s;
constexpr size_t kDuplicatesListed = 5;

// Asks whether staged rows that 收支表 already holds are to be stored all the same, naming the
// first few of them.
QString duplicatesQuestion(const std::vector<Entry> &duplicates)
{
    QStringList lines;
    for (size_t i = 0; i < duplicates.size() && i < kDuplicatesListed; ++i) {
        const Entry &entry = duplicates[i];
        lines << QStringList{FieldCodec::display(entry.date), entry.category.toString(),
                             FieldCodec::display(entry.amount), entry.note.toString()}
                     .join(u' ')
                     .trimmed();
    }
    if (duplicates.size() > kDuplicatesListed)
        lines << u"等"_s;
    return u"有 %1 条记录与收支表中已有的记录相同（日期、分项、金额相同），按重复记录处理，"
           u"没有存入：\r%2。\r要仍然存入吗？"_s.arg(QString::number(duplicates.size()),
                                                     lines.join(u'\r'));
}

} // namespace

frmRecord::frmRecord(Host &host, QWidget *parent)
    : ChildWindow(parent), host_(host), SSTab1(new QTabWidget)
{
    setObjectName(u"frmRecord"_s);
    setWindowTitle(u"我要记账"_s);
    SSTab1->setObjectName(u"SSTab1"_s);
    SSTab1->addTab(buildEntryTab(), u"收支记账"_s);
    SSTab1->addTab(buildLoanTab(), u"借贷记账与查询"_s);
    connectImportButtons();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    switchTabsByKeys(this, SSTab1);
    resize(900, 600);
}

QString frmRecord::mainDb() const
{
    return ProgramFiles::mainDb(host_);
}

void frmRecord::Form_Load()
{
    unloading_ = false;
    const QString db = mainDb();
    const bool opened = guardedOrEnd(host_, [&] {
        claim::withUnlocked(db, [&] {
            const std::tuple<DataControl *, QString, QString> controls[] = {
                {&Adodc1, ConnectionText::formA(db), u"收支表"_s},
                {&Adodc2, ConnectionText::formA(db), QString()},
                {&Adodc3, ConnectionText::formB(db), u"临时表"_s},
                {&Adodc4, ConnectionText::formA(db), u"内容分类"_s},
                {&Adodc6, ConnectionText::formA(db), kLoansByDate},
            };
            for (const auto &[control, connection, source] : controls) {
                control->setConnectionString(connection);
                if (source.isEmpty())
                    continue;
                control->setRecordSource(source);
                control->refresh();
            }
        });
    });
    if (!opened)
        return;
    Adodc5.setConnectionString(ConnectionText::formA(ProgramFiles::stagingDb(host_)));

    const QDate today = host_.now().date();
    DTPicker1->setValue(today);
    DTPicker2->setValue(today);
    DTPicker3->setValue(QDate(today.year(), today.month(), 1));
    DTPicker4->setValue(today);
    DTPicker5->setValue(today);
    for (QLineEdit *text : {Text1, static_cast<QLineEdit *>(Text2), static_cast<QLineEdit *>(Text3),
                            Text4, Text5, Text6, Text7, Text8, static_cast<QLineEdit *>(Text9)})
        text->clear();
    Text2->setReadOnly(true);
    DTPicker5->setEnabled(false);
    Text9->setReadOnly(true);
    Combo1->clear();
    Combo2->clear();
    Combo3->clear();
    Label1->clear();

    // From here each step reports its own failure and the load goes on with the next.
    guarded(host_, [&] { addColumnToList(Combo3, Adodc4.recordset(), u"内容分类"_s); });
    Combo3->setCurrentIndex(-1);
    Combo3->clearEditText();
    guarded(host_, [&] {
        const Recordset &loans = Adodc6.recordset();
        for (int field = 0; field < loans.fieldCount(); ++field) {
            const QString name = loans.fieldName(field);
            if (name != u"清算情况"_s && name != u"借贷日期"_s)
                Combo1->addItem(name);
        }
    });
    Combo1->setCurrentIndex(-1);
    DataGrid2->bind(Adodc6.sharedRecordset());
    // Rows an earlier close kept (no valid date or amount) show at once, to be corrected or
    // deleted in the grid.
    guarded(host_, [&] {
        if (Adodc3.recordset().recordCount() > 0)
            showStagedRows();
    });
    Combo3->setFocus();
}

void frmRecord::Form_Unload()
{
    unloading_ = true;
    if (!Adodc3.isOpen() || Adodc3.recordset().recordCount() == 0)
        return;
    StagedEntries::TransferOutcome outcome;
    guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] { Adodc3.refresh(); });
        Connection &db = *Adodc3.connection();
        // Rows taken for duplicates are never dropped without a word: the user decides before
        // the one transaction that moves every row runs.
        const std::vector<Entry> duplicates = [&] {
            WorkProgress progress(host_, this, u"正在检查重复记录……"_s);
            return StagedEntries::alreadyStored(db, std::ref(progress));
        }();
        const bool storeDuplicates =
            !duplicates.empty() && host_.ask(duplicatesQuestion(duplicates), QString(),
                                             Host::Buttons::YesNoDefaultNo) == Host::Answer::Yes;
        WorkProgress progress(host_, this, u"正在把记账记录存入收支表……"_s);
        outcome = StagedEntries::transfer(db,
                                          storeDuplicates ? StagedEntries::Duplicates::Store
                                                          : StagedEntries::Duplicates::Skip,
                                          std::ref(progress));
    });
    if (outcome.moved > 0)
        emit storedDataChanged();
    reportKeptStagedRows(outcome.kept);
}

void frmRecord::reportKeptStagedRows(int kept)
{
    if (kept > 0)
        host_.tell(u"有 %1 条暂存的记录缺少有效的日期或金额，没有存入收支表，仍留在临时表中。"
                   u"\r请在“收支记账”页的表格中改正后再关闭本窗口。"_s.arg(kept));
}

// An amount that does not convert (a lone ".", beyond the range): said, and the box gets the
// focus back; nothing is written.
void frmRecord::refuseAmount(QWidget *box)
{
    host_.tell(u"请输入正确的金额！"_s);
    box->setFocus();
}

// The amount in an entry box, ready to store; none once the box has been refused (no amount, or
// one at or beyond the limit no table may hold).
std::optional<Money> frmRecord::amountToStore(QLineEdit *box)
{
    const auto amount = ::amountToStore(box->text());
    if (const auto *refusal = std::get_if<QString>(&amount)) {
        host_.tell(*refusal);
        box->setFocus();
        return std::nullopt;
    }
    return std::get<Money>(amount);
}

void frmRecord::Image1_Click()
{
    if (!host_.restartCalculator())
        host_.tell(u"未找到计算器程序！"_s);
}

bool frmRecord::eventFilter(QObject *watched, QEvent *event)
{
    // Combo3 loses the focus to another control of this window (not to its own list, a menu or
    // another window), as the category check expects.
    if (watched == Combo3 && event->type() == QEvent::FocusOut && !unloading_) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *next = QApplication::focusWidget();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && next &&
            isAncestorOf(next) && !Combo3->isAncestorOf(next))
            Combo3_LostFocus();
    }
    return ChildWindow::eventFilter(watched, event);
}
