#pragma once

#include "ChildWindow.h"
#include "DataControl.h"

#include <functional>

class AmountBox;
class DataGrid;
class DatePicker;
class Host;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The settings window: the types and categories of entries, the monthly budgets, the recurring
// entries, the login password, the default backup folder, and restoring the database from a
// backup. The budgets and recurring entries live in frmSettingMonthly.cpp.
class frmSetting : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmSetting(Host &host, QWidget *parent = nullptr);

public slots:
    void Form_Load() override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void DataGrid1_AfterUpdate();
    // Recurring entries: add, change, delete, and the chosen row into the boxes.
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void DataGrid3_RowColChange();
    void DataGrid3_DeleteRequested(const QList<int> &rows);

private:
    QGroupBox *buildBudgetFrame();
    QGroupBox *buildRecurringFrame();
    void loadMonthlyFrames();
    // The lists that name categories: the budgets and the recurring entries' choice.
    void reloadCategoryLists();
    // The expense categories with their budgets, read again.
    void reloadBudgets();
    void storeBudget(const QModelIndex &cell, const QString &typed);
    void reloadRecurring();
    // Saves the boxes of the recurring frame into the row of 定期表 that `position` makes
    // current (a new one or a chosen one); false, after a message, when they are refused.
    bool saveRecurring(const std::function<void()> &position);
    // The row chosen in DataGrid3; -1, after a message, when none is.
    int chosenRecurring();

    void reloadTypes();
    QString typeEditRefusal(const QString &type);
    void storeSetting(const QString &field, const QString &value, const QString &initialised);

    Host &host_;
    DataControl Adodc1; // 收支类别
    DataControl Adodc2; // 内容分类, ordered by type
    DataControl Adodc3; // 设置表
    DataControl Adodc4; // 定期表
    QLineEdit *Text1;
    QPushButton *Command1;
    QLineEdit *Text2;
    QComboBox *Combo1;
    QPushButton *Command2;
    DataGrid *DataGrid1;
    DataGrid *DataGrid2;
    QLineEdit *Text3;
    QPushButton *Command3;
    QLineEdit *Text4;
    QPushButton *Command4;
    QPushButton *Command5;
    // 月度预算.
    QTableWidget *Grid1;
    // 定期收支.
    QComboBox *Combo2;
    AmountBox *Text5;
    QLineEdit *Text6;
    QSpinBox *Spin1;
    DatePicker *DTPicker1;
    QPushButton *Command6;
    QPushButton *Command7;
    QPushButton *Command8;
    DataGrid *DataGrid3;
};
