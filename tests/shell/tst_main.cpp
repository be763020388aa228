// The main window: caption, menus, child windows, read-me and About.
#include "ChildWindow.h"
#include "ProgramFolder.h"
#include "ScriptedHost.h"
#include "frmMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Finds a QAction by object name anywhere under the window. The assert stops a debug build at a
// name that is not found.
QAction *action(frmMain &window, const QString &name)
{
    auto *found = window.findChild<QAction *>(name);
    Q_ASSERT(found);
    return found;
}

// subWindowList() defaults to creation order, so the names come back in the order the children
// were first opened.
QStringList childNames(frmMain &window)
{
    QStringList names;
    for (QMdiSubWindow *frame : window.mdiArea()->subWindowList())
        names << frame->widget()->objectName();
    return names;
}

} // namespace

class MainTest : public QObject
{
    Q_OBJECT

private slots:
    void captionAndMenus();
    void eachChildAtMostOnce();
    void closingClosesChildrenFirst();
    void readme();
    void about();
    void fitsTheScreenAndRemembersItsPlace();
};

void MainTest::captionAndMenus()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmMain window(host);
    QCOMPARE(window.windowTitle(), u"jizhang——青木记账情……"_s);

    QStringList top;
    for (QAction *item : window.menuBar()->actions())
        top << item->objectName() + u'=' + item->text();
    // Each entry is compared as objectName=text, and the & marks the mnemonic letter.
    QCOMPARE(top, (QStringList{u"menu_overview=概览(&O)"_s, u"menu_database=我要记账(&R)"_s,
                               u"menu_tool=数据分析(&A)"_s, u"menu_setting=设置(&S)"_s,
                               u"menu_help=帮助(&H)"_s}));
    QMenu *help = window.menuBar()->actions().last()->menu();
    QVERIFY(help);
    QStringList items;
    for (QAction *item : help->actions())
        items << item->objectName() + (item->isSeparator() ? u"=-"_s : u'=' + item->text());
    QCOMPARE(items,
             (QStringList{u"help_readme=说明(&R)"_s, u"help_line1=-"_s, u"help_about=关于(&A)"_s}));
}

void MainTest::eachChildAtMostOnce()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmMain window(host);
    window.show();
    action(window, u"menu_database"_s)->trigger();
    action(window, u"menu_setting"_s)->trigger();
    action(window, u"menu_database"_s)->trigger();
    action(window, u"menu_tool"_s)->trigger();
    action(window, u"menu_setting"_s)->trigger();
    // Five triggers over three menus leave three children in first-open order. Triggering 设置 again
    // brings that child to the front instead of adding a second one.
    QCOMPARE(childNames(window), (QStringList{u"frmRecord"_s, u"frmSetting"_s, u"frmAnalyse"_s}));
    QCOMPARE(window.mdiArea()->activeSubWindow()->widget()->objectName(), u"frmSetting"_s);
    QStringList captions;
    for (QMdiSubWindow *frame : window.mdiArea()->subWindowList())
        captions << frame->widget()->windowTitle();
    QCOMPARE(captions, (QStringList{u"我要记账"_s, u"设置"_s, u"数据分析"_s}));
    QVERIFY(host.shown().isEmpty());

    // A closed child opens anew.
    window.mdiArea()->subWindowList().first()->close();
    // Closing may finish after close() returns, hence the polling. The reopened child joins at the
    // end of the creation order.
    QTRY_COMPARE(childNames(window).size(), 2);
    action(window, u"menu_database"_s)->trigger();
    QCOMPARE(childNames(window).size(), 3);

    // Ctrl+F4 closes the child in front, whatever has the focus inside it.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.mdiArea()->activeSubWindow()->widget()->findChild<QWidget *>(u"Combo3"_s)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier);
    QTRY_COMPARE(childNames(window), (QStringList{u"frmSetting"_s, u"frmAnalyse"_s}));
}

void MainTest::closingClosesChildrenFirst()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmMain window(host);
    window.show();
    action(window, u"menu_tool"_s)->trigger();
    action(window, u"menu_database"_s)->trigger();
    QStringList closedOrder;
    for (QMdiSubWindow *frame : window.mdiArea()->subWindowList())
        connect(frame->widget(), &QObject::destroyed, this,
                [&closedOrder, name = frame->widget()->objectName()] { closedOrder << name; });
    // This starts true, so the test also fails if no question is asked at all.
    bool childrenOpenAtQuestion = true;
    // The callback runs when the next message is shown. It records whether any child frame was
    // still visible at that moment.
    host.onNextMessage([&](const ScriptedHost::Shown &) {
        childrenOpenAtQuestion = false;
        for (QMdiSubWindow *frame : window.mdiArea()->subWindowList())
            childrenOpenAtQuestion |= frame->isVisible();
    });
    // With no backup folder set, the exit asks whether to go to the settings. The answer No lets
    // the program end.
    host.answerNext(Host::Answer::No);
    window.close();
    QVERIFY(!childrenOpenAtQuestion);
    QCOMPARE(host.shownTexts(), QStringList{u"未设置默认备份路径，无法备份！要前往设置吗？"_s});
    QVERIFY(host.programEnded());
    // destroyed can arrive after close() returns. The children go in the order they were opened.
    QTRY_COMPARE(closedOrder, (QStringList{u"frmAnalyse"_s, u"frmRecord"_s}));
}

void MainTest::readme()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    frmMain window(host);
    action(window, u"help_readme"_s)->trigger();
    QCOMPARE(host.shownTexts(), QStringList{u"readme文件不存在！"_s});
    QCOMPARE(host.shown()[0].title, u"青木记账"_s);

    QFile readme(folder.file(u"readme.doc"_s));
    QVERIFY(readme.open(QIODevice::WriteOnly));
    readme.write("{\\rtf1 hello}");
    readme.close();
    // Clearing the record lets the second trigger be checked on its own messages alone.
    host.clearShown();
    action(window, u"help_readme"_s)->trigger();
    QVERIFY(host.shown().isEmpty());
    QCOMPARE(host.openedDocuments(), QStringList{folder.file(u"readme.doc"_s)});
}

void MainTest::about()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    // A fixed clock makes the last About line end with 2031, taken from the host's time.
    host.setNow(QDateTime(QDate(2031, 1, 2), QTime(8, 0)));
    frmMain window(host);
    action(window, u"help_about"_s)->trigger();
    QCOMPARE(host.shown().size(), 1);
    const ScriptedHost::Shown about = host.shown()[0];
    QCOMPARE(about.title, u"关于"_s);
    QCOMPARE(about.buttons, Host::Buttons::Ok);
    // Lines are split on a bare CR only. There are five of them: the version, a blank, a non-empty
    // line, a blank, and the year line; no LF appears anywhere.
    const QStringList lines = about.text.split(u'\r');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], u"jizhang Version 1.5.81"_s);
    QVERIFY(lines[1].isEmpty() && lines[3].isEmpty());
    QVERIFY(!lines[2].isEmpty());
    QVERIFY(lines[4].endsWith(u"2031"_s));
    QVERIFY(!about.text.contains(u'\n'));
}

// The first start fits the screen (the test screen is smaller than the default size); a later
// start comes back at the size and place of the last close.
void MainTest::fitsTheScreenAndRemembersItsPlace()
{
    ProgramFolder folder;
    ScriptedHost host(folder.path());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
        frmMain window(host);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(screen.contains(window.frameGeometry()),
                 qPrintable(u"%1x%2"_s.arg(window.width()).arg(window.height())));
        // showNormal leaves any maximized state first, so the geometry set next is the normal one
        // that the next start is expected to restore.
        window.showNormal();
        window.setGeometry(QRect(screen.topLeft() + QPoint(30, 20), QSize(500, 360)));
        window.close(); // no backup folder: the question is answered No
        QVERIFY(host.programEnded());
    }
    // The second window uses the same host and folder, which outlive the first window and carry
    // its last size and place.
    frmMain again(host);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QCOMPARE(again.geometry(), QRect(screen.topLeft() + QPoint(30, 20), QSize(500, 360)));
    QCOMPARE(again.windowState(), Qt::WindowNoState);
}

QTEST_MAIN(MainTest)
#include "tst_main.moc"
