#pragma once

#include <QDialog>

#include <memory>
#include <optional>

class Host;
class QLabel;
class QLineEdit;
class QPushButton;
class frmMain;

// The login window: the one password of 设置表 admits the user to the main window.
class frmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit frmLogin(Host &host, QWidget *parent = nullptr);
    ~frmLogin() override;

    // The main window once the password has been accepted, else null.
    frmMain *mainWindow() const { return main_.get(); }

public slots:
    void Command1_Click();
    void Command3_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool Form_KeyPress(int keyAscii);
    std::optional<QString> storedPassword();
    void upgradeDatabase(const QString &db);

    Host &host_;
    QLabel *Label2;
    QLineEdit *Text1;
    QPushButton *Command1;
    QPushButton *Command3;
    std::unique_ptr<frmMain> main_;
};
