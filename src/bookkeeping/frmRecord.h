#pragma once

#include "ChildWindow.h"
#include "DataControl.h"
#include "LoanSql.h"
#include "Money.h"
#include "StagingImport.h"

#include <functional>
#include <optional>

class AmountBox;
class DataGrid;
class DatePicker;
class Host;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

// The bookkeeping window. Tab 0 stages income and expense entries in 临时表 with running totals
// and moves them into 收支表 when the window closes; tab 1 keeps the loans register. Its code
// lives in three units: set-up and close (frmRecord.cpp), the entry tab (frmRecordEntries.cpp)
// and the loans tab (frmRecordLoans.cpp).
class frmRecord : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmRecord(Host &host, QWidget *parent = nullptr);

public slots:
    // Set-up and close.
    void Form_Load() override;
    void Form_Unload() override;
    void Image1_Click();

    // Entry tab.
    void Combo3_LostFocus();
    void Text2_KeyPress(int keyAscii);
    void Command1_Click();
    void DataGrid1_AfterUpdate();
    void DataGrid1_DeleteRequested(const QList<int> &rows);
    void Command2_Click();

    // Loans tab: the import.
    void Command5_Click();

    // Loans tab: entry, query and export.
    void Check1_Click();
    void Command3_Click();
    void Command7_Click();
    void DataGrid2_RowColChange();
    void DataGrid2_EditRequested(int row, int column, const QVariant &value);
    void DataGrid2_DeleteRequested(const QList<int> &rows);
    void Combo1_Click();
    void Command4_Click();
    void Command6_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildEntryTab();
    QWidget *buildLoanTab();
    QString mainDb() const;
    // Looks the category up in 内容分类 through Adodc2 (inside the unlock/lock bracket): true
    // when it is there. Adodc2 then holds the category's rows.
    bool lookUpCategory(const QString &category);
    void refuseCategory();
    void showStagedTotals();
    // Binds DataGrid1 to the staged rows again, with their totals in its caption.
    void showStagedRows();
    // The line under the entry boxes after an expense is saved: its category's month against
    // the budget, when it has one.
    void showBudgetLine(const QString &category, const QDate &day, const QVariant &type);
    void reportKeptStagedRows(int kept);
    // Imports of the staging tables (frmRecordImports.cpp).
    void connectImportButtons();
    bool openStagingTable(const QString &table);
    // Runs an import and tells how it went: the number of rows imported.
    int runImport(const QString &table,
                  StagingImport::Outcome (*import)(Connection &, Connection &,
                                                   const StagingImport::Progress &));
    // Loans tab: entry, query and export.
    void refuseAmount(QWidget *box);
    std::optional<Money> amountToStore(QLineEdit *box);
    // Points Adodc6 at a statement and refreshes it inside the unlock/lock bracket.
    void openLoans(const QString &source);
    // Shows Adodc6's loans in DataGrid2: every loan, or the result of a query with its four
    // totals. The grid remembers which, to list it again after a change.
    void showLoans(const std::optional<LoanSql::LoanQuery> &query);
    // Changes the loans DataGrid2 lists (inside the unlock/lock bracket and one transaction),
    // then lists what it listed before, the row with `keep` (a rowid) current if still there.
    void changeListedLoans(const std::function<void(Recordset &)> &change,
                           std::optional<qint64> keep, int column);

    Host &host_;
    bool unloading_ = false;

    DataControl Adodc1; // 收支表
    DataControl Adodc2; // lookups
    DataControl Adodc3; // 临时表
    DataControl Adodc4; // 内容分类
    DataControl Adodc5; // the staging tables of XLSDB.MDB
    DataControl Adodc6; // 借贷表

    QTabWidget *SSTab1;

    // Entry tab.
    DatePicker *DTPicker1;
    QComboBox *Combo3;
    AmountBox *Text2;
    QLineEdit *Text1;
    QPushButton *Command1;
    QPushButton *Command2;
    QToolButton *Image1;
    QLabel *Label1; // the budget line
    DataGrid *DataGrid1;

    // Loans tab: the entry frame.
    QGroupBox *Frame1;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QCheckBox *Check1;
    DatePicker *DTPicker2;
    QLineEdit *Text4;
    AmountBox *Text3;
    DatePicker *DTPicker5;
    AmountBox *Text9;
    QPushButton *Command3;
    QPushButton *Command5;
    QPushButton *Command7;
    // Loans tab: the query frame.
    QGroupBox *Frame2;
    DatePicker *DTPicker3;
    DatePicker *DTPicker4;
    QComboBox *Combo1;
    QComboBox *Combo2;
    QPushButton *Command4;
    QPushButton *Command6;
    QLineEdit *Text5;
    QLineEdit *Text6;
    QLineEdit *Text7;
    QLineEdit *Text8;
    DataGrid *DataGrid2;
    // The query whose result DataGrid2 lists; none while it lists every loan.
    std::optional<LoanSql::LoanQuery> listedLoans_;
};
