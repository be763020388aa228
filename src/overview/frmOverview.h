#pragma once

#include "ChildWindow.h"
#include "DataControl.h"
#include "MonthFigures.h"

#include <QDate>

class Chart;
class Host;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

// The overview: one month at a glance. Its income, expense and balance, a pie of its expense by
// category, the income and expense of the twelve months up to it, each budget against the
// month's spending, and the recurring entries due. PageUp/PageDown (and ‹ ›) step to the month
// before/after, Home comes back to the current month. Every sum comes from the daily sums.
class frmOverview : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmOverview(Host &host, QWidget *parent = nullptr);

    // The month shown (its first day).
    QDate month() const { return month_; }
    // Room for the charts' labels when the window is not maximized.
    QSize sizeHint() const override { return {960, 600}; }

public slots:
    void Form_Load() override;
    void Command1_Click(); // the month before
    void Command2_Click(); // the month after
    // Reads the shown month again: entries, budgets or recurring entries have changed.
    void refresh();
    // At login: when recurring entries are due, asks whether they go into 临时表.
    void offerDueRecurring();

private:
    void setUpControls();
    void layOut();
    bool Form_KeyDown(QKeyEvent *key);
    QString mainDb() const;
    // Reaches the file through Adodc1 (inside the unlock/lock bracket).
    void openFile();
    void showMonth(const QDate &day);
    void showTotals(const DaySums::IncomeExpense &totals);
    void drawExpensePie(const MonthFigures::Month &figures);
    void drawMonthBars(const MonthFigures::Month &figures);
    void showBudgets(const std::vector<MonthFigures::BudgetUse> &budgets);
    void showRecurring();

    Host &host_;
    DataControl Adodc1; // 预算表: the connection every sum is read through
    QDate month_;
    MonthFigures::MonthTotals monthTotals_;

    QPushButton *Command1;
    QLabel *Label1; // the month
    QPushButton *Command2;
    QLabel *Label2; // 收入
    QLabel *Label3; // 支出
    QLabel *Label4; // 结余
    QGroupBox *Frame1;
    Chart *MSChart1; // 支出构成
    QGroupBox *Frame2;
    Chart *MSChart2; // 近12个月
    QGroupBox *Frame3;
    QLabel *Label5; // no budget yet
    QTableWidget *Grid1;
    QGroupBox *Frame4;
    QLabel *Label6; // how many are due, or the next one
    QListWidget *List1;
};
