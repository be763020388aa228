// The login window: the password check, the lock byte, Esc and Enter, unreadable databases.
#include "ProgramFolder.h"
#include "SchemaVersion.h"
#include "ScriptedHost.h"
#include "Sql.h"
#include "frmLogin.h"
#include "frmMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each slot builds its own ProgramFolder, ScriptedHost and window, so no test depends on another.
// The checks read back from the host which messages it was asked to show, with which title and
// buttons, and whether the program was ended.
class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void password_data();
    void password();
    void escEndsEnterChecks();
    void quitButtonEnds();
    void unreadableDatabase_data();
    void unreadableDatabase();
    void upgradesAFileOfAnEarlierVersion();
    void refusesAFileOfANewerProgram();
};

void LoginTest::window()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmLogin login(host);
    QCOMPARE(login.windowTitle(), u"登录"_s);
    auto *text1 = login.findChild<QLineEdit *>(u"Text1"_s);
    QCOMPARE(text1->echoMode(), QLineEdit::Password);
    QCOMPARE(login.findChild<QPushButton *>(u"Command1"_s)->text(), u"登  录"_s);
    // Command1 is the default button, and escEndsEnterChecks shows that Return in the password box
    // runs the same check as a click.
    QVERIFY(login.findChild<QPushButton *>(u"Command1"_s)->isDefault());
    QCOMPARE(login.findChild<QPushButton *>(u"Command3"_s)->text(), u"退  出"_s);
}

void LoginTest::password_data()
{
    // The text is pasted into the VALUES list of an INSERT over (路径, 密码), so the first value is
    // the path and the second the password. Example: "'/x', NULL" stores the path /x with a Null
    // password.
    QTest::addColumn<QString>("row"); // the 设置表 row as SQL values, "" for no row
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("exact") << u"NULL, 'Geheim1'"_s << u"Geheim1"_s << true;
    // The match is exact: a change of case or an added blank before or after the password is
    // refused.
    QTest::newRow("other case") << u"NULL, 'Geheim1'"_s << u"geheim1"_s << false;
    QTest::newRow("leading blank") << u"NULL, 'Geheim1'"_s << u" Geheim1"_s << false;
    QTest::newRow("trailing blank") << u"NULL, 'Geheim1'"_s << u"Geheim1 "_s << false;
    // An empty stored password, a Null one, or no row at all each admit an empty entry. A Null
    // password still refuses any typed text.
    QTest::newRow("stored empty, empty typed") << u"NULL, ''"_s << QString() << true;
    QTest::newRow("stored Null, empty typed") << u"'/x', NULL"_s << QString() << true;
    QTest::newRow("stored Null, text typed") << u"'/x', NULL"_s << u"x"_s << false;
    QTest::newRow("no row, empty typed") << QString() << QString() << true;
    QTest::newRow("no row, text typed") << QString() << u"x"_s << false;
    // The apostrophe is doubled only inside the SQL literal, so the stored password is it's, and
    // typing it's must match.
    QTest::newRow("apostrophe") << u"NULL, 'it''s'"_s << u"it's"_s << true;
    // Typed text built to make a spliced WHERE clause true is expected to be refused.
    QTest::newRow("quote trick") << u"NULL, 'x'"_s << u"' OR '1'='1"_s << false;
    QTest::newRow("unicode") << u"NULL, '密码 ☕'"_s << u"密码 ☕"_s << true;
}

void LoginTest::password()
{
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(bool, admitted);
    ProgramFolder folder;
    // An empty row inserts nothing, which gives the "no row" cases.
    if (!row.isEmpty())
        folder.execMain(u"INSERT INTO 设置表 (路径, 密码) VALUES (%1)"_s.arg(row));
    ScriptedHost host(folder.path());
    frmLogin login(host);
    login.show();
    auto *text1 = login.findChild<QLineEdit *>(u"Text1"_s);
    text1->insert(typed);
    login.findChild<QPushButton *>(u"Command1"_s)->click();

    // The lock byte is 0 after the click, whether the password was admitted or refused.
    QCOMPARE(folder.lockByte(), 0);
    QVERIFY(!host.programEnded());
    if (admitted) {
        QVERIFY(host.shown().isEmpty());
        QVERIFY(login.isHidden());
        QVERIFY(login.mainWindow() && login.mainWindow()->isVisible());
    } else {
        // A refusal gives exactly one OK message, empties the box and puts the focus back in it,
        // and opens no main window, so the user can type again.
        QCOMPARE(host.shown().size(), 1);
        QCOMPARE(host.shown()[0].text, u"密码错误！"_s);
        QCOMPARE(host.shown()[0].title, u"青木记账"_s);
        QCOMPARE(host.shown()[0].buttons, Host::Buttons::Ok);
        QVERIFY(text1->text().isEmpty());
        QCOMPARE(login.focusWidget(), text1);
        QVERIFY(!login.mainWindow());
        QVERIFY(login.isVisible());
    }
}

void LoginTest::escEndsEnterChecks()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmLogin login(host);
    login.show();
    auto *text1 = login.findChild<QLineEdit *>(u"Text1"_s);
    // The focus must be in the box for keyClicks and keyClick to reach it. With no 设置表 row,
    // "wrong" is refused just as in "no row, text typed".
    text1->setFocus();
    QTest::keyClicks(text1, u"wrong"_s);
    QTest::keyClick(text1, Qt::Key_Return);
    QCOMPARE(host.shownTexts(), QStringList{u"密码错误！"_s});
    QVERIFY(!host.programEnded());
    QTest::keyClick(text1, Qt::Key_Escape);
    QVERIFY(host.programEnded());
}

void LoginTest::quitButtonEnds()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmLogin login(host);
    // The window is never shown: quitting ends the program without any message.
    login.findChild<QPushButton *>(u"Command3"_s)->click();
    QVERIFY(host.programEnded());
    QVERIFY(host.shown().isEmpty());
}

void LoginTest::unreadableDatabase_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<QString>("reason");
    // The (pointer, 16) constructor takes all 16 bytes, embedded zeros included, where the plain
    // char* constructor would stop at the first zero.
    QByteArray damaged("\0\0\0\0JZDB SQLite3", 16);
    damaged += QByteArray(5000, 'z');
    QTest::newRow("missing") << QByteArray() << u"不存在"_s;
    QTest::newRow("another format") << QByteArray("just some text") << u"不是本程序"_s;
    QTest::newRow("damaged behind the header") << damaged << u"已损坏"_s;
}

// One message with the reason, then the end; the file is left exactly as it was.
void LoginTest::unreadableDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // The "missing" row expects no file afterwards, so this folder starts without a main database.
    ProgramFolder folder(false);
    if (!content.isEmpty()) {
        QFile f(folder.mainDb());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    ScriptedHost host(folder.path());
    frmLogin login(host);
    // Clicking without typing is enough: the database is read before any password comparison.
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(host.shown().size(), 1);
    QVERIFY2(host.shown()[0].text.contains(reason), qPrintable(host.shown()[0].text));
    QVERIFY(host.programEnded());
    QVERIFY(!login.mainWindow());
    QFile f(folder.mainDb());
    if (content.isEmpty()) {
        QVERIFY(!f.exists());
    } else {
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

void LoginTest::upgradesAFileOfAnEarlierVersion()
{
    ProgramFolder folder;
    folder.useOldMainDb(u"v0"_s);
    ScriptedHost host(folder.path());
    frmLogin login(host);
    login.show();
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    // The upgrade shows no message. It raises user_version to kNewest and keeps all 8 entries, and
    // the 笔数 counts in jz_daysum add up to the same 8.
    QCOMPARE(host.shownTexts(), QStringList());
    QVERIFY(login.mainWindow() && login.mainWindow()->isVisible());
    QCOMPARE(folder.queryMain(u"PRAGMA user_version"_s).toInt(), SchemaVersion::kNewest);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支表"_s), u"8"_s);
    QCOMPARE(folder.queryMain(u"SELECT sum(笔数) FROM jz_daysum"_s), u"8"_s);
    QCOMPARE(folder.lockByte(), 0);
}

void LoginTest::refusesAFileOfANewerProgram()
{
    ProgramFolder folder;
    folder.execMain(u"PRAGMA user_version = %1"_s.arg(SchemaVersion::kNewest + 1));
    // The whole file is compared afterwards, so the refusal must write nothing to it, the lock
    // byte included.
    const QByteArray before = fileBytes(folder.mainDb());
    ScriptedHost host(folder.path());
    frmLogin login(host);
    login.show();
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    QCOMPARE(host.shownTexts(), QStringList{u"数据库文件来自更新版本的程序，请升级本程序。"_s});
    QVERIFY(host.programEnded());
    QVERIFY(!login.mainWindow());
    QCOMPARE(fileBytes(folder.mainDb()), before);
}

QTEST_MAIN(LoginTest)
#include "tst_login.moc"
