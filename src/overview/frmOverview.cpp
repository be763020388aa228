/*
 * Shows one month in a child window: its totals, an expense pie, twelve months of bars, budget use
 * and the recurring entries. Every redraw goes through showMonth. It opens the main file through
 * Adodc1, reads MonthFigures::read into one Month, and hands its parts to the draw and show
 * methods. The buttons, PageUp/PageDown and Home only change the month passed to it. monthTotals_
 * lives as long as the window, so stepping one month rereads little. offerDueRecurring uses the
 * same connection to ask about due recurring entries, stage them, and refresh the list.
 */
#include "frmOverview.h"

#include "Chart.h"
#include "Connection.h"
#include "FieldCodec.h"
#include "Guarded.h"
#include "KeyPreview.h"
#include "Named.h"
#include "ProgramFiles.h"
#include "Recurring.h"
#include "TabOrder.h"
#include "claim.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The red used for an overspent budget, for the bar and the remaining cell, and for a negative
// balance.
const QString kRed = u"#c62828"_s;

QString yuan(Money amount)
{
    return amount.toString() + u" 元"_s;
}

// Every cell is centred vertically, and numbers pass Qt::AlignRight so that the amounts line up.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// How much of a budget is spent: a bar that turns red past the budget.
QProgressBar *budgetBar(const MonthFigures::BudgetUse &use)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    // The bar stops at 100 while its text shows the real percent, so 150 % spent fills the bar and
    // reads "150%".
    bar->setValue(std::min(use.percent(), 100));
    // With no room in the budget, percent returns the int maximum, so a fixed text replaces a
    // meaningless number.
    const bool withoutRoom = use.budget.units() <= 0 && use.spent.units() > 0;
    bar->setFormat(withoutRoom ? u"超出预算"_s : u"%1%"_s.arg(use.percent()));
    bar->setProperty("over", use.isOver());
    bar->setStyleSheet(u"QProgressBar { border: 1px solid #b0b0b0; border-radius: 2px; "
                       u"text-align: center; } QProgressBar::chunk { background: %1; }"_s.arg(
                           use.isOver() ? kRed : u"#43a047"_s));
    return bar;
}

} // namespace

// Each widget is built with an object name equal to its member's name, before the constructor body
// lays the widgets out.
frmOverview::frmOverview(Host &host, QWidget *parent)
    : ChildWindow(parent), host_(host), Command1(named(new QPushButton(u"‹"_s), u"Command1"_s)),
      Label1(named(new QLabel, u"Label1"_s)),
      Command2(named(new QPushButton(u"›"_s), u"Command2"_s)),
      Label2(named(new QLabel, u"Label2"_s)), Label3(named(new QLabel, u"Label3"_s)),
      Label4(named(new QLabel, u"Label4"_s)),
      Frame1(named(new QGroupBox(u"支出构成"_s), u"Frame1"_s)),
      MSChart1(named(new Chart, u"MSChart1"_s)),
      Frame2(named(new QGroupBox(u"近12个月"_s), u"Frame2"_s)),
      MSChart2(named(new Chart, u"MSChart2"_s)),
      Frame3(named(new QGroupBox(u"预算"_s), u"Frame3"_s)), Label5(named(new QLabel, u"Label5"_s)),
      Grid1(named(new QTableWidget, u"Grid1"_s)),
      Frame4(named(new QGroupBox(u"定期收支"_s), u"Frame4"_s)),
      Label6(named(new QLabel, u"Label6"_s)), List1(named(new QListWidget, u"List1"_s))
{
    setObjectName(u"frmOverview"_s);
    setWindowTitle(u"概览"_s);

    setUpControls();
    layOut();
    tabOrder({Command1, Command2, Grid1, List1});

    connect(Command1, &QPushButton::clicked, this, &frmOverview::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmOverview::Command2_Click);
    // Keys reach Form_KeyDown before the focused child sees them. Its true result marks a key as
    // handled.
    new KeyPreview(this, [this](QKeyEvent *key) { return Form_KeyDown(key); });
}

void frmOverview::setUpControls()
{
    for (QPushButton *step : {Command1, Command2}) {
        // Without auto-default, giving a step button focus does not make it answer Enter as well.
        step->setAutoDefault(false);
        step->setFixedWidth(step->fontMetrics().height() * 2);
    }
    Command1->setToolTip(u"上个月（PageUp）"_s);
    Command2->setToolTip(u"下个月（PageDown）"_s);
    QFont large = Label1->font();
    large.setPointSizeF(large.pointSizeF() * 1.4);
    large.setBold(true);
    Label1->setFont(large);
    Label1->setAlignment(Qt::AlignCenter);
    // Wide enough for the widest possible caption, so the step buttons do not shift as the month
    // changes.
    Label1->setMinimumWidth(QFontMetrics(large).horizontalAdvance(u"0000年00月"_s) + 16);
    QFont bold = Label2->font();
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    for (QLabel *total : {Label2, Label3, Label4})
        total->setFont(bold);

    Label5->setText(u"尚未设置预算：可在“设置”窗口的“月度预算”中设置。"_s);
    Label5->setWordWrap(true);
    Grid1->setColumnCount(5);
    Grid1->setHorizontalHeaderLabels(
        {u"内容分类"_s, u"预算"_s, u"本月已支出"_s, u"剩余"_s, u"已用"_s});
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->setVisible(false);
    Grid1->setTabKeyNavigation(false); // Tab goes on to the next control
    Grid1->verticalHeader()->setDefaultSectionSize(Grid1->fontMetrics().height() + 10);
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column but the last fits its contents; the last, which holds the budget bar, takes the
    // remaining width.
    Grid1->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    Label6->setWordWrap(true);
}

// The month and its totals on top; below, the pie and the twelve months, then the budgets and
// the recurring entries.
void frmOverview::layOut()
{
    auto *top = new QHBoxLayout;
    top->addWidget(Command1);
    top->addWidget(Label1);
    top->addWidget(Command2);
    top->addSpacing(24);
    for (QLabel *total : {Label2, Label3, Label4}) {
        top->addWidget(total);
        top->addSpacing(20);
    }
    top->addStretch();
    (new QVBoxLayout(Frame1))->addWidget(MSChart1);
    (new QVBoxLayout(Frame2))->addWidget(MSChart2);
    auto *budgets = new QVBoxLayout(Frame3);
    budgets->addWidget(Label5);
    budgets->addWidget(Grid1);
    auto *recurring = new QVBoxLayout(Frame4);
    recurring->addWidget(Label6);
    recurring->addWidget(List1);
    auto *frames = new QGridLayout;
    frames->addWidget(Frame1, 0, 0);
    frames->addWidget(Frame2, 0, 1);
    frames->addWidget(Frame3, 1, 0);
    frames->addWidget(Frame4, 1, 1);
    frames->setRowStretch(0, 3);
    frames->setRowStretch(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frames, 1);
}

QString frmOverview::mainDb() const
{
    return ProgramFiles::mainDb(host_);
}

void frmOverview::openFile()
{
    // The connection is set up again on every read, so each one reaches the file as it currently
    // is.
    Adodc1.setConnectionString(ConnectionText::formA(mainDb()));
    Adodc1.setRecordSource(u"预算表"_s);
    claim::withUnlocked(mainDb(), [&] { Adodc1.refresh(); });
}

void frmOverview::Form_Load()
{
    showMonth(host_.now().date());
    // Focus starts on the next-month button.
    Command2->setFocus();
}

bool frmOverview::Form_KeyDown(QKeyEvent *key)
{
    // Only unmodified keys (the keypad flag aside) step months, so Ctrl+PageUp and similar keys
    // pass through to other handlers.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_PageUp:
        Command1_Click();
        return true;
    case Qt::Key_PageDown:
        Command2_Click();
        return true;
    case Qt::Key_Home:
        // Home goes back to today's month through the host clock, not the month shown.
        showMonth(host_.now().date());
        return true;
    default:
        return false;
    }
}

void frmOverview::Command1_Click()
{
    showMonth(month_.addMonths(-1));
}

void frmOverview::Command2_Click()
{
    showMonth(month_.addMonths(1));
}

void frmOverview::refresh()
{
    showMonth(month_);
}

void frmOverview::showMonth(const QDate &day)
{
    // Any day of a month stands for that month, and month_ always holds a first day, so stepping
    // with addMonths never lands on a missing day such as 31 February.
    month_ = QDate(day.year(), day.month(), 1);
    // The caption is set before the read, so it names the requested month even when the read
    // fails.
    Label1->setText(MonthFigures::monthCaption(month_));
    MonthFigures::Month figures;
    // openFile runs inside the guard as well, so a failure opening the file shows a message and
    // leaves read false.
    const bool read = guarded(host_, [&] {
        openFile();
        figures = MonthFigures::read(Adodc1.connection(), month_, monthTotals_);
    });
    if (!read) { // nothing shown rather than stale figures
        figures = {};
        figures.month = month_;
    }
    showTotals(figures.totals);
    drawExpensePie(figures);
    drawMonthBars(figures);
    showBudgets(figures.budgets);
    // The recurring list uses Adodc1's connection, so it is only read after openFile has
    // succeeded.
    if (read)
        showRecurring();
}

void frmOverview::showTotals(const DaySums::IncomeExpense &totals)
{
    Label2->setText(u"收入："_s + yuan(totals.income));
    Label3->setText(u"支出："_s + yuan(totals.expense));
    const Money balance = totals.balance();
    Label4->setText(u"结余："_s + yuan(balance));
    // Only a negative balance is red; an empty sheet restores the default colour.
    Label4->setStyleSheet(balance.units() < 0 ? u"color: %1;"_s.arg(kRed) : QString());
}

void frmOverview::drawExpensePie(const MonthFigures::Month &figures)
{
    const auto slices = MonthFigures::pieSlices(figures.expenseByCategory);
    // Whether there was any expense is judged by the month's total rather than by the slices, so a
    // month with no spending draws no columns.
    const bool spent = figures.totals.expense.units() > 0;
    // An empty pie says why it is empty.
    Frame1->setTitle(spent ? u"支出构成"_s : u"支出构成（该月没有支出）"_s);
    MSChart1->setChartType(Chart::Type::Pie);
    MSChart1->setRowCount(1);
    // Chart rows and columns count from 1, so the single row is selected before the slice loop
    // sets columns 1 through n.
    MSChart1->setColumnCount(spent ? int(slices.size()) : 0);
    MSChart1->setRow(1);
    MSChart1->setShowLegend(true);
    for (int c = 0; c < MSChart1->columnCount(); ++c) {
        MSChart1->setColumn(c + 1);
        MSChart1->setColumnLabel(MonthFigures::sliceLabel(slices[c], figures.totals.expense));
        MSChart1->setData(slices[c].sum.toDouble());
    }
}

void frmOverview::drawMonthBars(const MonthFigures::Month &figures)
{
    const int months = int(figures.lastMonths.size());
    // The title's span comes from month_, not from the figures, so it still names the twelve
    // months when the read failed and lastMonths is empty.
    const QDate first = month_.addMonths(1 - MonthFigures::kMonthsCharted);
    Frame2->setTitle(u"近12个月（%1—%2）"_s.arg(MonthFigures::monthCaption(first),
                                                MonthFigures::monthCaption(month_)));
    MSChart2->setChartType(Chart::Type::Bar);
    MSChart2->setColumnCount(2);
    // One row per month read: twelve after a successful read, none after a failed one.
    MSChart2->setRowCount(months);
    MSChart2->setShowLegend(true);
    MSChart2->setColumn(1);
    MSChart2->setColumnLabel(u"收入"_s);
    MSChart2->setColumn(2);
    MSChart2->setColumnLabel(u"支出"_s);
    for (int r = 0; r < months; ++r) {
        MSChart2->setRow(r + 1);
        MSChart2->setRowLabel(MonthFigures::axisLabel(first.addMonths(r)));
        MSChart2->setColumn(1);
        MSChart2->setData(figures.lastMonths[r].income.toDouble());
        MSChart2->setColumn(2);
        MSChart2->setData(figures.lastMonths[r].expense.toDouble());
    }
}

void frmOverview::showBudgets(const std::vector<MonthFigures::BudgetUse> &budgets)
{
    // The hint shows only when there are no budgets, which is also the case after a failed read.
    Label5->setVisible(budgets.empty());
    // Setting the row count drops surplus rows, and setItem and setCellWidget replace what earlier
    // months left in the rest.
    Grid1->setRowCount(int(budgets.size()));
    const Qt::Alignment number = Qt::AlignRight;
    for (int r = 0; r < int(budgets.size()); ++r) {
        const MonthFigures::BudgetUse &use = budgets[r];
        Grid1->setItem(r, 0, cell(use.category));
        Grid1->setItem(r, 1, cell(use.budget.toString(), number));
        Grid1->setItem(r, 2, cell(use.spent.toString(), number));
        QTableWidgetItem *remaining = cell(use.remaining().toString(), number);
        if (use.isOver())
            remaining->setForeground(QColor(kRed));
        Grid1->setItem(r, 3, remaining);
        Grid1->setCellWidget(r, 4, budgetBar(use));
    }
}

void frmOverview::showRecurring()
{
    const QDate today = host_.now().date();
    std::vector<Recurring::Occurrence> due;
    std::vector<Recurring::Entry> entries;
    guarded(host_, [&] {
        due = Recurring::due(*Adodc1.connection(), today);
        entries = Recurring::all(*Adodc1.connection());
    });
    List1->clear();
    for (const Recurring::Occurrence &occurrence : due) {
        const Recurring::Entry &entry = occurrence.entry;
        // The fields are joined with a full-width space and trimmed, so an entry without a note
        // has no trailing gap.
        List1->addItem(QStringList{FieldCodec::display(occurrence.date), entry.category,
                                   yuan(entry.amount), entry.note}
                           .join(u"　"_s)
                           .trimmed());
    }
    // While anything is due, the label counts the due entries and the next-entry search is
    // skipped.
    if (!due.empty()) {
        Label6->setText(u"有 %1 笔到期，尚未放入“我要记账”的临时表："_s.arg(due.size()));
        return;
    }
    const Recurring::Entry *next = nullptr;
    QDate nextDay;
    // Finds the entry whose next date is earliest; the strict comparison keeps the first of any
    // that share a date.
    for (const Recurring::Entry &entry : entries) {
        const QDate day = Recurring::nextDate(entry, today);
        if (!next || day < nextDay) {
            next = &entry;
            nextDay = day;
        }
    }
    Label6->setText(next ? u"没有到期的定期收支。下一笔：%1 %2 %3"_s.arg(
                               FieldCodec::display(nextDay), next->category, yuan(next->amount))
                         : u"没有定期收支：可在“设置”窗口的“定期收支”中添加。"_s);
}

void frmOverview::offerDueRecurring()
{
    // today is taken once, so the question and the staging cover the same due entries.
    const QDate today = host_.now().date();
    std::vector<Recurring::Occurrence> due;
    // Returns without asking when opening the file failed or nothing is due.
    if (!guarded(host_,
                 [&] {
                     openFile();
                     due = Recurring::due(*Adodc1.connection(), today);
                 }) ||
        due.empty())
        return;
    if (host_.ask(Recurring::question(due), QString(), Host::Buttons::YesNo) != Host::Answer::Yes)
        return;
    // The connection is refreshed inside the unlock bracket before staging, which writes to the
    // file.
    guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] {
            Adodc1.refresh();
            Recurring::stageDue(*Adodc1.connection(), today);
        });
    });
    // Staged entries are no longer due, so the list and label are redrawn.
    showRecurring();
}
