// The settings window's frames for money by the month: "月度预算", the budget of each expense
// category edited in place, and "定期收支", the recurring entries added, changed and deleted.
#include "frmSetting.h"

#include "AmountBox.h"
#include "AmountCells.h"
#include "Budgets.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "EnterPresses.h"
#include "Guarded.h"
#include "KeyPreview.h"
#include "Named.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "RecordsetWalk.h"
#include "TextLimit.h"
#include "claim.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <variant>

using namespace Qt::StringLiterals;

namespace {

// Grid1 shows the category name in column 0 and its monthly budget in this column.
constexpr int kBudgetColumn = 1;

} // namespace

QGroupBox *frmSetting::buildBudgetFrame()
{
    // Grid1 is created here rather than in the constructor's initialiser list; the constructor
    // calls this function while laying out the window.
    Grid1 = named(new QTableWidget, u"Grid1"_s);
    Grid1->setColumnCount(2);
    Grid1->setHorizontalHeaderLabels({u"内容分类"_s, u"月预算"_s});
    Grid1->verticalHeader()->setVisible(false);
    Grid1->setTabKeyNavigation(false); // Tab goes on to the next control
    // Each row is 8 pixels taller than the font's line height.
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 8);
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a budget cell starts editing it.
    Grid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // AmountCells hands each finished edit, as the typed text, to storeBudget. The database is
    // therefore written as soon as a cell is left.
    Grid1->setItemDelegateForColumn(
        kBudgetColumn, new AmountCells([this](const QModelIndex &cell,
                                              const QString &typed) { storeBudget(cell, typed); },
                                       this));
    // Delete empties a budget cell: the category has no budget any more.
    new KeyPreview(Grid1, [this](QKeyEvent *key) {
        const QModelIndex cell = Grid1->currentIndex();
        // Delete is taken only when Grid1 itself has focus and its current cell is a budget;
        // otherwise returning false leaves the key to others.
        if (key->key() != Qt::Key_Delete || QApplication::focusWidget() != Grid1 ||
            cell.column() != kBudgetColumn)
            return false; // a cell being edited takes its Delete itself
        // Empty text leaves monthly unset in storeBudget, which removes the category's budget.
        storeBudget(cell, QString());
        return true;
    });

    auto *frame = named(new QGroupBox(u"月度预算"_s), u"Frame3"_s);
    auto *layout = new QVBoxLayout(frame);
    // The grids above keep Tab for their cells: Alt+Y reaches this one directly.
    auto *hint = new QLabel(u"支出分类的月预算(&Y)，空白表示没有预算："_s);
    // The buddy makes Alt+Y move the focus to Grid1.
    hint->setBuddy(Grid1);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addWidget(Grid1);
    return frame;
}

void frmSetting::loadMonthlyFrames()
{
    reloadCategoryLists();
    // DataGrid3 is bound only when Adodc4 opened in Form_Load.
    if (Adodc4.isOpen())
        DataGrid3->bind(Adodc4.sharedRecordset());
    // Both defaults come from the host's clock. On the 17th, for example, the start date is today
    // and the day of the month is 17.
    const QDate today = host_.now().date();
    DTPicker1->setValue(today);
    Spin1->setValue(today.day());
}

void frmSetting::reloadCategoryLists()
{
    reloadBudgets();
    Combo2->clear();
    guarded(host_, [&] { addColumnToList(Combo2, Adodc2.recordset(), u"内容分类"_s); });
    Combo2->setCurrentIndex(-1);
}

void frmSetting::reloadBudgets()
{
    std::vector<Budgets::CategoryBudget> categories;
    // The budgets are read through Adodc4's connection, not through a data control. If the read
    // fails, the list stays empty and Grid1 is cut to 0 rows.
    guarded(host_, [&] { categories = Budgets::ofExpenseCategories(*Adodc4.connection()); });
    Grid1->setRowCount(int(categories.size()));
    for (int row = 0; row < int(categories.size()); ++row) {
        auto *category = new QTableWidgetItem(categories[row].category);
        // Only the budget column can be edited.
        category->setFlags(category->flags() & ~Qt::ItemIsEditable);
        Grid1->setItem(row, 0, category);
        const std::optional<Money> &monthly = categories[row].monthly;
        auto *budget = new QTableWidgetItem(monthly ? monthly->toString() : QString());
        budget->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid1->setItem(row, kBudgetColumn, budget);
    }
    Grid1->resizeColumnToContents(0);
    // A valid current cell is kept across reloads; only a grid without one starts at row 0's
    // budget.
    if (!Grid1->currentIndex().isValid() && Grid1->rowCount() > 0)
        Grid1->setCurrentCell(0, kBudgetColumn); // the keyboard starts on the first budget
}

void frmSetting::storeBudget(const QModelIndex &cell, const QString &typed)
{
    std::optional<Money> monthly;
    if (!typed.isEmpty()) {
        // amountToStore returns either a Money or the text of a refusal. On a refusal, the message
        // is shown and nothing is stored.
        const auto amount = amountToStore(typed);
        if (const auto *refusal = std::get_if<QString>(&amount))
            return host_.tell(*refusal);
        monthly = std::get<Money>(amount);
    }
    // The category is taken from column 0 of the edited row.
    const QString category = Grid1->item(cell.row(), 0)->text();
    if (!guarded(host_, [&] { Budgets::set(*Adodc4.connection(), category, monthly); }))
        return;
    // The cell is rewritten from the stored Money, so it shows the value as Money formats it
    // rather than as typed. This happens only after a successful store.
    Grid1->item(cell.row(), kBudgetColumn)->setText(monthly ? monthly->toString() : QString());
    emit storedDataChanged();
}

QGroupBox *frmSetting::buildRecurringFrame()
{
    Combo2 = named(new QComboBox, u"Combo2"_s);
    Text5 = named(new AmountBox, u"Text5"_s);
    Text6 = named(new QLineEdit, u"Text6"_s);
    Spin1 = named(new QSpinBox, u"Spin1"_s);
    DTPicker1 = named(new DatePicker(host_), u"DTPicker1"_s);
    Command6 = named(new QPushButton(u"增加"_s), u"Command6"_s);
    Command7 = named(new QPushButton(u"修改"_s), u"Command7"_s);
    Command8 = named(new QPushButton(u"删除"_s), u"Command8"_s);
    DataGrid3 = named(new DataGrid(host_), u"DataGrid3"_s);
    Combo2->setEditable(false); // only a listed category
    Combo2->setMinimumWidth(110);
    limitText(Text6, TextLimit::kNote);
    // The range 1 to 31 allows any day of any month; the tooltip tells the user how shorter months
    // are handled.
    Spin1->setRange(1, 31);
    Spin1->setToolTip(u"超过当月天数时记在当月最后一天"_s);
    DataGrid3->setMinimumHeight(100);
    DataGrid3->view()->setTabKeyNavigation(false); // Tab goes on to the next control
    // Deletions from the grid arrive through DataGrid3_DeleteRequested, connected below.
    DataGrid3->setDeletable(true);

    auto *frame = named(new QGroupBox(u"定期收支"_s), u"Frame4"_s);
    auto *grid = new QGridLayout(frame);
    auto *category = new QLabel(u"收支分项(&D)："_s); // Alt+D reaches the frame
    category->setBuddy(Combo2);
    grid->addWidget(category, 0, 0);
    grid->addWidget(Combo2, 0, 1);
    grid->addWidget(new QLabel(u"金额："_s), 0, 2);
    grid->addWidget(Text5, 0, 3);
    grid->addWidget(new QLabel(u"备注："_s), 0, 4);
    grid->addWidget(Text6, 0, 5);
    grid->addWidget(new QLabel(u"每月几日："_s), 1, 0);
    grid->addWidget(Spin1, 1, 1);
    grid->addWidget(new QLabel(u"起始日期："_s), 1, 2);
    grid->addWidget(DTPicker1, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : {Command6, Command7, Command8}) {
        // Without autoDefault, a button that has focus does not become the dialog's default
        // button.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    grid->addLayout(buttons, 1, 4, 1, 2);
    grid->addWidget(DataGrid3, 2, 0, 1, 6);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 2);
    enterPresses(frame, Command6);

    connect(Command6, &QPushButton::clicked, this, &frmSetting::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &frmSetting::Command7_Click);
    connect(Command8, &QPushButton::clicked, this, &frmSetting::Command8_Click);
    connect(DataGrid3, &DataGrid::RowColChange, this, &frmSetting::DataGrid3_RowColChange);
    connect(DataGrid3, &DataGrid::DeleteRequested, this, &frmSetting::DataGrid3_DeleteRequested);
    return frame;
}

void frmSetting::reloadRecurring()
{
    // The refresh runs under claim::withUnlocked on the main database, as in Form_Load. The
    // rebinding then shows the rows read again.
    guarded(host_,
            [&] { claim::withUnlocked(ProgramFiles::mainDb(host_), [&] { Adodc4.refresh(); }); });
    if (Adodc4.isOpen())
        DataGrid3->bind(Adodc4.sharedRecordset());
}

bool frmSetting::saveRecurring(const std::function<void()> &position)
{
    // Both a category and an amount must be given before the amount is converted.
    if (Combo2->currentIndex() < 0 || Text5->text().isEmpty()) {
        host_.tell(u"请输入数据！"_s);
        return false;
    }
    const auto amount = amountToStore(Text5->text());
    if (const auto *refusal = std::get_if<QString>(&amount)) {
        host_.tell(*refusal);
        // After a refused amount, the focus goes back to the amount box so it can be corrected.
        Text5->setFocus();
        return false;
    }
    const bool saved = guarded(host_, [&] {
        Recordset &rows = Adodc4.recordset();
        // position runs inside guarded, so a failing addNew or moveTo is reported like a failed
        // save. It must make the target row current before saveRow writes the fields.
        position();
        saveRow(rows, [&] {
            rows.setValue(u"内容分类"_s, Combo2->currentText());
            rows.setValue(u"收支金额"_s, QVariant::fromValue(std::get<Money>(amount)));
            rows.setValue(u"备注"_s, Text6->text());
            rows.setValue(u"每月日"_s, Spin1->value());
            rows.setValue(u"起始日期"_s, DTPicker1->value());
        });
    });
    // The grid is reloaded even after a failure, so it shows what is stored.
    reloadRecurring();
    if (saved)
        emit storedDataChanged();
    return saved;
}

int frmSetting::chosenRecurring()
{
    const int row = DataGrid3->view()->currentIndex().row();
    // The view's row is also checked against recordCount. For example, a grid with 3 records and
    // row 3 current is refused.
    if (row < 0 || !Adodc4.isOpen() || row >= Adodc4.recordset().recordCount()) {
        host_.tell(u"请先在表格中选择一笔定期收支！"_s);
        return -1;
    }
    return row;
}

void frmSetting::Command6_Click()
{
    // Only the amount and the note are cleared after a save. The category, day and start date stay
    // for the next entry.
    if (saveRecurring([&] { Adodc4.recordset().addNew(); })) {
        Text5->clear();
        Text6->clear();
        Combo2->setFocus();
    }
}

void frmSetting::Command7_Click()
{
    const int row = chosenRecurring();
    if (row >= 0)
        saveRecurring([&] { Adodc4.recordset().moveTo(row); });
}

void frmSetting::Command8_Click()
{
    if (const int row = chosenRecurring(); row >= 0)
        DataGrid3_DeleteRequested({row});
}

void frmSetting::DataGrid3_DeleteRequested(const QList<int> &rows)
{
    const Recordset &entries = Adodc4.recordset();
    const auto field = [&](const QString &name) {
        // The single-row message names the first row's category and amount. For two rows the
        // question is "要删除选中的 2 笔定期收支吗？".
        return FieldCodec::display(entries.valueAt(rows.first(), entries.fieldIndex(name)));
    };
    const QString question =
        rows.size() == 1
            ? u"要删除定期收支“%1 %2 元”吗？"_s.arg(field(u"内容分类"_s), field(u"收支金额"_s))
            : u"要删除选中的 %1 笔定期收支吗？"_s.arg(rows.size());
    // With YesNoDefaultNo, No is the default answer.
    if (host_.ask(question, QString(), Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
        return;
    const bool deleted = guarded(host_, [&] { Adodc4.recordset().deleteRows(rows); });
    reloadRecurring();
    if (deleted)
        emit storedDataChanged();
}

// The chosen recurring entry into the boxes, to be changed there.
void frmSetting::DataGrid3_RowColChange()
{
    const int row = DataGrid3->view()->currentIndex().row();
    // Nothing is copied when Adodc4 is closed or no row is current.
    if (!Adodc4.isOpen() || row < 0)
        return;
    guarded(host_, [&] {
        const Recordset &rows = Adodc4.recordset();
        const auto value = [&](const QString &name) {
            return rows.valueAt(row, rows.fieldIndex(name));
        };
        // A category no longer listed gives findText -1, which leaves Combo2 without a choice, so
        // a save is refused until one is picked.
        Combo2->setCurrentIndex(Combo2->findText(value(u"内容分类"_s).toString()));
        Text5->setText(FieldCodec::display(value(u"收支金额"_s)));
        Text6->setText(value(u"备注"_s).toString());
        Spin1->setValue(value(u"每月日"_s).toInt());
        // A null or invalid start date leaves the date picker as it was.
        if (const QDate start = value(u"起始日期"_s).toDate(); start.isValid())
            DTPicker1->setValue(start);
    });
}
