#pragma once

#include "ChildWindow.h"
#include "DataControl.h"

class DataGrid;
class Host;
class QComboBox;
class QLineEdit;
class QPushButton;

// The settings window: the types and categories of entries, the login password, the default
// backup folder, and restoring the database from a backup.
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

private:
    void reloadTypes();
    QString typeEditRefusal(const QString &type);
    void storeSetting(const QString &field, const QString &value, const QString &initialised);

    Host &host_;
    DataControl Adodc1; // 收支类别
    DataControl Adodc2; // 内容分类, ordered by type
    DataControl Adodc3; // 设置表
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
};
