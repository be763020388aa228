#include "frmMain.h"

#include "ExitBackup.h"
#include "Host.h"
#include "ProgramFiles.h"
#include "frmAnalyse.h"
#include "frmOverview.h"
#include "frmRecord.h"
#include "frmSetting.h"

#include <QAction>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

const QSize kDefaultSize(1024, 720);
const QString kGeometryKey = u"frmMain/geometry"_s;

// The main window's size and place between runs, kept in the program folder.
QString placeFile(const Host &host)
{
    return ProgramFiles::inFolder(host, u"jizhang.ini"_s);
}

const QKeySequence kCloseChild(Qt::CTRL | Qt::Key_F4);

} // namespace

frmMain::frmMain(Host &host, QWidget *parent)
    : QMainWindow(parent), host_(host), mdiArea_(new QMdiArea(this))
{
    setObjectName(u"frmMain"_s);
    setWindowTitle(u"veride"_s);
    mdiArea_->setObjectName(u"mdiArea"_s);
    // The overview fills the frame; the other windows still open at their own size over it.
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(mdiArea_);
    restorePlace();

    addMenuItem(menuBar(), u"menu_overview"_s, u"概览(&O)"_s, &frmMain::menu_overview_Click);
    addMenuItem(menuBar(), u"menu_database"_s, u"我要记账(&R)"_s, &frmMain::menu_database_Click);
    addMenuItem(menuBar(), u"menu_tool"_s, u"数据分析(&A)"_s, &frmMain::menu_tool_Click);
    addMenuItem(menuBar(), u"menu_setting"_s, u"设置(&S)"_s, &frmMain::menu_setting_Click);
    QMenu *help = menuBar()->addMenu(u"帮助(&H)"_s);
    help->setObjectName(u"menu_help"_s);
    help->menuAction()->setObjectName(u"menu_help"_s);
    addMenuItem(help, u"help_readme"_s, u"说明(&R)"_s, &frmMain::help_readme_Click);
    help->addSeparator()->setObjectName(u"help_line1"_s);
    addMenuItem(help, u"help_about"_s, u"关于(&A)"_s, &frmMain::help_about_Click);
    // Ctrl+F4 closes the child window in front, with its own close handler.
    connect(new QShortcut(kCloseChild, this), &QShortcut::activated, this, [this] {
        if (QMdiSubWindow *front = mdiArea_->activeSubWindow())
            front->close();
    });

    MDIForm_Load();
}

frmMain::~frmMain() = default;

QAction *frmMain::addMenuItem(QWidget *menu, const QString &name, const QString &caption,
                              void (frmMain::*handler)())
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

// The size and place of the last run, kept on the screen; the first time the default size,
// or the whole screen where that is smaller.
void frmMain::restorePlace()
{
    const QSettings settings(placeFile(host_), QSettings::IniFormat);
    if (restoreGeometry(settings.value(kGeometryKey).toByteArray()))
        return;
    const QRect screen = this->screen()->availableGeometry();
    resize(kDefaultSize.boundedTo(screen.size()));
    move(screen.center() - rect().center());
    if (kDefaultSize.width() > screen.width() || kDefaultSize.height() > screen.height())
        setWindowState(Qt::WindowMaximized);
}

void frmMain::savePlace()
{
    QSettings settings(placeFile(host_), QSettings::IniFormat);
    settings.setValue(kGeometryKey, saveGeometry());
    settings.sync(); // the program may end at once after this
}

void frmMain::MDIForm_Load()
{
    setWindowTitle(host_.executableName() + u"——青木记账情……"_s);
}

template <typename Window> Window *frmMain::showChild(QPointer<Window> &slot)
{
    auto *open = slot ? qobject_cast<QMdiSubWindow *>(slot->parentWidget()) : nullptr;
    if (open && mdiArea_->subWindowList().contains(open)) { // not one that is closing
        open->showNormal();
        mdiArea_->setActiveSubWindow(open);
        return slot;
    }
    auto *window = new Window(host_);
    slot = window;
    QMdiSubWindow *frame = mdiArea_->addSubWindow(window);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Each child's own menu would claim Ctrl+F4 too, and several claims cancel each other out.
    for (QAction *item : frame->systemMenu()->actions())
        item->setShortcuts(item->shortcuts().contains(kCloseChild) ? QList<QKeySequence>()
                                                                   : item->shortcuts());
    connect(window, &ChildWindow::storedDataChanged, this, &frmMain::refreshOverview);
    window->Form_Load();
    if (slot) // a load that failed may have closed the window again
        frame->show();
    return slot;
}

// The overview fills the frame whenever it opens.
frmOverview *frmMain::showOverview()
{
    const frmOverview *open = overview_;
    if (showChild(overview_) && overview_ != open)
        overview_->parentWidget()->showMaximized();
    return overview_;
}

void frmMain::menu_overview_Click()
{
    showOverview();
}

void frmMain::showOverviewAtLogin()
{
    if (showOverview())
        overview_->offerDueRecurring();
}

void frmMain::refreshOverview()
{
    if (overview_)
        overview_->refresh();
}

void frmMain::menu_database_Click()
{
    showChild(record_);
}

void frmMain::menu_tool_Click()
{
    showChild(analyse_);
}

void frmMain::menu_setting_Click()
{
    showChild(setting_);
}

frmSetting *frmMain::showSettings()
{
    return showChild(setting_);
}

void frmMain::help_readme_Click()
{
    if (!host_.openDocument(ProgramFiles::readme(host_)))
        host_.tell(u"readme文件不存在！"_s);
}

void frmMain::help_about_Click()
{
    const QStringList lines{
        host_.executableName() + u" Version "_s + QString::fromLatin1(JZ_VERSION),
        QString(),
        u"青木记账 —— 青木工作室出品的家庭记账程序"_s,
        QString(),
        u"版权所有 © 青木工作室 "_s + QString::number(host_.now().date().year()),
    };
    host_.ask(lines.join(u'\r'), u"关于"_s, Host::Buttons::Ok);
}

void frmMain::MDIForm_Unload(bool &cancel)
{
    // The one place where the program rewrites its database file: see ExitBackup.
    if (ExitBackup(host_).run() == ExitBackup::Result::StayOpen) {
        cancel = true;
        showSettings();
    }
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Every child closes through its own close handler first, in the order of the frame.
    mdiArea_->closeAllSubWindows();
    savePlace();
    bool cancel = false;
    MDIForm_Unload(cancel);
    if (cancel)
        event->ignore();
    else
        event->accept();
}
