// The entry tab of the bookkeeping window: income and expense entries are staged in 临时表,
// listed in DataGrid1 with the expense and income totals in its caption.
#include "frmRecord.h"

#include "AmountBox.h"
#include "Budgets.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "EnterPresses.h"
#include "EntryType.h"
#include "Guarded.h"
#include "Money.h"
#include "Named.h"
#include "Recordset.h"
#include "Sql.h"
#include "StagedEntries.h"
#include "TabOrder.h"
#include "TextLimit.h"
#include "claim.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small picture of a pocket calculator for the button that starts one.
QIcon calculatorPicture()
{
    // The picture is drawn at 48 by 48 on a transparent ground: a rounded body from (8, 3), 32
    // wide and 42 high, with a green display strip near its top.
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 70), 2));
    p.setBrush(QColor(230, 232, 238));
    p.drawRoundedRect(QRectF(8, 3, 32, 42), 5, 5);
    p.setBrush(QColor(170, 210, 170));
    p.drawRect(QRectF(13, 8, 22, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 90, 110));
    // Three rows of three keys, spaced 8 across and 7.5 down from (13, 21). The bottom row spans y
    // 36 to 41 and the right column x 29 to 35, both inside the body, which ends at y 45 and x 40.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRoundedRect(QRectF(13 + column * 8, 21 + row * 7.5, 6, 5), 1, 1);
    return QIcon(picture);
}

} // namespace

// Command2 is created here but connected by connectImportButtons, which the constructor calls
// after both tabs exist. Combo3's category check runs through this window's eventFilter, not a
// signal.
QWidget *frmRecord::buildEntryTab()
{
    DTPicker1 = named(new DatePicker(host_), u"DTPicker1"_s);
    Combo3 = named(new QComboBox, u"Combo3"_s);
    Text2 = named(new AmountBox, u"Text2"_s);
    Text1 = named(new QLineEdit, u"Text1"_s);
    Command1 = named(new QPushButton(u"保  存"_s), u"Command1"_s);
    Command2 = named(new QPushButton(u"从EXCEL临时表导入"_s), u"Command2"_s);
    Image1 = named(new QToolButton, u"Image1"_s);
    Label1 = named(new QLabel, u"Label1"_s);
    DataGrid1 = named(new DataGrid(host_), u"DataGrid1"_s);

    // Typed text is never added to the list, so the list holds only the categories Form_Load reads
    // from 内容分类. The completer offers every category that contains the typed text, matching case.
    Combo3->setEditable(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    Combo3->setMinimumWidth(130);
    Combo3->completer()->setCaseSensitivity(Qt::CaseSensitive);
    Combo3->completer()->setCompletionMode(QCompleter::PopupCompletion);
    Combo3->completer()->setFilterMode(Qt::MatchContains);
    Combo3->installEventFilter(this);
    limitText(Combo3->lineEdit(), TextLimit::kTypeOrCategory);
    limitText(Text1, TextLimit::kNote);
    Image1->setIcon(calculatorPicture());
    Image1->setIconSize(QSize(40, 40));
    Image1->setAutoRaise(true);
    Image1->setToolTip(u"计算器"_s);
    Image1->setAccessibleName(u"计算器"_s);
    // Edits in the grid raise AfterUpdate, which refreshes the totals in the caption; the Delete
    // key raises DeleteRequested.
    DataGrid1->setEditable(true);
    DataGrid1->setDeletable(true);

    auto *page = new QWidget;
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(u"收支日期："_s), 0, 0);
    fields->addWidget(DTPicker1, 0, 1);
    fields->addWidget(new QLabel(u"收支分项："_s), 0, 2);
    fields->addWidget(Combo3, 0, 3);
    fields->addWidget(new QLabel(u"收支金额："_s), 1, 0);
    fields->addWidget(Text2, 1, 1);
    fields->addWidget(new QLabel(u"备    注："_s), 1, 2);
    fields->addWidget(Text1, 1, 3);
    fields->addWidget(Command1, 0, 4);
    fields->addWidget(Command2, 1, 4);
    fields->addWidget(Image1, 0, 5, 2, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 2);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addWidget(Label1);
    layout->addWidget(DataGrid1, 1);
    tabOrder({DTPicker1, Combo3, Text2, Text1, Command1, Command2, Image1, DataGrid1->view()});
    enterPresses(page, Command1);

    // A key press only checks the category box; the lock is lifted only when Combo3_LostFocus
    // finds a known category.
    connect(Text2, &AmountBox::KeyPress, this, &frmRecord::Text2_KeyPress);
    connect(Command1, &QPushButton::clicked, this, &frmRecord::Command1_Click);
    connect(Image1, &QToolButton::clicked, this, &frmRecord::Image1_Click);
    connect(DataGrid1, &DataGrid::AfterUpdate, this, &frmRecord::DataGrid1_AfterUpdate);
    connect(DataGrid1, &DataGrid::DeleteRequested, this, &frmRecord::DataGrid1_DeleteRequested);
    return page;
}

// Sql::text quotes the category into the statement. The row count is read after the bracket
// closes, from the rows Adodc2 kept.
bool frmRecord::lookUpCategory(const QString &category)
{
    Adodc2.setRecordSource(u"SELECT * FROM 内容分类 WHERE 内容分类="_s + Sql::text(category));
    claim::withUnlocked(mainDb(), [&] { Adodc2.refresh(); });
    return Adodc2.recordset().recordCount() > 0;
}

// An unknown category: said, its text cleared, and the amount box locked until a known one.
void frmRecord::refuseCategory()
{
    host_.tell(u"没有该收支分类！"_s);
    Combo3->setEditText(QString());
    // The amount box stays read-only until Combo3_LostFocus finds a known category.
    Text2->setReadOnly(true);
    Combo3->setFocus();
}

void frmRecord::Combo3_LostFocus()
{
    // An empty box is left alone: there is no lookup, and the amount box keeps its state.
    const QString category = Combo3->currentText();
    if (category.isEmpty())
        return;
    bool known = false;
    // A lookup that fails is reported by guarded and changes nothing.
    if (!guarded(host_, [&] { known = lookUpCategory(category); }))
        return;
    if (known)
        Text2->setReadOnly(false);
    else
        refuseCategory();
}

void frmRecord::Text2_KeyPress(int)
{
    if (Combo3->currentText().isEmpty())
        Text2->setReadOnly(true);
}

void frmRecord::Command1_Click()
{
    const QString category = Combo3->currentText();
    // Both boxes must hold text before the amount is converted. amountToStore says why it refuses
    // and gives Text2 the focus itself.
    if (category.isEmpty() || Text2->text().isEmpty())
        return host_.tell(u"请输入数据！"_s);
    const std::optional<Money> amount = amountToStore(Text2);
    if (!amount)
        return;
    guarded(host_, [&] {
        // The category is checked again at save time rather than taken from the last focus change.
        // An unknown one is refused and no row is added.
        if (!lookUpCategory(category))
            return refuseCategory();
        // 收支类别 comes from the first matching 内容分类 row. It is stored with the entry and tells
        // showBudgetLine whether the entry is an expense.
        const QVariant type =
            Adodc2.recordset().valueAt(0, Adodc2.recordset().fieldIndex(u"收支类别"_s));
        Recordset &staged = Adodc3.recordset();
        staged.addNew();
        saveRow(staged, [&] {
            staged.setValue(u"收支日期"_s, DTPicker1->value());
            staged.setValue(u"内容分类"_s, category);
            staged.setValue(u"收支金额"_s, QVariant::fromValue(*amount));
            staged.setValue(u"备注"_s, Text1->text());
            staged.setValue(u"收支类别"_s, type);
        });
        // Totals are recomputed from the staged rows before the grid is bound again, so the
        // caption counts the new row.
        showStagedTotals();
        DataGrid1->bind(Adodc3.sharedRecordset());
        showBudgetLine(category, DTPicker1->value(), type);
        // The date and category stay for the next entry; the note and amount are cleared, and the
        // amount box takes the focus.
        Text1->clear();
        Text2->clear();
        Text2->setFocus();
    });
}

void frmRecord::showStagedTotals()
{
    DataGrid1->setCaption(StagedEntries::caption(StagedEntries::totals(*Adodc3.connection())));
}

void frmRecord::showStagedRows()
{
    showStagedTotals();
    DataGrid1->bind(Adodc3.sharedRecordset());
}

void frmRecord::showBudgetLine(const QString &category, const QDate &day, const QVariant &type)
{
    // The text and red colour of the last line are cleared first, so an income or an unbudgeted
    // category leaves the line empty.
    Label1->clear();
    Label1->setStyleSheet(QString());
    Connection &db = *Adodc3.connection();
    const std::optional<Money> budget = Budgets::of(db, category);
    if (!budget || !EntryType::isExpense(type.toString()))
        return;
    // Spending is summed for the month of the entry's date, which may not be the current month;
    // today's date is passed to spentLine separately.
    const Money spent = Budgets::spentInMonth(db, category, day);
    Label1->setText(Budgets::spentLine(category, day, host_.now().date(), spent, *budget));
    if (Budgets::isOver(spent, *budget))
        Label1->setStyleSheet(u"color: #c62828;"_s);
}

void frmRecord::DataGrid1_AfterUpdate()
{
    // Skipped once Form_Unload has begun closing the window.
    if (unloading_)
        return;
    guarded(host_, [&] { showStagedTotals(); });
}

// The Delete key in the grid: the selected staged rows go, in one transaction, once confirmed.
void frmRecord::DataGrid1_DeleteRequested(const QList<int> &rows)
{
    // The question defaults to No; any other answer leaves the rows as they are.
    if (host_.ask(u"确定要删除选中的 %1 条暂存记录吗？"_s.arg(rows.size()), QString(),
                  Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
        return;
    guarded(host_, [&] {
        // Rows are deleted from the recordset the grid shows, then the grid is bound again with
        // new totals.
        DataGrid1->model()->recordset().deleteRows(rows);
        showStagedRows();
    });
}
