// The query tab of the analysis window: the entries of a date range grouped by type, the
// totals, the pie and bar charts, narrowing to one type or category, and the export.
#include "AnalysisSql.h"
#include "AnalysisText.h"
#include "Chart.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "DaySums.h"
#include "ExportRows.h"
#include "Guarded.h"
#include "Host.h"
#include "Recordset.h"
#include "WorkProgress.h"
#include "claim.h"
#include "frmAnalyse.h"

#include <QLabel>
#include <QLineEdit>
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
void fillLists(QListWidget *names, QListWidget *sums, const std::vector<DaySums::Group> &groups)
{
    for (const DaySums::Group &group : groups) {
        names->addItem(group.name);
        sums->addItem(group.sum.toString());
    }
}

} // namespace

DaySums::Range frmAnalyse::queryRange() const
{
    return {DTPicker1->value(), DTPicker2->value(), {}, {}, TextFind->text()};
}

std::optional<DaySums::Groups> frmAnalyse::showResult(const DaySums::Range &range, DaySums::By by,
                                                      const QString &source, WorkProgress &progress)
{
    std::optional<DaySums::Groups> grouped;
    guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] {
            // The groups first: they count the rows, so the grid reads none up front.
            DaySums::Groups groups =
                DaySums::groups(Adodc3.connect(), range, by, [&] { progress(0, 0); });
            Adodc3.setRecordSource(source, int(groups.entries));
            Adodc3.refresh();
            grouped = std::move(groups);
        });
    });
    return grouped;
}

void frmAnalyse::rebindGrid()
{
    DataGrid1->bind(Adodc3.sharedRecordset());
}

void frmAnalyse::CmdQuery_Click()
{
    for (QListWidget *list : {List1, List2, List3, List4})
        list->clear();
    const DaySums::Range range = queryRange();
    WorkProgress progress(host_, this, u"正在查询……"_s);
    const auto grouped =
        showResult(range, DaySums::By::Type,
                   AnalysisSql::entriesBetween(range.from, range.to, range.note), progress);
    if (!grouped)
        return;
    if (grouped->entries == 0) {
        host_.tell(u"没有符合条件的记录！"_s);
        CmdPrnt->setEnabled(false);
        rebindGrid();
        return;
    }
    showTypeGroups(grouped->groups);
    rebindGrid();
    CmdPrnt->setEnabled(true);
    CmdSave->setEnabled(true);
}

// The type lists, the totals and both charts for the groups of a query.
void frmAnalyse::showTypeGroups(const std::vector<DaySums::Group> &groups)
{
    fillLists(List1, List3, groups);
    Money income, expense;
    for (const DaySums::Group &group : groups) {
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
void frmAnalyse::drawExpensePie(const std::vector<DaySums::Group> &groups, Money expenseTotal)
{
    const auto expenseTypes =
        int(std::count_if(groups.begin(), groups.end(),
                          [](const DaySums::Group &g) { return AnalysisText::isExpense(g.name); }));
    MSChart3->setChartType(Chart::Type::Pie);
    MSChart3->setColumnCount(expenseTypes);
    MSChart3->setRowCount(1);
    MSChart3->setRow(1);
    MSChart3->setRowLabel(QString());
    MSChart3->setShowLegend(true);
    int column = expenseTypes;
    for (const DaySums::Group &group : groups) {
        if (!AnalysisText::isExpense(group.name))
            continue;
        MSChart3->setColumn(column--);
        MSChart3->setColumnLabel(AnalysisText::pieLabel(group.name, group.sum, expenseTotal));
        MSChart3->setData(group.sum.toDouble());
    }
}

// One bar per type, in list order.
void frmAnalyse::drawTypeBars(const std::vector<DaySums::Group> &groups)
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
    DaySums::Range range = queryRange();
    range.type = List1->item(row)->text();
    WorkProgress progress(host_, this, u"正在查询……"_s);
    const auto grouped = showResult(
        range, DaySums::By::Category,
        AnalysisSql::entriesOfType(range.from, range.to, *range.type, range.note), progress);
    if (!grouped)
        return;
    List2->clear();
    List4->clear();
    fillLists(List2, List4, grouped->groups);
    rebindGrid();
}

void frmAnalyse::List2_Click()
{
    const int row = selectedRow(List2);
    if (row < 0)
        return;
    selectRow(List4, row);
    DaySums::Range range = queryRange();
    range.category = List2->item(row)->text();
    WorkProgress progress(host_, this, u"正在查询……"_s);
    if (showResult(
            range, DaySums::By::Category,
            AnalysisSql::entriesOfCategory(range.from, range.to, *range.category, range.note),
            progress))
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
