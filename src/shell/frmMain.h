#pragma once

#include <QMainWindow>
#include <QPointer>

class Host;
class QAction;
class QMdiArea;
class QMenu;
class ChildWindow;
class frmAnalyse;
class frmOverview;
class frmRecord;
class frmSetting;

// The main window: a frame whose menus open the overview, bookkeeping, analysis and settings
// windows inside it (each at most once), the read-me and the About box. Closing it closes the child
// windows and runs the exit backup.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(Host &host, QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea() const { return mdiArea_; }
    // Shows the settings window, loading it first when it is not open (the exit backup uses it).
    frmSetting *showSettings();
    // Right after login: the overview fills the frame, then offers the recurring entries due.
    void showOverviewAtLogin();

public slots:
    void MDIForm_Load();
    void menu_overview_Click();
    void menu_database_Click();
    void menu_tool_Click();
    void menu_setting_Click();
    void help_readme_Click();
    void help_about_Click();
    // Runs when the frame closes, after its children have closed; sets cancel to keep it open.
    void MDIForm_Unload(bool &cancel);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void restorePlace();
    void savePlace();
    template <typename Window> Window *showChild(QPointer<Window> &slot);
    frmOverview *showOverview();
    QAction *addMenuItem(QWidget *menu, const QString &name, const QString &caption,
                         void (frmMain::*handler)());

    void refreshOverview();

    Host &host_;
    QMdiArea *mdiArea_;
    QPointer<frmOverview> overview_;
    QPointer<frmRecord> record_;
    QPointer<frmAnalyse> analyse_;
    QPointer<frmSetting> setting_;
};
