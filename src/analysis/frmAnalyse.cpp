/*
 * Builds the analysis window and prepares its first state. The constructor creates every widget
 * under its object name. It lays out the query tab (dates, note filter, four lists with totals, an
 * editable grid and two charts) and the charts tab (four combo boxes over a line chart), then
 * connects buttons, lists, combos and grid signals to the slots the header declares. Form_Load
 * later sets the date range, clears the totals and gives Adodc1 to Adodc3 their connection string.
 * It also fills Combo5 with its groupings and Combo4 with the two fixed series plus the types read
 * from 收支类别.
 */
#include "frmAnalyse.h"

#include "CellEdit.h"
#include "Chart.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "EnterPresses.h"
#include "Guarded.h"
#include "Host.h"
#include "ListKeys.h"
#include "Named.h"
#include "ProgramFiles.h"
#include "RecordsetWalk.h"
#include "StorageError.h"
#include "TabKeys.h"
#include "TabOrder.h"
#include "TextLimit.h"
#include "claim.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Every list of the query tab is built here. Each allows one selected row at a time and keeps a
// width between 84 and 130 pixels, so the four lists stay a narrow block beside the grid.
QListWidget *list(const QString &name)
{
    auto *list = named(new QListWidget, name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    selectRowsByKeys(list); // selecting a row narrows: the keyboard reaches every row
    list->setMinimumWidth(84);
    list->setMaximumWidth(130);
    return list;
}

// A drop-down list: only listed choices can be taken, or (typed) any text may stand in it.
QComboBox *comboBox(const QString &name, bool typed)
{
    // NoInsert keeps typed text out of the item list, so an editable combo holds the text without
    // turning it into a choice; at most 20 items show before the list scrolls.
    auto *combo = named(new QComboBox, name);
    combo->setEditable(typed);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(110);
    combo->setMaxVisibleItems(20);
    return combo;
}

} // namespace

// Members are initialised in the header's declaration order, not the order written here; host_
// comes before the pickers there, so DatePicker can be built from it.
frmAnalyse::frmAnalyse(Host &host, QWidget *parent)
    : ChildWindow(parent), host_(host), SSTab1(named(new QTabWidget, u"SSTab1"_s)),
      DTPicker1(named(new DatePicker(host_), u"DTPicker1"_s)),
      DTPicker2(named(new DatePicker(host_), u"DTPicker2"_s)),
      TextFind(named(new QLineEdit, u"TextFind"_s)),
      CmdQuery(named(new QPushButton(u"查  询"_s), u"CmdQuery"_s)),
      CmdSave(named(new QPushButton(u"导至EXCEL"_s), u"CmdSave"_s)),
      CmdPrnt(named(new QPushButton(u"打  印"_s), u"CmdPrnt"_s)),
      CmdDelete(named(new QPushButton(u"删  除"_s), u"CmdDelete"_s)), List1(list(u"List1"_s)),
      List3(list(u"List3"_s)), List2(list(u"List2"_s)), List4(list(u"List4"_s)),
      Label30(named(new QLabel, u"Label30"_s)), Label33(named(new QLabel, u"Label33"_s)),
      Label5(named(new QLabel, u"Label5"_s)), DataGrid1(named(new DataGrid(host), u"DataGrid1"_s)),
      MSChart2(named(new Chart, u"MSChart2"_s)), MSChart3(named(new Chart, u"MSChart3"_s)),
      Combo4(comboBox(u"Combo4"_s, false)), Combo5(comboBox(u"Combo5"_s, false)),
      Combo6(comboBox(u"Combo6"_s, true)), Combo7(comboBox(u"Combo7"_s, true)),
      MSChart1(named(new Chart, u"MSChart1"_s))
{
    setObjectName(u"frmAnalyse"_s);
    setWindowTitle(u"数据分析"_s);
    // The two tab builders only place members that the initialiser list already made; tab 0 is the
    // query, tab 1 the charts.
    SSTab1->addTab(queryTab(), u"收支查询"_s);
    SSTab1->addTab(chartsTab(), u"收支分析"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(SSTab1);
    switchTabsByKeys(this, SSTab1);
    DTPicker1->setFocus(); // the window opens on the start date
    resize(980, 660);

    // Export, print and delete have nothing to act on before a query; delete is switched on later
    // only while the grid has selected rows.
    CmdSave->setEnabled(false);
    CmdPrnt->setEnabled(false);
    CmdDelete->setEnabled(false);
    // MSChart2 and MSChart3 sit on the query tab; MSChart1's type is set in Form_Load instead.
    MSChart2->setChartType(Chart::Type::Bar);
    MSChart3->setChartType(Chart::Type::Pie);

    connect(CmdQuery, &QPushButton::clicked, this, &frmAnalyse::CmdQuery_Click);
    connect(CmdSave, &QPushButton::clicked, this, &frmAnalyse::CmdSave_Click);
    connect(CmdPrnt, &QPushButton::clicked, this, &frmAnalyse::CmdPrnt_Click);
    connect(CmdDelete, &QPushButton::clicked, this, &frmAnalyse::CmdDelete_Click);
    // Edits and deletions asked for in the grid go to slots that change the stored entries the
    // grid lists.
    connect(DataGrid1, &DataGrid::EditRequested, this, &frmAnalyse::DataGrid1_EditRequested);
    connect(DataGrid1, &DataGrid::DeleteRequested, this, &frmAnalyse::DataGrid1_DeleteRequested);
    // Delete follows the selection: any selected row enables it, and an emptied selection disables
    // it again.
    connect(DataGrid1, &DataGrid::SelectionChanged, this,
            [this] { CmdDelete->setEnabled(DataGrid1->hasSelectedRows()); });
    // A list's Click is a change of its selected row, by mouse or keyboard.
    connect(List1, &QListWidget::itemSelectionChanged, this, &frmAnalyse::List1_Click);
    connect(List2, &QListWidget::itemSelectionChanged, this, &frmAnalyse::List2_Click);
    connect(List3, &QListWidget::itemSelectionChanged, this, &frmAnalyse::List3_Click);
    connect(List4, &QListWidget::itemSelectionChanged, this, &frmAnalyse::List4_Click);
    // A combo box's Click is a choice from its list; typed text starts nothing.
    connect(Combo4, &QComboBox::activated, this, &frmAnalyse::Combo4_Click);
    connect(Combo5, &QComboBox::activated, this, &frmAnalyse::Combo5_Click);
    connect(Combo6, &QComboBox::activated, this, &frmAnalyse::Combo6_Click);
    connect(Combo7, &QComboBox::activated, this, &frmAnalyse::Combo7_Click);
}

// Lays out tab 0 in three rows: the query controls, the lists beside the grid, and the two charts.
// The middle and chart rows share the spare height equally, while the top row keeps its natural
// height.
QWidget *frmAnalyse::queryTab()
{
    auto *page = new QWidget;
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"从"_s));
    top->addWidget(DTPicker1);
    top->addSpacing(8);
    top->addWidget(new QLabel(u"到"_s));
    top->addWidget(DTPicker2);
    top->addSpacing(8);
    auto *findLabel = new QLabel(u"备注包含"_s);
    findLabel->setBuddy(TextFind);
    top->addWidget(findLabel);
    // The filter takes no more than the limit the grid's note cells use, the same
    // TextLimit::kNote.
    limitText(TextFind, TextLimit::kNote);
    TextFind->setMinimumWidth(120);
    top->addWidget(TextFind);
    top->addSpacing(16);
    for (QPushButton *button : {CmdQuery, CmdSave, CmdPrnt, CmdDelete}) {
        button->setMinimumWidth(90);
        top->addWidget(button);
    }
    top->addStretch(1);

    auto *lists = new QGridLayout;
    // Each caption goes in row 0 above its list in row 1; List3 stands beside List1 and List4
    // beside List2, so a column of names is followed by its column of amounts.
    const std::pair<const char16_t *, QListWidget *> columns[] = {
        {u"收支分类", List1}, {u"金额", List3}, {u"收支分项", List2}, {u"金额", List4}};
    for (int c = 0; c < 4; ++c) {
        lists->addWidget(new QLabel(QString::fromUtf16(columns[c].first)), 0, c);
        lists->addWidget(columns[c].second, 1, c);
    }
    auto *totals = new QHBoxLayout;
    for (QLabel *label : {Label30, Label33, Label5}) {
        label->setMinimumWidth(100);
        totals->addWidget(label);
    }
    // The three total labels share one row spanning all four list columns.
    lists->addLayout(totals, 2, 0, 1, 4);
    DataGrid1->setMinimumWidth(380);
    // The stored entries the grid lists are corrected in place (F2) and deleted (Delete); their
    // type follows the category and is never typed.
    DataGrid1->setDeletable(true);
    // The category cell starts with no options to choose from; a category outside its options is
    // refused with the given message.
    DataGrid1->setCellEdits({
        {u"收支日期"_s, CellEdit::date()},
        {u"内容分类"_s, CellEdit::choice({}, u"没有该收支分类！"_s)},
        {u"收支金额"_s, CellEdit::amount()},
        {u"备注"_s, CellEdit::text(TextLimit::kNote)},
    });

    auto *middle = new QHBoxLayout;
    // The lists keep their natural width (stretch 0) and the grid takes all the remaining width.
    middle->addLayout(lists, 0);
    middle->addWidget(DataGrid1, 1);

    auto *charts = new QHBoxLayout;
    charts->addWidget(MSChart2, 1);
    charts->addWidget(MSChart3, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(charts, 1);

    // The order follows the screen from left to right, so List3 comes between List1 and List2, and
    // the grid comes last.
    tabOrder({DTPicker1, DTPicker2, TextFind, CmdQuery, CmdSave, CmdPrnt, CmdDelete, List1, List3,
              List2, List4, DataGrid1->view()});
    enterPresses(page, CmdQuery);
    // Ctrl+F: the note box, from anywhere in this window.
    auto *find = new QShortcut(QKeySequence::Find, this);
    // WidgetWithChildrenShortcut makes Ctrl+F work while focus is anywhere inside this window and
    // in no other window. The query tab is selected first because TextFind lives on it.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        SSTab1->setCurrentIndex(0);
        TextFind->setFocus();
        TextFind->selectAll();
    });
    return page;
}

// Lays out tab 1: each combo gets a caption label as its buddy, all in one row above the line
// chart, which takes all the spare height.
QWidget *frmAnalyse::chartsTab()
{
    auto *page = new QWidget;
    auto *choices = new QHBoxLayout;
    const std::pair<const char16_t *, QComboBox *> combos[] = {
        {u"收支分类", Combo4}, {u"按", Combo5}, {u"从", Combo6}, {u"到", Combo7}};
    for (const auto &[caption, combo] : combos) {
        auto *label = new QLabel(QString::fromUtf16(caption));
        label->setBuddy(combo);
        choices->addWidget(label);
        choices->addWidget(combo);
        choices->addSpacing(8);
    }
    choices->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(choices);
    layout->addWidget(MSChart1, 1);
    tabOrder({Combo4, Combo5, Combo6, Combo7});
    return page;
}

QString frmAnalyse::mainDb() const
{
    return ProgramFiles::mainDb(host_);
}

void frmAnalyse::Form_Load()
{
    // The range runs from the first day of the current month through today; on the 15th, for
    // example, it covers days 1 to 15.
    const QDate today = host_.now().date();
    DTPicker1->setValue(QDate(today.year(), today.month(), 1));
    DTPicker2->setValue(today);
    for (QLabel *label : {Label30, Label33, Label5})
        label->clear();

    // A failure here is told; the window still opens, with only the fixed series to chart.
    const bool opened = guarded(host_, [&] {
        claim::withUnlocked(mainDb(), [&] {
            // One connection text serves all three controls; only Adodc2 is read here, the table
            // 收支类别 for Combo4.
            const QString connection = ConnectionText::formA(mainDb());
            for (DataControl *control : {&Adodc1, &Adodc2, &Adodc3})
                control->setConnectionString(connection);
            Adodc2.setRecordSource(u"收支类别"_s);
            Adodc2.refresh();
        });
    });

    // Clearing first keeps a repeated Form_Load from adding the choices twice.
    for (QComboBox *combo : {Combo4, Combo5, Combo6, Combo7})
        combo->clear();
    Combo5->addItems({u"月份"_s, u"年份"_s, u"日期"_s});

    // The line chart draws a single series (column 1), the one chosen in Combo4.
    MSChart1->setChartType(Chart::Type::Line);
    MSChart1->setColumnCount(1);
    MSChart1->setColumn(1);

    // The two fixed series are added before the read types, so they are there even when the
    // database could not be opened.
    Combo4->addItems({u"总收入"_s, u"总支出"_s});
    if (opened) {
        // Rows that cannot be read are passed over: the two fixed series always stay.
        try {
            addColumnToList(Combo4, Adodc2.recordset(), u"收支类别"_s);
        } catch (const StorageError &) {
        }
    }
    // No series and no grouping start selected. QComboBox::activated fires only on a user's
    // choice, so this reset starts no chart.
    Combo4->setCurrentIndex(-1);
    Combo5->setCurrentIndex(-1);
}
