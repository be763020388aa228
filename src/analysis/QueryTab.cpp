// The query tab of the analysis window: the entries of a date range grouped by type, the
// totals, the pie and bar charts, narrowing to one type or category, and the export.
#include "AnalysisSql.h"
#include "AnalysisText.h"
#include "Chart.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "DaySums.h"
#include "EntryRows.h"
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
#include <QSignalBlocker>
#include <QTableView>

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

// Selects the row of a group name, and the same row of its sums; none when it is not listed.
void chooseRow(QListWidget *names, QListWidget *sums, const QString &name)
{
    for (int row = 0; row < names->count(); ++row)
        if (names->item(row)->text() == name) {
            names->setCurrentRow(row);
            sums->setCurrentRow(row);
            return;
        }
}

} // namespace

DaySums::Range frmAnalyse::queryRange() const
{
    return {DTPicker1->value(), DTPicker2->value(), {}, {}, TextFind->text()};
}

DaySums::Groups frmAnalyse::openResult(const DaySums::Range &range, DaySums::By by,
                                       WorkProgress &progress)
{
    Connection &db = Adodc3.connect();
    // The groups first: they count the rows, so the grid reads none up front.
    DaySums::Groups groups = DaySums::groups(db, range, by, [&] { progress(0, 0); });
    Adodc3.setRecordSource(AnalysisSql::entries(range), int(groups.entries));
    Adodc3.refresh();
    DataGrid1->cellEdit(u"内容分类"_s)->setChoices(EntryRows::categories(db));
    return groups;
}

std::optional<DaySums::Groups> frmAnalyse::showResult(const Listed &listed, DaySums::By by,
                                                      WorkProgress &progress)
{
    std::optional<DaySums::Groups> grouped;
    guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] { grouped = openResult(listed.range, by, progress); });
        listed_ = listed;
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
    WorkProgress progress(host_, this, u"正在查询……"_s);
    const auto grouped = showResult({queryRange(), std::nullopt}, DaySums::By::Type, progress);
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
    const QString type = List1->item(row)->text();
    DaySums::Range range = queryRange();
    range.type = type;
    WorkProgress progress(host_, this, u"正在查询……"_s);
    const auto grouped = showResult({range, type}, DaySums::By::Category, progress);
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
    const int typeRow = selectedRow(List1);
    const std::optional<QString> type =
        typeRow < 0 ? std::nullopt : std::optional(List1->item(typeRow)->text());
    WorkProgress progress(host_, this, u"正在查询……"_s);
    if (showResult({range, type}, DaySums::By::Category, progress))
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

// --- corrections ---------------------------------------------------------------------------

void frmAnalyse::relist(std::optional<qint64> keep, int near, int column)
{
    const Listed listed = *listed_;
    DaySums::Range whole = listed.range;
    whole.type.reset();
    whole.category.reset();
    const bool narrowed = listed.range.type || listed.range.category;
    DaySums::Groups types, categories;
    WorkProgress progress(host_, this, u"正在查询……"_s);
    claim::withUnlocked(mainDb(), [&] {
        const DaySums::Groups shown = openResult(
            listed.range, narrowed ? DaySums::By::Category : DaySums::By::Type, progress);
        const auto tick = [&] { progress(0, 0); };
        types =
            narrowed ? DaySums::groups(Adodc3.connect(), whole, DaySums::By::Type, tick) : shown;
        if (listed.range.type) {
            categories = shown;
        } else if (listed.listedType) {
            DaySums::Range ofType = whole;
            ofType.type = listed.listedType;
            categories = DaySums::groups(Adodc3.connect(), ofType, DaySums::By::Category, tick);
        }
    });

    // The lists are filled and their rows chosen again without narrowing anew: the grid lists
    // what they choose already.
    const QSignalBlocker blockers[] = {QSignalBlocker(List1), QSignalBlocker(List2),
                                       QSignalBlocker(List3), QSignalBlocker(List4)};
    for (QListWidget *list : {List1, List2, List3, List4})
        list->clear();
    showTypeGroups(types.groups);
    if (listed.listedType) {
        chooseRow(List1, List3, *listed.listedType);
        fillLists(List2, List4, categories.groups);
        if (listed.range.category)
            chooseRow(List2, List4, *listed.range.category);
    }
    rebindGrid();
    const Recordset &rows = Adodc3.recordset();
    CmdPrnt->setEnabled(rows.recordCount() > 0);
    const int row = keep ? rows.rowOf(*keep) : -1;
    DataGrid1->showRow(row >= 0 ? row : std::min(near, rows.recordCount() - 1), column);
}

// A cell of the grid the user corrected: that entry alone changes, by its rowid.
void frmAnalyse::DataGrid1_EditRequested(int row, int column, const QVariant &value)
{
    guarded(host_, [&] {
        Recordset &shown = DataGrid1->model()->recordset();
        const QString field = shown.fieldName(column);
        const std::optional<qint64> entry = shown.rowidAt(row);
        bool known = true;
        claim::changeUnlocked(mainDb(), shown.connection(), [&] {
            shown.moveTo(row);
            known = EntryRows::change(shown, field, value);
        });
        if (!known)
            return host_.tell(u"没有该收支分类！"_s);
        emit storedDataChanged();
        relist(entry, row, column);
    });
    DataGrid1->view()->setFocus(); // on with the next cell, wherever the editor left the focus
}

void frmAnalyse::CmdDelete_Click()
{
    if (DataGrid1->hasSelectedRows())
        deleteEntries(DataGrid1->selectedRows());
}

void frmAnalyse::DataGrid1_DeleteRequested(const QList<int> &rows)
{
    deleteEntries(rows);
}

// The selected entries go, in one transaction, once confirmed; the grid then lists the rows
// after them.
void frmAnalyse::deleteEntries(const QList<int> &rows)
{
    if (rows.isEmpty() || !DataGrid1->model())
        return;
    if (host_.ask(u"确定要删除选中的 %1 条收支记录吗？"_s.arg(rows.size()), QString(),
                  Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
        return;
    guarded(host_, [&] {
        Recordset &shown = DataGrid1->model()->recordset();
        {
            WorkProgress progress(host_, this, u"正在删除……"_s);
            claim::changeUnlocked(mainDb(), shown.connection(), [&] {
                shown.deleteRows(rows, [&](int done, int total) { progress(done, total); });
            });
        }
        emit storedDataChanged();
        relist(std::nullopt, rows.first(), 0);
    });
    DataGrid1->view()->setFocus();
}
