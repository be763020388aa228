#pragma once

#include "ChildWindow.h"
#include "DataControl.h"
#include "DaySums.h"

#include <optional>
#include <vector>

class Chart;
class DataGrid;
class DatePicker;
class Host;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class WorkProgress;

// The analysis window. Tab "收支查询": the entries of a date range (whose note contains a text,
// when one is given) grouped by type and category with sums, totals and two charts, narrowed to
// one type or category, exported or printed; the entries it lists are corrected in the grid or
// deleted.
// Tab "收支分析": a line chart of one series by month, year or day.
//
// The code is split by concern: frmAnalyse.cpp (layout, Form_Load), QueryTab.cpp, ChartsTab.cpp
// and PrintedReport.cpp.
class frmAnalyse : public ChildWindow
{
    Q_OBJECT

public:
    explicit frmAnalyse(Host &host, QWidget *parent = nullptr);

public slots:
    void Form_Load() override;
    // Tab 0.
    void CmdQuery_Click();
    void List1_Click();
    void List2_Click();
    void List3_Click();
    void List4_Click();
    void CmdSave_Click();
    void CmdPrnt_Click();
    void CmdDelete_Click();
    void DataGrid1_EditRequested(int row, int column, const QVariant &value);
    void DataGrid1_DeleteRequested(const QList<int> &rows);
    // Tab 1.
    void Combo4_Click();
    void Combo5_Click();
    void Combo6_Click();
    void Combo7_Click();

private:
    QWidget *queryTab();
    QWidget *chartsTab();
    QString mainDb() const;

    // What the grid lists: the entries of a range (its dates, its note text, and the type chosen
    // in List1 or the category chosen in List2), and the type whose categories List2 lists.
    struct Listed
    {
        DaySums::Range range;
        std::optional<QString> listedType;
    };

    // The dates and the note text the window shows now.
    DaySums::Range queryRange() const;
    // The groups of the listed entries by type or category, and Adodc3 on those entries (inside
    // the unlock and lock of the main database); none, after a message, when that fails.
    std::optional<DaySums::Groups> showResult(const Listed &listed, DaySums::By by,
                                              WorkProgress &progress);
    // Inside the bracket: the groups of a range, Adodc3 on its entries, and the categories the
    // grid's category cells offer.
    DaySums::Groups openResult(const DaySums::Range &range, DaySums::By by, WorkProgress &progress);
    void rebindGrid();
    // After a change of stored entries: the lists, the totals, both charts and the grid anew for
    // what was listed; the grid's current row is the entry `keep` when it is still listed, else
    // the row at `near`.
    void relist(std::optional<qint64> keep, int near, int column);
    void deleteEntries(const QList<int> &rows);
    void showTypeGroups(const std::vector<DaySums::Group> &groups);
    void drawExpensePie(const std::vector<DaySums::Group> &groups, Money expenseTotal);
    void drawTypeBars(const std::vector<DaySums::Group> &groups);

    void drawLineChart();

    Host &host_;
    DataControl Adodc1; // the charts tab's record source
    DataControl Adodc2; // 收支类别, read once for Combo4
    DataControl Adodc3; // the current query result, shown by DataGrid1

    QTabWidget *SSTab1;
    // Tab 0.
    DatePicker *DTPicker1;
    DatePicker *DTPicker2;
    QLineEdit *TextFind; // 备注包含: the query lists only entries whose note contains it
    QPushButton *CmdQuery;
    QPushButton *CmdSave;
    QPushButton *CmdPrnt;
    QPushButton *CmdDelete; // deletes the entries selected in the grid
    QListWidget *List1;
    QListWidget *List3;
    QListWidget *List2;
    QListWidget *List4;
    QLabel *Label30;
    QLabel *Label33;
    QLabel *Label5;
    DataGrid *DataGrid1;
    Chart *MSChart2;
    Chart *MSChart3;
    // Tab 1.
    QComboBox *Combo4;
    QComboBox *Combo5;
    QComboBox *Combo6;
    QComboBox *Combo7;
    Chart *MSChart1;

    std::optional<Listed> listed_; // none before the first query
};
