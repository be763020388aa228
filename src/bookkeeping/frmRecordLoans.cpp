// The loans tab of the bookkeeping window: loans and repayments (Frame1), the loan query with
// its totals and export (Frame2), the loans grid.
#include "frmRecord.h"

#include "AmountBox.h"
#include "CellEdit.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "EnterPresses.h"
#include "ExportRows.h"
#include "Guarded.h"
#include "LoanRows.h"
#include "LoanSql.h"
#include "Money.h"
#include "Named.h"
#include "Recordset.h"
#include "RecordsetWalk.h"
#include "TabOrder.h"
#include "TextLimit.h"
#include "claim.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

using LoanSql::kBorrowed;
using LoanSql::kLent;

// Command5 is created here but connected by connectImportButtons. Option1 starts checked, so a new
// loan is kLent unless Option2 is chosen, because Command3_Click reads only Option1.
QWidget *frmRecord::buildLoanTab()
{
    Frame1 = named(new QGroupBox(u"借贷录入"_s), u"Frame1"_s);
    Option1 = named(new QRadioButton(u"借出"_s), u"Option1"_s);
    Option2 = named(new QRadioButton(u"借入"_s), u"Option2"_s);
    Check1 = named(new QCheckBox(u"还款"_s), u"Check1"_s);
    DTPicker2 = named(new DatePicker(host_), u"DTPicker2"_s);
    Text4 = named(new QLineEdit, u"Text4"_s);
    Text3 = named(new AmountBox, u"Text3"_s);
    DTPicker5 = named(new DatePicker(host_), u"DTPicker5"_s);
    Text9 = named(new AmountBox, u"Text9"_s);
    Command3 = named(new QPushButton(u"保  存"_s), u"Command3"_s);
    Command5 = named(new QPushButton(u"从EXCEL临时表导入"_s), u"Command5"_s);
    Command7 = named(new QPushButton(u"撤销还款"_s), u"Command7"_s);
    Option1->setChecked(true);
    limitText(Text4, TextLimit::kName);

    // One field a line, the buttons beside them, so the two frames fit side by side in a window
    // of ordinary width.
    auto *entry = new QGridLayout(Frame1);
    auto *kind = new QHBoxLayout;
    kind->addWidget(Option1);
    kind->addWidget(Option2);
    kind->addSpacing(16);
    kind->addWidget(Check1);
    kind->addStretch();
    entry->addLayout(kind, 0, 0, 1, 3);
    const std::pair<const char16_t *, QWidget *> fields[] = {
        {u"借贷日期：", DTPicker2}, {u"借贷姓名：", Text4}, {u"借贷金额：", Text3},
        {u"还款日期：", DTPicker5}, {u"还款金额：", Text9},
    };
    // Row 0 holds the kind line, so fields start at row 1: date on 1, name on 2, amount on 3,
    // repayment date on 4 and repayment amount on 5. The counter lives in the loop's
    // init-statement.
    for (int row = 1; const auto &[label, field] : fields) {
        entry->addWidget(new QLabel(QString::fromUtf16(label)), row, 0);
        entry->addWidget(field, row++, 1);
    }
    // The three buttons sit in column 2, beside the loan date, name and amount.
    entry->addWidget(Command3, 1, 2);
    entry->addWidget(Command5, 2, 2);
    entry->addWidget(Command7, 3, 2);
    entry->setColumnStretch(1, 1);

    Frame2 = named(new QGroupBox(u"借贷查询"_s), u"Frame2"_s);
    DTPicker3 = named(new DatePicker(host_), u"DTPicker3"_s);
    DTPicker4 = named(new DatePicker(host_), u"DTPicker4"_s);
    Combo1 = named(new QComboBox, u"Combo1"_s);
    Combo2 = named(new QComboBox, u"Combo2"_s);
    Command4 = named(new QPushButton(u"查  询"_s), u"Command4"_s);
    Command6 = named(new QPushButton(u"导至EXCEL"_s), u"Command6"_s);
    Text5 = named(new QLineEdit, u"Text5"_s);
    Text6 = named(new QLineEdit, u"Text6"_s);
    Text7 = named(new QLineEdit, u"Text7"_s);
    Text8 = named(new QLineEdit, u"Text8"_s);
    // Combo1 lists only the column names Form_Load added. Combo2 takes typed values or those
    // filled in by Combo1_Click, and never adds typed text to its list.
    Combo1->setEditable(false);
    Combo1->setMinimumWidth(90);
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->setMinimumWidth(90);
    limitText(Combo2->lineEdit(), TextLimit::kName);
    for (QLineEdit *total : {Text5, Text6, Text7, Text8})
        total->setReadOnly(true);

    // The criteria read as one sentence over two lines: 从 … 到 …, 按 … = ….
    auto *query = new QGridLayout(Frame2);
    query->addWidget(new QLabel(u"从"_s), 0, 0);
    query->addWidget(DTPicker3, 0, 1);
    query->addWidget(new QLabel(u"到"_s), 0, 2);
    query->addWidget(DTPicker4, 0, 3);
    query->addWidget(Command4, 0, 4);
    query->addWidget(new QLabel(u"按"_s), 1, 0);
    query->addWidget(Combo1, 1, 1);
    query->addWidget(new QLabel(u"="_s), 1, 2);
    query->addWidget(Combo2, 1, 3);
    query->addWidget(Command6, 1, 4);
    query->addWidget(new QLabel(u"借  出："_s), 2, 0);
    query->addWidget(Text5, 2, 1);
    query->addWidget(new QLabel(u"借  入："_s), 2, 2);
    query->addWidget(Text6, 2, 3);
    query->addWidget(new QLabel(u"借出还款："_s), 3, 0);
    query->addWidget(Text7, 3, 1);
    query->addWidget(new QLabel(u"借入还款："_s), 3, 2);
    query->addWidget(Text8, 3, 3);
    query->setColumnStretch(1, 1);
    query->setColumnStretch(3, 1);

    DataGrid2 = named(new DataGrid(host_), u"DataGrid2"_s);
    DataGrid2->setDeletable(true);
    // Cell editors for four columns: a date, a name limited to TextLimit::kName, an amount, and a
    // type picked from kLent or kBorrowed, each with its message.
    DataGrid2->setCellEdits({
        {u"借贷日期"_s, CellEdit::date()},
        {u"借贷姓名"_s, CellEdit::text(TextLimit::kName, u"请输入数据！"_s)},
        {u"借贷金额"_s, CellEdit::amount()},
        {u"借贷类别"_s, CellEdit::pick({kLent, kBorrowed}, u"借贷类别只能是“借出”或“借入”！"_s)},
    });
    auto *page = new QWidget;
    auto *frames = new QHBoxLayout;
    frames->addWidget(Frame1, 1);
    frames->addWidget(Frame2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(frames);
    layout->addWidget(DataGrid2, 1);

    tabOrder({Option1,   Option2, Check1,   DTPicker2,        Text4,    Text3,
              DTPicker5, Text9,   Command3, Command5,         Command7, DTPicker3,
              DTPicker4, Combo1,  Combo2,   Command4,         Command6, Text5,
              Text6,     Text7,   Text8,    DataGrid2->view()});
    enterPresses(Frame1, Command3);
    enterPresses(Frame2, Command4);

    // toggled fires on setChecked as well as on a click, so the repayment boxes follow Check1
    // however it changes.
    connect(Check1, &QCheckBox::toggled, this, &frmRecord::Check1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmRecord::Command3_Click);
    connect(Command7, &QPushButton::clicked, this, &frmRecord::Command7_Click);
    connect(DataGrid2, &DataGrid::RowColChange, this, &frmRecord::DataGrid2_RowColChange);
    connect(DataGrid2, &DataGrid::EditRequested, this, &frmRecord::DataGrid2_EditRequested);
    connect(DataGrid2, &DataGrid::DeleteRequested, this, &frmRecord::DataGrid2_DeleteRequested);
    // activated fires only on a user's choice, not on the setCurrentIndex(-1) in Form_Load.
    connect(Combo1, &QComboBox::activated, this, &frmRecord::Combo1_Click);
    connect(Command4, &QPushButton::clicked, this, &frmRecord::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &frmRecord::Command6_Click);
    return page;
}

void frmRecord::openLoans(const QString &source)
{
    // Adodc6 serves the whole tab: the grid, the totals, the column values and the match in
    // Command3_Click all run through its record source.
    Adodc6.setRecordSource(source);
    claim::withUnlocked(mainDb(), [&] { Adodc6.refresh(); });
}

void frmRecord::showLoans(const std::optional<LoanSql::LoanQuery> &query)
{
    // With no query, the four totals keep what they last showed.
    if (query) {
        const LoanSql::Totals totals = LoanSql::totals(*Adodc6.connection(), *query);
        Text5->setText(totals.lent.toString());
        Text6->setText(totals.borrowed.toString());
        Text7->setText(totals.lentRepaid.toString());
        Text8->setText(totals.borrowedRepaid.toString());
    }
    // listedLoans_ is set last, so changeListedLoans lists again exactly what was bound here.
    DataGrid2->bind(Adodc6.sharedRecordset());
    listedLoans_ = query;
}

void frmRecord::changeListedLoans(const std::function<void(Recordset &)> &change,
                                  std::optional<qint64> keep, int column)
{
    // The change works on the grid's own rows, not on Adodc6's. Combo1_Click, or a refused save or
    // query, may have pointed Adodc6 elsewhere.
    Recordset &listed = DataGrid2->model()->recordset();
    claim::changeUnlocked(mainDb(), listed.connection(), [&] { change(listed); });
    // The listing then runs again: either the stored query's statement or every loan.
    openLoans(listedLoans_ ? listedLoans_->select() : LoanSql::allLoans());
    showLoans(listedLoans_);
    // The kept rowid finds the loan's new row, which can move when a changed value changes its
    // place in the order.
    if (keep)
        DataGrid2->showRow(Adodc6.recordset().rowOf(*keep), column);
}

void frmRecord::Check1_Click()
{
    const bool repayment = Check1->isChecked();
    DTPicker5->setEnabled(repayment);
    Text9->setReadOnly(!repayment);
}

void frmRecord::Command3_Click()
{
    // An empty name or amount is reported through a dialog with a title and an OK button.
    if (Text4->text().isEmpty() || Text3->text().isEmpty()) {
        host_.ask(u"请输入数据！"_s, u"提示"_s, Host::Buttons::Ok);
        return;
    }
    const std::optional<Money> amount = amountToStore(Text3);
    if (!amount)
        return;
    // The loan's four values are read before the lambda, so the match and any new row use the same
    // values.
    const QDate date = DTPicker2->value();
    const QString name = Text4->text();
    const QString type = Option1->isChecked() ? kLent : kBorrowed;
    guarded(host_, [&] {
        // Example: a loan of 1000 marked 借出 to a name on a given day. A repayment needs that loan
        // found with the same date, name, amount and type; a new loan needs none found.
        openLoans(LoanSql::loanMatch(date, name, *amount, type));
        Recordset &found = Adodc6.recordset();
        if (Check1->isChecked()) {
            // The repayment amount is checked only after the match query has run.
            if (Text9->text().isEmpty())
                return host_.tell(u"请输入还款金额！"_s);
            const std::optional<Money> payment = amountToStore(Text9);
            if (!payment)
                return;
            if (found.recordCount() == 0)
                return host_.tell(u"未找到还款所匹配的借贷记录！"_s);
            LoanRows::repay(found, DTPicker5->value(), *payment);
        } else {
            if (found.recordCount() > 0)
                return host_.tell(u"该记录已存在！"_s);
            // The new loan is added through the empty match recordset. Because the match uses the
            // same four values, saving the same loan a second time is refused above.
            LoanRows::add(found, date, name, *amount, type);
        }
        // Either way, the grid then lists every loan, and the totals of an earlier query stay in
        // their boxes. The date pickers and the 借出/借入 choice keep their values.
        openLoans(LoanSql::allLoans());
        showLoans(std::nullopt);
        Text3->clear();
        Text4->clear();
        Text9->clear();
    });
}

// The selected loan goes into the entry boxes (date, name, amount, type), ready for a
// repayment. A row without a date stops the copy there.
void frmRecord::DataGrid2_RowColChange()
{
    const RecordsetModel *loans = DataGrid2->model();
    const int row = DataGrid2->view()->currentIndex().row();
    // With no model or no current row, nothing is copied.
    if (!loans || row < 0)
        return;
    guarded(host_, [&] {
        // The date is read from the stored value in column 0. The other cells are read as the grid
        // displays them, at columns 1, 2 and 5.
        const QDate date = loans->recordset().valueAt(row, 0).toDate();
        if (!date.isValid())
            return;
        const auto cell = [&](int column) { return loans->index(row, column).data().toString(); };
        DTPicker2->setValue(date);
        Text4->setText(cell(1));
        Text3->setText(cell(2));
        // A type that is neither value leaves the radio buttons as they were.
        if (cell(5) == kLent)
            Option1->setChecked(true);
        else if (cell(5) == kBorrowed)
            Option2->setChecked(true);
    });
}

// A cell of the grid the user corrected: that loan alone changes, by its rowid.
void frmRecord::DataGrid2_EditRequested(int row, int column, const QVariant &value)
{
    guarded(host_, [&] {
        const Recordset &listed = DataGrid2->model()->recordset();
        // The field is named from the grid's column. The row is moved to inside the change, within
        // its transaction.
        const QString field = listed.fieldName(column);
        // The loan's rowid is taken before the change, so the loan can be made current again after
        // relisting, in the same column.
        changeListedLoans(
            [&](Recordset &loans) {
                loans.moveTo(row);
                LoanRows::change(loans, field, value);
            },
            listed.rowidAt(row), column);
    });
}

// The Delete key on the grid: the selected loans go, in one transaction, once confirmed.
void frmRecord::DataGrid2_DeleteRequested(const QList<int> &rows)
{
    if (host_.ask(u"确定要删除选中的 %1 条借贷记录吗？"_s.arg(rows.size()), QString(),
                  Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
        return;
    guarded(host_, [&] {
        changeListedLoans([&](Recordset &loans) { loans.deleteRows(rows); }, std::nullopt, 0);
        // The first of the given rows stays current, or the new last row if it was at the end. For
        // example, deleting rows 8 and 9 of 10 leaves 8 rows, and row 7 becomes current.
        DataGrid2->showRow(std::min(rows.first(), DataGrid2->model()->rowCount() - 1));
    });
}

// Takes the last repayment of the loan selected in the grid back, once confirmed.
void frmRecord::Command7_Click()
{
    const RecordsetModel *listed = DataGrid2->model();
    const int row = DataGrid2->view()->currentIndex().row();
    // Without a current row, the user is told and the grid takes the focus.
    if (!listed || row < 0) {
        host_.tell(u"请先在下面的表格中选择要撤销还款的借贷记录！"_s);
        DataGrid2->view()->setFocus();
        return;
    }
    guarded(host_, [&] {
        Recordset &loans = listed->recordset();
        loans.moveTo(row);
        // An empty 清算情况 means no repayment has been logged.
        const QString log = loans.value(u"清算情况"_s).toString();
        if (log.isEmpty())
            return host_.tell(u"该记录没有还款。"_s);
        // lastRepayment parses the log's last item; an item it cannot read is refused rather than
        // guessed.
        const std::optional<LoanRows::Repayment> last = LoanRows::lastRepayment(log);
        if (!last)
            return host_.tell(u"该记录的还款情况（清算情况）最后一项无法识别，不能撤销。"_s);
        // The question names the loan's person and gives the repayment's own text.
        const QString question = u"撤销 %1 的最后一次还款（%2）吗？"_s.arg(
            loans.value(u"借贷姓名"_s).toString(), last->text);
        if (host_.ask(question, QString(), Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
            return;
        // The change moves to the row again inside its transaction, and the rowid keeps the loan
        // current after the listing runs again.
        changeListedLoans(
            [&](Recordset &rows) {
                rows.moveTo(row);
                LoanRows::undoRepayment(rows, *last);
            },
            loans.rowidAt(row), 0);
    });
}

void frmRecord::Combo1_Click()
{
    const QString column = Combo1->currentText();
    if (column.isEmpty())
        return;
    guarded(host_, [&] {
        // Adodc6 now holds the column's distinct values, not the grid's loans; Command6_Click
        // points it back before an export.
        openLoans(LoanSql::distinctValues(column));
        Recordset &values = Adodc6.recordset();
        // A column with no values keeps Combo2's old list.
        if (values.recordCount() == 0)
            return;
        Combo2->clear();
        addColumnToList(Combo2, values, values.fieldName(0));
        Combo2->setCurrentIndex(-1);
        Combo2->clearEditText();
    });
}

void frmRecord::Command4_Click()
{
    // The date range always applies; a column and value apply only when Combo2 holds text.
    // Choosing Combo1 with Combo2 empty gives a date-only query.
    LoanSql::LoanQuery query{DTPicker3->value(), DTPicker4->value(), QString(), QString()};
    if (const QString value = Combo2->currentText(); !value.isEmpty()) {
        query.column = Combo1->currentText();
        if (query.column.isEmpty()) {
            host_.tell(u"请先在“按”中选择要查询的项目！"_s);
            Combo1->setFocus();
            return;
        }
        // Money columns compare as an amount: the text is parsed with Money::parse, and an
        // unreadable amount is refused on Combo2.
        if (LoanSql::isMoneyColumn(query.column)) {
            const std::optional<Money> amount = Money::parse(value);
            if (!amount)
                return refuseAmount(Combo2);
            query.value = *amount;
        } else {
            query.value = value;
        }
    }
    guarded(host_, [&] {
        openLoans(query.select());
        // An empty result is reported, and the grid and totals stay as they were, while Adodc6
        // holds the empty result.
        if (Adodc6.recordset().recordCount() == 0)
            return host_.tell(u"没有符合条件的记录！"_s);
        // Recording the query lets later edits and deletes list its result again and recompute its
        // totals.
        showLoans(query);
    });
}

// The loans the grid lists go to a workbook the user names. A column pick, or a save or query
// refused with a message, leaves Adodc6 on other rows than the grid shows (the column's values,
// the search, an empty result): Adodc6 is then pointed at the grid's rows again first.
void frmRecord::Command6_Click()
{
    guarded(host_, [&] {
        const RecordsetModel *listed = DataGrid2->model();
        // The pointer comparison tells whether Adodc6 still holds the rows the grid is bound to;
        // if it does not, the grid's statement is opened again.
        if (listed && &listed->recordset() != Adodc6.sharedRecordset().get())
            openLoans(listed->recordset().source());
        exportRows(host_, this, Adodc6);
    });
}
