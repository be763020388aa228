#include "frmLogin.h"

#include "Connection.h"
#include "Guarded.h"
#include "KeyPreview.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "SchemaVersion.h"
#include "StorageError.h"
#include "TextLimit.h"
#include "WorkProgress.h"
#include "claim.h"
#include "frmMain.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmLogin::frmLogin(Host &host, QWidget *parent)
    : QDialog(parent), host_(host), Label2(new QLabel(u"请输入密码："_s, this)),
      Text1(new QLineEdit(this)), Command1(new QPushButton(u"登  录"_s, this)),
      Command3(new QPushButton(u"退  出"_s, this))
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"登录"_s);
    Label2->setObjectName(u"Label2"_s);
    Text1->setObjectName(u"Text1"_s);
    Command1->setObjectName(u"Command1"_s);
    Command3->setObjectName(u"Command3"_s);

    Text1->setEchoMode(QLineEdit::Password);
    Text1->setStyleSheet(u"lineedit-password-character: 42;"_s); // every character shown as "*"
    Text1->setMinimumWidth(180);
    limitText(Text1, TextLimit::kPassword);
    Command1->setDefault(true);
    Command3->setAutoDefault(false);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(Text1, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command3);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setVerticalSpacing(14);

    connect(Command1, &QPushButton::clicked, this, &frmLogin::Command1_Click);
    connect(Command3, &QPushButton::clicked, this, &frmLogin::Command3_Click);
    new KeyPreview(
        this, [this](QKeyEvent *key) { return key->key() == Qt::Key_Escape && Form_KeyPress(27); });
    Text1->setFocus();
}

frmLogin::~frmLogin() = default;

// The stored password: the first row's 密码, empty when the table has no row or it is Null.
// None when the database cannot be read: the program has then been ended with the reason.
std::optional<QString> frmLogin::storedPassword()
{
    const QString db = ProgramFiles::mainDb(host_);
    std::optional<QString> stored;
    guardedOrEnd(host_, [&] {
        claim::withUnlocked(db, [&] {
            upgradeDatabase(db);
            claim::OpenRecordset(db, u"设置表"_s);
            try {
                stored = claim::rs().value(u"密码"_s).toString(); // Null reads as ""
            } catch (const StorageError &) {
                stored = QString(); // no row
            }
            claim::CloseRecordset();
        });
    });
    return stored;
}

// A file of an earlier version gets the newest tables before anything reads it; one written by
// a newer program is refused and left as it is.
void frmLogin::upgradeDatabase(const QString &db)
{
    WorkProgress progress(host_, this, u"正在升级数据库文件……"_s);
    const auto connection = Connection::openFile(db);
    SchemaVersion::upgrade(*connection, [&] { progress(0, 0); });
}

void frmLogin::Command1_Click()
{
    const std::optional<QString> stored = storedPassword();
    if (!stored)
        return;
    if (*stored == Text1->text()) {
        hide();
        if (!main_)
            main_ = std::make_unique<frmMain>(host_);
        main_->show();
        main_->showOverviewAtLogin();
        return;
    }
    host_.tell(u"密码错误！"_s);
    Text1->clear();
    Text1->setFocus();
}

void frmLogin::Command3_Click()
{
    host_.endProgram();
}

bool frmLogin::Form_KeyPress(int keyAscii)
{
    if (keyAscii != 27)
        return false;
    host_.endProgram();
    return true;
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // Closing the login window is leaving the program, as "退  出" is.
    event->ignore();
    host_.endProgram();
}
