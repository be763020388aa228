// The loans tab of the bookkeeping window: loans and repayments (Frame1), the loan query with
// its totals and export (Frame2), the loans grid.
#include "frmRecord.h"

#include "AmountBox.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "EnterPresses.h"
#include "Named.h"
#include "TabOrder.h"
#include "TextLimit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QWidget *frmRecord::buildLoanTab()
{
    Frame1 = named(new QGroupBox(u"借贷录入"_s), u"Frame1"_s);
    Option1 = named(new QRadioButton(u"借出"_s), u"Option1"_s);
    Option2 = named(new QRadioButton(u"借入"_s), u"Option2"_s);
    Check1 = named(new QCheckBox(u"还款"_s), u"Check1"_s);
    DTPicker2 = named(new DatePicker, u"DTPicker2"_s);
    Text4 = named(new QLineEdit, u"Text4"_s);
    Text3 = named(new AmountBox, u"Text3"_s);
    DTPicker5 = named(new DatePicker, u"DTPicker5"_s);
    Text9 = named(new AmountBox, u"Text9"_s);
    Command3 = named(new QPushButton(u"保  存"_s), u"Command3"_s);
    Command5 = named(new QPushButton(u"从EXCEL临时表导入"_s), u"Command5"_s);
    Option1->setChecked(true);
    limitText(Text4, TextLimit::kName);

    auto *entry = new QGridLayout(Frame1);
    auto *kind = new QHBoxLayout;
    kind->addWidget(Option1);
    kind->addWidget(Option2);
    kind->addSpacing(16);
    kind->addWidget(Check1);
    kind->addStretch();
    entry->addLayout(kind, 0, 0, 1, 4);
    entry->addWidget(new QLabel(u"借贷日期："_s), 1, 0);
    entry->addWidget(DTPicker2, 1, 1);
    entry->addWidget(new QLabel(u"借贷姓名："_s), 1, 2);
    entry->addWidget(Text4, 1, 3);
    entry->addWidget(new QLabel(u"借贷金额："_s), 2, 0);
    entry->addWidget(Text3, 2, 1);
    entry->addWidget(new QLabel(u"还款日期："_s), 3, 0);
    entry->addWidget(DTPicker5, 3, 1);
    entry->addWidget(new QLabel(u"还款金额："_s), 3, 2);
    entry->addWidget(Text9, 3, 3);
    entry->addWidget(Command3, 1, 4);
    entry->addWidget(Command5, 2, 4);
    entry->setColumnStretch(1, 1);
    entry->setColumnStretch(3, 1);

    Frame2 = named(new QGroupBox(u"借贷查询"_s), u"Frame2"_s);
    DTPicker3 = named(new DatePicker, u"DTPicker3"_s);
    DTPicker4 = named(new DatePicker, u"DTPicker4"_s);
    Combo1 = named(new QComboBox, u"Combo1"_s);
    Combo2 = named(new QComboBox, u"Combo2"_s);
    Command4 = named(new QPushButton(u"查  询"_s), u"Command4"_s);
    Command6 = named(new QPushButton(u"导至EXCEL"_s), u"Command6"_s);
    Text5 = named(new QLineEdit, u"Text5"_s);
    Text6 = named(new QLineEdit, u"Text6"_s);
    Text7 = named(new QLineEdit, u"Text7"_s);
    Text8 = named(new QLineEdit, u"Text8"_s);
    Combo1->setEditable(false);
    Combo1->setMinimumWidth(110);
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Combo2->setMinimumWidth(110);
    limitText(Combo2->lineEdit(), TextLimit::kName);
    for (QLineEdit *total : {Text5, Text6, Text7, Text8})
        total->setReadOnly(true);

    auto *query = new QGridLayout(Frame2);
    auto *criteria = new QHBoxLayout;
    criteria->addWidget(new QLabel(u"从"_s));
    criteria->addWidget(DTPicker3);
    criteria->addWidget(new QLabel(u"到"_s));
    criteria->addWidget(DTPicker4);
    criteria->addWidget(new QLabel(u"按"_s));
    criteria->addWidget(Combo1);
    criteria->addWidget(new QLabel(u"="_s));
    criteria->addWidget(Combo2, 1);
    query->addLayout(criteria, 0, 0, 1, 4);
    query->addWidget(Command4, 0, 4);
    query->addWidget(new QLabel(u"借  出："_s), 1, 0);
    query->addWidget(Text5, 1, 1);
    query->addWidget(new QLabel(u"借  入："_s), 1, 2);
    query->addWidget(Text6, 1, 3);
    query->addWidget(Command6, 1, 4);
    query->addWidget(new QLabel(u"借出还款："_s), 2, 0);
    query->addWidget(Text7, 2, 1);
    query->addWidget(new QLabel(u"借入还款："_s), 2, 2);
    query->addWidget(Text8, 2, 3);

    DataGrid2 = named(new DataGrid(host_), u"DataGrid2"_s);
    auto *page = new QWidget;
    auto *frames = new QHBoxLayout;
    frames->addWidget(Frame1, 1);
    frames->addWidget(Frame2, 1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(frames);
    layout->addWidget(DataGrid2, 1);

    tabOrder({Option1,  Option2,  Check1,   DTPicker2, Text4,     Text3,  DTPicker5,
              Text9,    Command3, Command5, DTPicker3, DTPicker4, Combo1, Combo2,
              Command4, Command6, Text5,    Text6,     Text7,     Text8,  DataGrid2->view()});
    enterPresses(Frame1, Command3);
    enterPresses(Frame2, Command4);
    return page;
}
