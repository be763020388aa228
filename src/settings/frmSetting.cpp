/*
 * Builds the settings window and handles its type, category, backup-folder, password and restore
 * actions. The constructor creates the widgets and lays out four frames; the budget and recurring
 * frames come from frmSettingMonthly.cpp. Form_Load points four data controls at the main database
 * and then fills the boxes, the combo and the grids from them. The buttons write through those
 * controls: types go to Adodc1, categories to Adodc2 under the type chosen in Combo1, and settings
 * go through storeSetting into the first row of Adodc3. Edits typed into DataGrid1 are checked by
 * typeEditRefusal, and DataGrid1_AfterUpdate reloads Combo1 from the table.
 */
#include "frmSetting.h"

#include "AmountBox.h"
#include "BackupCopy.h"
#include "CheckedCells.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Guarded.h"
#include "Named.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "RecordsetWalk.h"
#include "Restore.h"
#include "TabOrder.h"
#include "TextLimit.h"
#include "claim.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The record sources of Adodc1 to Adodc4, in that order. kCategories is a query sorted by type, so
// the categories of one type sit together; the others are table names.
const QString kTypes = u"收支类别"_s;
const QString kCategories = u"SELECT * FROM 内容分类 ORDER BY 收支类别"_s;
const QString kSettings = u"设置表"_s;
const QString kRecurring = u"定期表"_s;

// A field of the first row, "" when the table has no row or the value is Null.
QString firstRowText(Recordset &settings, const QString &field)
{
    if (settings.recordCount() == 0)
        return QString();
    // The settings live only in the first row, so the cursor is moved there before reading; this
    // also moves the recordset's current row.
    settings.moveFirst();
    return settings.value(field).toString();
}

} // namespace

// Each widget is passed through named() with its member's name as the object name.
frmSetting::frmSetting(Host &host, QWidget *parent)
    : ChildWindow(parent), host_(host), Text1(named(new QLineEdit, u"Text1"_s)),
      Command1(named(new QPushButton(u"增加分类"_s), u"Command1"_s)),
      Text2(named(new QLineEdit, u"Text2"_s)), Combo1(named(new QComboBox, u"Combo1"_s)),
      Command2(named(new QPushButton(u"增加分项"_s), u"Command2"_s)),
      DataGrid1(named(new DataGrid(host), u"DataGrid1"_s)),
      DataGrid2(named(new DataGrid(host), u"DataGrid2"_s)), Text3(named(new QLineEdit, u"Text3"_s)),
      Command3(named(new QPushButton(u"设置默认备份路径"_s), u"Command3"_s)),
      Text4(named(new QLineEdit, u"Text4"_s)),
      Command4(named(new QPushButton(u"更改登录密码"_s), u"Command4"_s)),
      Command5(named(new QPushButton(u"从备份恢复"_s), u"Command5"_s))
{
    setObjectName(u"frmSetting"_s);
    setWindowTitle(u"设置"_s);
    Combo1->setEditable(false); // only the listed types can be chosen
    Combo1->setMinimumWidth(120);
    Text3->setReadOnly(true); // only the folder browser sets the folder
    limitText(Text1, TextLimit::kTypeOrCategory);
    limitText(Text2, TextLimit::kTypeOrCategory);
    limitText(Text4, TextLimit::kPassword);
    DataGrid1->setEditable(true);
    // CheckedCells gets the length limit and this window's rule for a typed type name, so a grid
    // edit meets the same checks as an addition.
    DataGrid1->view()->setItemDelegate(new CheckedCells(
        host, TextLimit::kTypeOrCategory,
        [this](const QString &type) { return typeEditRefusal(type); }, this));
    DataGrid1->setMinimumHeight(160);
    DataGrid2->setMinimumHeight(160);

    auto *types = named(new QGroupBox(u"收支类别设置"_s), u"Frame1"_s);
    auto *typeGrid = new QGridLayout(types);
    typeGrid->addWidget(new QLabel(u"收支分类："_s), 0, 0);
    typeGrid->addWidget(Text1, 1, 0);
    typeGrid->addWidget(Command1, 1, 1);
    typeGrid->addWidget(new QLabel(u"收支分项："_s), 0, 2);
    typeGrid->addWidget(Text2, 1, 2);
    typeGrid->addWidget(new QLabel(u"收支分类："_s), 0, 3);
    typeGrid->addWidget(Combo1, 1, 3);
    typeGrid->addWidget(Command2, 1, 4);
    typeGrid->addWidget(DataGrid1, 2, 0, 1, 2);
    typeGrid->addWidget(DataGrid2, 2, 2, 1, 3);
    typeGrid->setColumnStretch(0, 1);
    typeGrid->setColumnStretch(2, 1);
    typeGrid->setColumnStretch(3, 1);

    auto *basic = named(new QGroupBox(u"基本设置"_s), u"Frame2"_s);
    auto *basicGrid = new QGridLayout(basic);
    basicGrid->addWidget(new QLabel(u"自动备份默认路径："_s), 0, 0);
    basicGrid->addWidget(Text3, 0, 1);
    basicGrid->addWidget(Command3, 0, 2);
    basicGrid->addWidget(new QLabel(u"登录密码："_s), 1, 0);
    basicGrid->addWidget(Text4, 1, 1);
    basicGrid->addWidget(Command4, 1, 2);
    basicGrid->addWidget(Command5, 2, 2);
    basicGrid->setColumnStretch(1, 1);

    auto *layout = new QGridLayout(this);
    layout->addWidget(types, 0, 0);
    // buildBudgetFrame and buildRecurringFrame assign Grid1, Combo2 through DataGrid3. They must
    // run here, before the tabOrder call below reads those members.
    layout->addWidget(buildBudgetFrame(), 0, 1);
    layout->addWidget(buildRecurringFrame(), 1, 0, 1, 2);
    layout->addWidget(basic, 2, 0, 1, 2);
    // The type frame takes three parts of the width and the budget frame one.
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(0, 1);
    // The new frames in reading order: after the category grid, before the basic settings.
    tabOrder({DataGrid2->view(), Grid1, Combo2, Text5, Text6, Spin1, DTPicker1, Command6, Command7,
              Command8, DataGrid3->view(), Text3});
    resize(960, 640);

    connect(Command1, &QPushButton::clicked, this, &frmSetting::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmSetting::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &frmSetting::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmSetting::Command4_Click);
    connect(Command5, &QPushButton::clicked, this, &frmSetting::Command5_Click);
    connect(DataGrid1, &DataGrid::AfterUpdate, this, &frmSetting::DataGrid1_AfterUpdate);
}

void frmSetting::Form_Load()
{
    const QString db = ProgramFiles::mainDb(host_);
    // All four controls open inside one claim::withUnlocked call on the main database. If
    // guardedOrEnd reports failure, nothing below runs.
    const bool opened = guardedOrEnd(host_, [&] {
        claim::withUnlocked(db, [&] {
            const std::pair<DataControl *, QString> controls[] = {{&Adodc1, kTypes},
                                                                  {&Adodc2, kCategories},
                                                                  {&Adodc3, kSettings},
                                                                  {&Adodc4, kRecurring}};
            for (const auto &[control, source] : controls) {
                control->setConnectionString(ConnectionText::formA(db));
                control->setRecordSource(source);
                control->refresh();
            }
        });
    });
    if (!opened)
        return;

    // The boxes are emptied before the reload, so text typed in an earlier showing does not carry
    // over.
    Text1->clear();
    Text2->clear();
    Combo1->clear();
    // From here each step reports its own failure and the load goes on with the next.
    guarded(host_, [&] { Text3->setText(firstRowText(Adodc3.recordset(), u"路径"_s)); });
    guarded(host_, [&] { Text4->setText(firstRowText(Adodc3.recordset(), u"密码"_s)); });
    // Combo1 is filled before the grids bind. loadMonthlyFrames comes last because it reads Adodc2
    // and Adodc4, which are open by now.
    reloadTypes();
    DataGrid1->bind(Adodc1.sharedRecordset());
    DataGrid2->bind(Adodc2.sharedRecordset());
    loadMonthlyFrames();
}

// The types of Combo1, in the table's order; no type is chosen afterwards.
void frmSetting::reloadTypes()
{
    Combo1->clear();
    guarded(host_, [&] { addColumnToList(Combo1, Adodc1.recordset(), u"收支类别"_s); });
    // Index -1 leaves no type chosen, and Command2_Click refuses while currentIndex() is below 0,
    // so the user must pick one.
    Combo1->setCurrentIndex(-1);
}

void frmSetting::Command1_Click()
{
    const QString type = Text1->text();
    if (type.isEmpty())
        return host_.tell(u"请输入收支类别！"_s);
    guarded(host_, [&] {
        Recordset &types = Adodc1.recordset();
        // A type that is already present is kept as it is, without a message; the grid is still
        // rebound and Text1 cleared.
        if (!containsValue(types, u"收支类别"_s, type)) {
            types.addNew();
            types.setValue(u"收支类别"_s, type);
            types.update();
        }
    });
    DataGrid1->bind(Adodc1.sharedRecordset());
    Text1->clear();
}

void frmSetting::Command2_Click()
{
    const QString category = Text2->text();
    // Both a name and a chosen type are needed, and either one missing gives the same message.
    if (category.isEmpty() || Combo1->currentIndex() < 0)
        return host_.tell(u"请输入类别！"_s);
    guarded(host_, [&] {
        Recordset &categories = Adodc2.recordset();
        // Duplicates are found by category name alone, across all types. For example, an existing
        // 餐饮 under one type blocks adding 餐饮 under another type.
        if (containsValue(categories, u"内容分类"_s, category))
            return;
        categories.addNew();
        categories.setValue(u"内容分类"_s, category);
        categories.setValue(u"收支类别"_s, Combo1->currentText());
        categories.update();
        // Read the list again so the new category stands among those of its type.
        claim::withUnlocked(ProgramFiles::mainDb(host_), [&] { Adodc2.refresh(); });
    });
    DataGrid2->bind(Adodc2.sharedRecordset());
    // This updates the budget grid and Combo2 so the new category can be chosen there at once.
    reloadCategoryLists();
    Text2->clear();
}

// Stores a value in the first row of 设置表; the first value stored in an empty table creates
// the row and says so.
void frmSetting::storeSetting(const QString &field, const QString &value,
                              const QString &initialised)
{
    guarded(host_, [&] {
        Recordset &settings = Adodc3.recordset();
        // On an empty table the value creates the row and the message is shown; later calls move
        // to row one and overwrite that field. For example, setting the path first and then the
        // password gives one row holding both.
        const bool firstRow = settings.recordCount() == 0;
        if (firstRow)
            settings.addNew();
        else
            settings.moveFirst();
        settings.setValue(field, value);
        settings.update();
        if (firstRow)
            host_.tell(initialised);
    });
}

void frmSetting::Command3_Click()
{
    // The browser starts in the program's folder.
    const std::optional<QString> folder = host_.browseForFolder(this, host_.programFolder());
    if (!folder || folder->isEmpty())
        return; // cancelled, or not a folder of the file system
    Text3->setText(*folder);
    storeSetting(u"路径"_s, *folder, u"已初始化默认备份路径！"_s);
}

void frmSetting::Command4_Click()
{
    // Text4's text is stored as typed.
    storeSetting(u"密码"_s, Text4->text(), u"已初始化登录密码！"_s);
}

// Replaces the database with a chosen backup, after checking it and backing up the current
// database as an exit does; then the program ends, so no window goes on with the old data.
void frmSetting::Command5_Click()
{
    const QString folder = Text3->text();
    // The same folder is used twice: the open dialog starts there, and the current database is
    // copied there before replacing. That folder is Text3's, or the program's folder when Text3 is
    // empty.
    const QString firstBackupIn = folder.isEmpty() ? host_.programFolder() : folder;
    const std::optional<QString> chosen =
        host_.openFileName(this, firstBackupIn, u"备份文件 (*.bak);;所有文件 (*)"_s);
    if (!chosen)
        return;
    const QString db = ProgramFiles::mainDb(host_);
    std::unique_ptr<Restore::Candidate> candidate;
    // The candidate is built before anything is asked. If building it throws, guarded reports it
    // and the restore stops without replacing anything.
    if (!guarded(host_, [&] { candidate = std::make_unique<Restore::Candidate>(*chosen, db); }))
        return;
    const QString question =
        u"将用备份 %1 替换当前数据库，当前数据库会先备份到%2。要继续吗？"_s.arg(
            QDir::toNativeSeparators(*chosen), folder.isEmpty() ? u"程序文件夹"_s : u"备份路径"_s);
    if (host_.ask(question, QString(), Host::Buttons::YesNo) != Host::Answer::Yes)
        return;
    QString saved;
    // The backup of the current database comes first. If it throws, the error is rethrown with a
    // prefix saying nothing was restored, and putInPlace is not reached.
    const bool restored = guarded(host_, [&] {
        try {
            saved = BackupCopy::make(db, firstBackupIn, BackupCopy::baseNameAt(host_.now()));
        } catch (const StorageError &error) {
            throw StorageError(u"无法先备份当前数据库，没有恢复：\n"_s + error.message());
        }
        candidate->putInPlace();
    });
    if (!restored)
        return;
    host_.tell(u"数据已从备份恢复，程序将退出，请重新启动。\n恢复前的数据库已备份为：\n"_s +
               QDir::toNativeSeparators(saved));
    // endProgram is declared noreturn, so no window goes on with the replaced database.
    host_.endProgram();
}

// An edit of a type in the grid is checked as an addition is: no empty name, no second type of
// the same name.
QString frmSetting::typeEditRefusal(const QString &type)
{
    if (type.isEmpty())
        return u"请输入收支类别！"_s;
    bool taken = false;
    // The name is compared against every row of Adodc1.
    guarded(host_, [&] { taken = containsValue(Adodc1.recordset(), u"收支类别"_s, type); });
    // An empty string means the edit is accepted; otherwise the string is the message to show.
    return taken ? u"该收支分类已存在！"_s : QString();
}

void frmSetting::DataGrid1_AfterUpdate()
{
    // After a grid edit of a type name, Combo1 is rebuilt so it lists the new names.
    reloadTypes();
}
