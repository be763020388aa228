// The query tab of the analysis window: the entries of a date range grouped by type, the
// totals, the pie and bar charts, narrowing to one type or category, and the export.
#include "AnalysisSql.h"
#include "AnalysisText.h"
#include "Chart.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "ExportRows.h"
#include "Guarded.h"
#include "Host.h"
#include "Recordset.h"
#include "WorkProgress.h"
#include "claim.h"
#include "frmAnalyse.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The selected row of a list; -1 when none is selected.
int selectedRow(const QListWidget *list)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// Selects a row; selecting the row already selected raises nothing.
void selectRow(QListWidget *list, int row)
{
    if (row >= 0 && row < list->count() && selectedRow(list) != row)
        list->setCurrentRow(row);
}

// Group names into one list and their sums, row for row, into its partner.
void fillLists(QListWidget *names, QListWidget *sums, const std::vector<Group> &groups)
{
    for (const Group &group : groups) {
        names->addItem(group.name);
        sums->addItem(group.sum.toString());
    }
}

} // namespace

bool frmAnalyse::showResult(const QString &source)
{
    return guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] {
            Adodc3.setRecordSource(source);
            Adodc3.refresh();
        });
    });
}

// The groups of the current result by a column, in the order of their first appearance.
std::vector<Group> frmAnalyse::groupsOfResult(const QString &amounts,
                                              const AnalysisSql::Reading &reading,
                                              const QString &column, WorkProgress &progress) const
{
    return groupsInOrder(*Adodc3.connection(), amounts, reading, Adodc3.recordset(), column,
                         [&] { progress(0, 0); });
}

void frmAnalyse::rebindGrid()
{
    DataGrid1->bind(Adodc3.sharedRecordset());
}

void frmAnalyse::CmdQuery_Click()
{
    for (QListWidget *list : {List1, List2, List3, List4})
        list->clear();
    const QDate from = DTPicker1->value();
    const QDate to = DTPicker2->value();
    WorkProgress progress(host_, this, u"正在查询……"_s);
    if (!showResult(AnalysisSql::entriesBetween(from, to)))
        return;
    const int rows = Adodc3.recordset().recordCount();
    if (rows == 0) {
        host_.tell(u"没有符合条件的记录！"_s);
        CmdPrnt->setEnabled(false);
        rebindGrid();
        return;
    }
    const bool grouped = guarded(host_, [&] {
        const auto reading = readingFor(Adodc3.connection(), from, to, rows);
        showTypeGroups(groupsOfResult(AnalysisSql::typeAmounts(from, to, reading), reading,
                                      u"收支类别"_s, progress));
    });
    rebindGrid(); // the grid always shows what printing and the export would take
    if (!grouped)
        return;
    CmdPrnt->setEnabled(true);
    CmdSave->setEnabled(true);
}

// The type lists, the totals and both charts for the groups of a query.
void frmAnalyse::showTypeGroups(const std::vector<Group> &groups)
{
    fillLists(List1, List3, groups);
    Money income, expense;
    for (const Group &group : groups) {
        if (AnalysisText::isIncome(group.name))
            income += group.sum;
        else if (AnalysisText::isExpense(group.name))
            expense += group.sum;
    }
    const Money balance = income - expense;
    Label30->setText(u"收入："_s + income.toString());
    Label33->setText(u"支出："_s + expense.toString());
    Label5->setText(u"收支差额："_s + balance.toString());
    drawExpensePie(groups, expense);
    drawTypeBars(groups);
}

// One slice per expense type; the first expense type in the list fills the last column.
void frmAnalyse::drawExpensePie(const std::vector<Group> &groups, Money expenseTotal)
{
    const auto expenseTypes = int(std::count_if(groups.begin(), groups.end(), [](const Group &g) {
        return AnalysisText::isExpense(g.name);
    }));
    MSChart3->setChartType(Chart::Type::Pie);
    MSChart3->setColumnCount(expenseTypes);
    MSChart3->setRowCount(1);
    MSChart3->setRow(1);
    MSChart3->setRowLabel(QString());
    MSChart3->setShowLegend(true);
    int column = expenseTypes;
    for (const Group &group : groups) {
        if (!AnalysisText::isExpense(group.name))
            continue;
        MSChart3->setColumn(column--);
        MSChart3->setColumnLabel(AnalysisText::pieLabel(group.name, group.sum, expenseTotal));
        MSChart3->setData(group.sum.toDouble());
    }
}

// One bar per type, in list order.
void frmAnalyse::drawTypeBars(const std::vector<Group> &groups)
{
    MSChart2->setChartType(Chart::Type::Bar);
    MSChart2->setColumnCount(int(groups.size()));
    MSChart2->setRowCount(1);
    MSChart2->setRow(1);
    MSChart2->setRowLabel(QString());
    MSChart2->setShowLegend(true);
    for (size_t i = 0; i < groups.size(); ++i) {
        MSChart2->setColumn(int(i) + 1);
        MSChart2->setData(groups[i].sum.toDouble());
        MSChart2->setColumnLabel(AnalysisText::barLabel(groups[i].name, groups[i].sum));
    }
}

void frmAnalyse::List1_Click()
{
    const int row = selectedRow(List1);
    if (row < 0)
        return;
    selectRow(List3, row);
    const QString type = List1->item(row)->text();
    const QDate from = DTPicker1->value();
    const QDate to = DTPicker2->value();
    WorkProgress progress(host_, this, u"正在查询……"_s);
    if (!showResult(AnalysisSql::entriesOfType(from, to, type)))
        return;
    List2->clear();
    List4->clear();
    guarded(host_, [&] {
        // The statement reads the whole date range, whatever share of it the type holds.
        const auto reading = readingFor(Adodc3.connection(), from, to, -1);
        fillLists(List2, List4,
                  groupsOfResult(AnalysisSql::categoryAmounts(from, to, type, reading), reading,
                                 u"内容分类"_s, progress));
    });
    rebindGrid();
}

void frmAnalyse::List2_Click()
{
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    selectRow(List4, row);
    const QString category = List2->item(row)->text();
    if (!showResult(
            AnalysisSql::entriesOfCategory(DTPicker1->value(), DTPicker2->value(), category)))
        return;
    rebindGrid();
}

void frmAnalyse::List3_Click()
{
    selectRow(List1, selectedRow(List3));
}

void frmAnalyse::List4_Click()
{
    selectRow(List2, selectedRow(List4));
}

void frmAnalyse::CmdSave_Click()
{
    guarded(host_, [&] { exportRows(host_, this, Adodc3); });
}
