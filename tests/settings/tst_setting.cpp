// The settings window: types, categories, the password and the backup folder.
#include "ChildNamed.h"
#include "DataGrid.h"
#include "ProgramFolder.h"
#include "SchemaVersion.h"
#include "ScriptedHost.h"
#include "Sql.h"
#include "frmLogin.h"
#include "frmMain.h"
#include "frmSetting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// host must be constructed before settings, whose constructor takes it. Members are built in
// declaration order.
struct Window
{
    explicit Window(ProgramFolder &folder) : host(folder.path()), settings(host)
    {
        settings.Form_Load();
        settings.show();
    }
    template <typename T> T *find(const QString &name) const
    {
        return childNamed<T>(&settings, name);
    }
    // From the tests below: Text1 holds a new type, Text2 a new category, Text3 the backup folder
    // and Text4 the password.
    QLineEdit *text(int n) const { return find<QLineEdit>(u"Text%1"_s.arg(n)); }
    // From the tests below: button 1 adds a type, 2 adds a category, 3 picks the backup folder, 4
    // saves the password and 5 restores from a backup.
    void click(int n) const { find<QPushButton>(u"Command%1"_s.arg(n))->click(); }
    QComboBox *types() const { return find<QComboBox>(u"Combo1"_s); }
    QStringList typeList() const
    {
        QStringList items;
        for (int i = 0; i < types()->count(); ++i)
            items << types()->itemText(i);
        return items;
    }
    // Column `column` of every row a grid shows.
    QStringList gridColumn(int grid, int column) const
    {
        // The model is checked for null on every pass, so a grid with no model yields an empty
        // list.
        QAbstractItemModel *model = find<DataGrid>(u"DataGrid%1"_s.arg(grid))->view()->model();
        QStringList cells;
        for (int r = 0; model && r < model->rowCount(); ++r)
            cells << model->index(r, column).data().toString();
        return cells;
    }

    ScriptedHost host;
    frmSetting settings;
};

} // namespace

class SettingTest : public QObject
{
    Q_OBJECT

private slots:
    void load();
    void addType_data();
    void addType();
    void addCategory_data();
    void addCategory();
    void editedTypeReloadsTheList();
    void emptyTypeTable();
    void buttonsOnEmptyAndFilledSettings_data();
    void buttonsOnEmptyAndFilledSettings();
    void folderBrowser();
    void changedPasswordAdmitsAtNextLogin();
    void pastedPasswordAdmitsAtLogin();
    void boxLimits();
    void typeGridEdit_data();
    void typeGridEdit();
    void restoreFromBackup_data();
    void restoreFromBackup();
};

void SettingTest::load()
{
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/备份 盘', 'pw')"_s);
    Window w(folder);
    QCOMPARE(w.settings.windowTitle(), u"设置"_s);
    QCOMPARE(w.text(3)->text(), u"/备份 盘"_s);
    QCOMPARE(w.text(4)->text(), u"pw"_s);
    // The password is shown in clear text, not masked.
    QCOMPARE(w.text(4)->echoMode(), QLineEdit::Normal);
    QCOMPARE(w.typeList(), (QStringList{u"收入"_s, u"支出"_s}));
    // No type is preselected.
    QCOMPARE(w.types()->currentIndex(), -1);
    QCOMPARE(w.gridColumn(1, 0), (QStringList{u"收入"_s, u"支出"_s}));
    const QStringList types = w.gridColumn(2, 1);
    QVERIFY(!types.isEmpty());
    // Column 1 of the category grid holds each category's type, and rows are sorted by it.
    QVERIFY(std::is_sorted(types.begin(), types.end()));
    QCOMPARE(folder.lockByte(), 0);
    QVERIFY(w.host.shown().isEmpty());
}

void SettingTest::addType_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("typesAfter");
    QTest::newRow("empty") << QString() << QStringList{u"请输入收支类别！"_s} << 2;
    QTest::newRow("new") << u"理财收入"_s << QStringList() << 3;
    // An existing name is silently skipped: no message, and the count is unchanged.
    QTest::newRow("existing, same case") << u"支出"_s << QStringList() << 2;
    QTest::newRow("apostrophe") << u"O'Neil 支出"_s << QStringList() << 3;
    // A leading blank is kept, so " 支出" is a new type distinct from 支出.
    QTest::newRow("blanks kept") << u" 支出"_s << QStringList() << 3;
    QTest::newRow("emoji") << u"宠物😺支出"_s << QStringList() << 3;
}

void SettingTest::addType()
{
    QFETCH(QString, name);
    QFETCH(QStringList, messages);
    QFETCH(int, typesAfter);
    ProgramFolder folder;
    Window w(folder);
    w.text(1)->setText(name);
    w.click(1);
    QCOMPARE(w.host.shownTexts(), messages);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 收支类别"_s), QString::number(typesAfter));
    QCOMPARE(w.gridColumn(1, 0).size(), typesAfter);             // shown at once
    QCOMPARE(w.typeList(), (QStringList{u"收入"_s, u"支出"_s})); // the list only on reload
    if (!name.isEmpty()) {
        // The box is cleared after any non-empty name, including a skipped duplicate.
        QVERIFY(w.text(1)->text().isEmpty());
        // Exactly one row holds the name, so nothing was stored twice.
        QCOMPARE(folder.queryMain(
                     u"SELECT count(*) FROM 收支类别 WHERE 收支类别=%1"_s.arg(Sql::text(name))),
                 u"1"_s);
    }
    QCOMPARE(folder.lockByte(), 0);
}

void SettingTest::addCategory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type"); // index in Combo1, -1 for none chosen
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("added");
    QTest::newRow("empty") << QString() << 1 << QStringList{u"请输入类别！"_s} << false;
    // No chosen type gets the same message as an empty name.
    QTest::newRow("no type chosen") << u"宠物"_s << -1 << QStringList{u"请输入类别！"_s} << false;
    QTest::newRow("new expense") << u"宠物"_s << 1 << QStringList() << true;
    QTest::newRow("new income") << u"租金"_s << 0 << QStringList() << true;
    // 工资 already exists under another type, so it is silently not added under 支出.
    QTest::newRow("existing under another type") << u"工资"_s << 1 << QStringList() << false;
    // Names compare case-sensitively: Taxi is added beside the stored taxi.
    QTest::newRow("differs in case only") << u"Taxi"_s << 1 << QStringList() << true;
    QTest::newRow("apostrophe") << u"Kid's toys"_s << 1 << QStringList() << true;
}

void SettingTest::addCategory()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QStringList, messages);
    QFETCH(bool, added);
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 内容分类 VALUES ('taxi', '支出')"_s);
    const int before = folder.queryMain(u"SELECT count(*) FROM 内容分类"_s).toInt();
    Window w(folder);
    w.text(2)->setText(name);
    w.types()->setCurrentIndex(type);
    w.click(2);
    QCOMPARE(w.host.shownTexts(), messages);
    const int after = folder.queryMain(u"SELECT count(*) FROM 内容分类"_s).toInt();
    QCOMPARE(after, before + (added ? 1 : 0));
    QCOMPARE(w.types()->currentIndex(), type); // the chosen type stays
    if (added) {
        QCOMPARE(folder.queryMain(
                     u"SELECT 收支类别 FROM 内容分类 WHERE 内容分类=%1"_s.arg(Sql::text(name))),
                 w.types()->itemText(type));
        QVERIFY(w.text(2)->text().isEmpty());
        // Shown at once, among the categories of its type.
        const QStringList names = w.gridColumn(2, 0), types = w.gridColumn(2, 1);
        QCOMPARE(names.size(), after);
        QVERIFY(names.contains(name));
        QVERIFY(std::is_sorted(types.begin(), types.end()));
    }
    QCOMPARE(folder.lockByte(), 0);
}

void SettingTest::editedTypeReloadsTheList()
{
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 收支表 VALUES (#2024/1/1#, '餐饮', 5, NULL, '支出')"_s);
    Window w(folder);
    w.text(1)->setText(u"理财收入"_s);
    w.click(1);
    // Adding a type does not reload the list.
    QCOMPARE(w.typeList().size(), 2);
    QAbstractItemModel *model = w.find<DataGrid>(u"DataGrid1"_s)->view()->model();
    QVERIFY(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    QSignalSpy afterUpdate(w.find<DataGrid>(u"DataGrid1"_s), &DataGrid::AfterUpdate);
    // Renaming row 1, 支出, through the model fires AfterUpdate once. That reload brings the new
    // type in, in table order.
    QVERIFY(model->setData(model->index(1, 0), u"日常支出"_s));
    QCOMPARE(afterUpdate.count(), 1);
    QCOMPARE(w.typeList(), (QStringList{u"收入"_s, u"日常支出"_s, u"理财收入"_s}));
    // Only that row of 收支类别 changes; categories and entries keep the old name.
    QCOMPARE(folder.queryMain(u"SELECT group_concat(收支类别) FROM 收支类别"_s),
             u"收入,日常支出,理财收入"_s);
    QCOMPARE(folder.queryMain(u"SELECT 收支类别 FROM 内容分类 WHERE 内容分类='餐饮'"_s), u"支出"_s);
    QCOMPARE(folder.queryMain(u"SELECT 收支类别 FROM 收支表"_s), u"支出"_s);
    // The category grid is read-only.
    QAbstractItemModel *categories = w.find<DataGrid>(u"DataGrid2"_s)->view()->model();
    QVERIFY(!(categories->flags(categories->index(0, 0)) & Qt::ItemIsEditable));
}

void SettingTest::emptyTypeTable()
{
    ProgramFolder folder;
    folder.execMain(u"DELETE FROM 收支类别"_s);
    Window w(folder);
    QVERIFY(w.typeList().isEmpty());
    QVERIFY(w.gridColumn(1, 0).isEmpty());
    // An empty type table is no error: no message is shown.
    QVERIFY(w.host.shown().isEmpty());
}

void SettingTest::buttonsOnEmptyAndFilledSettings_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty 设置表") << false;
    QTest::newRow("one row") << true;
}

// The first press on an empty table creates the row and says so; every other press is silent
// and changes that one row. Values are stored exactly as typed.
void SettingTest::buttonsOnEmptyAndFilledSettings()
{
    QFETCH(bool, filled);
    ProgramFolder folder;
    if (filled)
        folder.execMain(u"INSERT INTO 设置表 VALUES ('/old', 'old')"_s);
    Window w(folder);
    // The value holds an apostrophe, quotes, an emoji, blanks at both ends and 40 x's: 14 + 40 =
    // 54 code points, under the 64 limit, so it is stored whole.
    const QString password = u" it's \"新\" 密码😺 "_s + QString(40, u'x');
    w.text(4)->setText(password);
    w.click(4);
    w.text(4)->setText(u"second"_s);
    w.click(4);
    const QString backups = folder.file(u"备份 文件夹"_s);
    // folderNext queues the folder that the next browse returns.
    w.host.folderNext(backups);
    w.click(3);
    w.host.folderNext(backups + u"/sub'dir"_s);
    w.click(3);

    QStringList expected;
    // Only the first press on an empty table speaks. The second password press and both folder
    // presses are silent.
    if (!filled)
        expected << u"已初始化登录密码！"_s;
    QCOMPARE(w.host.shownTexts(), expected);
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 设置表"_s), u"1"_s);
    QCOMPARE(folder.queryMain(u"SELECT 密码 FROM 设置表"_s), u"second"_s);
    QCOMPARE(folder.queryMain(u"SELECT 路径 FROM 设置表"_s), backups + u"/sub'dir"_s);
    QCOMPARE(w.text(3)->text(), backups + u"/sub'dir"_s);

    w.text(4)->setText(password);
    w.click(4);
    QCOMPARE(folder.queryMain(u"SELECT 密码 FROM 设置表"_s), password);
    w.text(4)->clear();
    w.click(4);
    QCOMPARE(folder.queryMain(u"SELECT 密码 = '' FROM 设置表"_s), u"1"_s); // empty, not Null
}

void SettingTest::folderBrowser()
{
    ProgramFolder folder;
    Window w(folder);
    w.host.folderNext(std::nullopt); // cancelled
    w.click(3);
    w.host.folderNext(QString()); // not a folder of the file system
    w.click(3);
    // No path is stored, so both prompts start in the program folder.
    QCOMPARE(w.host.folderPrompts(), (QStringList{folder.path(), folder.path()}));
    QVERIFY(w.host.shown().isEmpty());
    // Neither a cancel nor an empty answer changes the box or creates the row.
    QVERIFY(w.text(3)->text().isEmpty());
    QCOMPARE(folder.queryMain(u"SELECT count(*) FROM 设置表"_s), u"0"_s);

    // The folder first: the row is created with the password Null, which admits an empty box.
    w.host.folderNext(u"/"_s);
    w.click(3);
    QCOMPARE(w.host.shownTexts(), QStringList{u"已初始化默认备份路径！"_s});
    QCOMPARE(folder.queryMain(u"SELECT 路径 || '|' || (密码 IS NULL) FROM 设置表"_s), u"/|1"_s);
}

void SettingTest::changedPasswordAdmitsAtNextLogin()
{
    ProgramFolder folder;
    {
        Window w(folder);
        w.text(4)->setText(u"新密码"_s);
        w.click(4);
    }
    ScriptedHost host(folder.path());
    frmLogin login(host);
    auto *text1 = login.findChild<QLineEdit *>(u"Text1"_s);
    login.findChild<QPushButton *>(u"Command1"_s)->click(); // the old, empty one
    // The new password is already in force, so the old empty one is refused.
    QCOMPARE(host.shownTexts(), QStringList{u"密码错误！"_s});
    text1->setText(u"新密码"_s);
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    QVERIFY(login.mainWindow());
}

// A huge paste is cut between whole characters, identically in the settings and login boxes, so
// the password stored is the one the login takes.
void SettingTest::pastedPasswordAdmitsAtLogin()
{
    const QString pasted = u"😺"_s.repeated(20000);
    ProgramFolder folder;
    {
        Window w(folder);
        w.text(4)->insert(pasted);
        w.click(4);
    }
    // The paste is cut to 64 whole cats, 128 UTF-16 units.
    QCOMPARE(folder.queryMain(u"SELECT 密码 FROM 设置表"_s), u"😺"_s.repeated(64));
    ScriptedHost host(folder.path());
    frmLogin login(host);
    login.findChild<QLineEdit *>(u"Text1"_s)->insert(pasted);
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    // The login box cuts the paste identically, so the same 64 cats admit the user without a
    // message.
    QVERIFY(login.mainWindow());
    QCOMPARE(host.shownTexts(), QStringList());
}

void SettingTest::boxLimits()
{
    ProgramFolder folder;
    Window w(folder);
    // Entries 0 and 3 only pad the array so it can be indexed by box number; Text3 is not checked.
    const int limits[] = {0, 50, 50, 0, 64}; // Text1 … Text4 by number
    for (int n : {1, 2, 4}) {
        w.text(n)->insert(QString(300, u'字'));
        // 300 characters become 50, 50 and 64.
        QCOMPARE(w.text(n)->text().size(), limits[n]);
    }
}

void SettingTest::typeGridEdit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("types"); // 收支类别 afterwards
    QTest::newRow("new name") << u"日常支出"_s << QStringList() << u"收入,日常支出"_s;
    QTest::newRow("unchanged") << u"支出"_s << QStringList() << u"收入,支出"_s;
    // Emptying the cell is refused and the old name stays.
    QTest::newRow("emptied") << QString() << QStringList{u"请输入收支类别！"_s} << u"收入,支出"_s;
    QTest::newRow("another type's name")
        << u"收入"_s << QStringList{u"该收支分类已存在！"_s} << u"收入,支出"_s;
    // A name longer than allowed is cut silently to 50 characters.
    QTest::newRow("longer than a type may be")
        << QString(60, u'长') << QStringList() << u"收入,"_s + QString(50, u'长');
}

// An edit in place (F2, type, Enter) is checked as an addition is; a refused one leaves the cell.
void SettingTest::typeGridEdit()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QString, types);
    ProgramFolder folder;
    Window w(folder);
    QTableView *view = w.find<DataGrid>(u"DataGrid1"_s)->view();
    // Row 1 holds 支出.
    const QModelIndex cell = view->model()->index(1, 0);
    view->setFocus();
    view->setCurrentIndex(cell);
    QTest::keyClick(view, Qt::Key_F2);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The editor's contents are replaced by the typed value before Return commits it.
    editor->selectAll();
    editor->del();
    editor->insert(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid writes the cell once the key is handled; a refusal is said once the editor closed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(w.host.shownTexts(), messages);
    QCOMPARE(folder.queryMain(u"SELECT group_concat(收支类别) FROM 收支类别"_s), types);
    QCOMPARE(w.gridColumn(1, 0).join(u','), types);
    // After the edit, the table, the grid and the list all agree.
    QCOMPARE(w.typeList().join(u','), types);
}

namespace {

// A backup as an exit makes it: a locked copy of a database whose 设置表 holds a mark.
void makeBackup(const QString &path, const QString &kind)
{
    // Each backup comes from its own fresh folder and database, apart from the one under test.
    ProgramFolder source;
    if (kind == u"an earlier version") {
        source.useOldMainDb(u"v0"_s); // taken as it is: the next login brings it up to date
        source.execMain(u"DELETE FROM 设置表"_s);
    }
    // This mark row lets the restore test see that the backup's data is in place.
    source.execMain(u"INSERT INTO 设置表 VALUES ('backup', 'from the backup')"_s);
    // A user_version past the newest the program knows marks a database from a newer program.
    if (kind == u"a newer version")
        source.execMain(u"PRAGMA user_version = %1"_s.arg(SchemaVersion::kNewest + 1));
    if (kind == u"missing a newer table")
        source.execMain(u"DROP TABLE 预算表"_s);
    if (kind == u"missing a table")
        source.execMain(u"DROP TABLE 借贷表"_s);
    if (kind == u"missing columns") {
        source.execMain(u"ALTER TABLE 借贷表 DROP COLUMN 清算情况"_s);
        source.execMain(u"ALTER TABLE 收支表 RENAME COLUMN 备注 TO 说明"_s);
    }
    if (kind == u"a view for a table") {
        source.execMain(u"DROP TABLE 收支类别"_s);
        source.execMain(u"CREATE VIEW 收支类别 AS SELECT '收入' AS 收支类别"_s);
    }
    QByteArray bytes = fileBytes(source.mainDb());
    if (kind == u"not ours")
        bytes = "PK\x03\x04 a spreadsheet";
    if (kind == u"damaged")
        bytes.truncate(bytes.size() / 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

void SettingTest::restoreFromBackup_data()
{
    QTest::addColumn<QString>("backup");       // good, cancelled, or what is wrong with it
    QTest::addColumn<QString>("backupFolder"); // set, none, missing
    QTest::addColumn<Host::Answer>("answer");
    QTest::addColumn<QString>("refusal"); // the start of the message that refuses the restore
    const QString set = u"set"_s;
    // An empty refusal means the restore is not refused.
    QTest::newRow("good") << u"good"_s << set << Host::Answer::Yes << QString();
    QTest::newRow("good, no backup folder")
        << u"good"_s << u"none"_s << Host::Answer::Yes << QString();
    QTest::newRow("good, answered No") << u"good"_s << set << Host::Answer::No << QString();
    // The folder path is stored but never created, so the current database cannot be backed up
    // first and the restore is refused.
    QTest::newRow("good, the backup folder is gone")
        << u"good"_s << u"missing"_s << Host::Answer::Yes << u"无法先备份当前数据库，没有恢复："_s;
    QTest::newRow("cancelled") << u"cancelled"_s << set << Host::Answer::Yes << QString();
    QTest::newRow("not ours") << u"not ours"_s << set << Host::Answer::Yes
                              << u"不是本程序的数据库文件，或文件头已损坏："_s;
    QTest::newRow("damaged") << u"damaged"_s << set << Host::Answer::Yes << u"备份文件已损坏："_s;
    QTest::newRow("missing a table")
        << u"missing a table"_s << set << Host::Answer::Yes << u"备份文件缺少数据表（借贷表）："_s;
    QTest::newRow("missing columns")
        << u"missing columns"_s << set << Host::Answer::Yes
        << u"备份文件的数据表缺少列（收支表.备注、借贷表.清算情况）："_s;
    QTest::newRow("a view for a table") << u"a view for a table"_s << set << Host::Answer::Yes
                                        << u"备份文件缺少数据表（收支类别）："_s;
    QTest::newRow("an earlier version")
        << u"an earlier version"_s << set << Host::Answer::Yes << QString();
    QTest::newRow("a newer version") << u"a newer version"_s << set << Host::Answer::Yes
                                     << u"数据库文件来自更新版本的程序，请升级本程序。"_s;
    QTest::newRow("missing a newer table") << u"missing a newer table"_s << set << Host::Answer::Yes
                                           << u"备份文件缺少数据表（预算表）："_s;
}

// "从备份恢复": the chosen file is checked, the user asked, the current database backed up, the
// backup put in place without the old journal, and the program ends. A refused file, a cancel
// or a No change nothing.
void SettingTest::restoreFromBackup()
{
    QFETCH(QString, backup);
    QFETCH(QString, backupFolder);
    QFETCH(Host::Answer, answer);
    QFETCH(QString, refusal);
    ProgramFolder folder;
    const QString backups = folder.file(u"备份"_s);
    // With "missing" the path is stored below but the folder is never created.
    if (backupFolder != u"missing")
        QVERIFY(QDir().mkpath(backups));
    const bool hasFolder = backupFolder != u"none";
    if (hasFolder)
        folder.execMain(u"INSERT INTO 设置表 VALUES (%1, '')"_s.arg(Sql::text(backups)));
    // The database is given owner read and write only, so the test can check that the restored
    // file keeps these permissions.
    QVERIFY(
        QFile::setPermissions(folder.mainDb(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString chosen = folder.file(u"旧的 备份.bak"_s);
    if (backup != u"cancelled")
        makeBackup(chosen, backup);
    const QByteArray chosenBytes = fileBytes(chosen);

    Window w(folder);
    // This copy of the current database is taken after the window has loaded, and is the baseline
    // for "nothing changed" and for the saved copy.
    const QByteArray current = fileBytes(folder.mainDb());
    const QString journal = folder.mainDb() + u"-journal"_s;
    {
        QFile stale(journal); // left by a crash before the restore
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, '\x7f'));
    }
    // The file list is taken after the stale journal exists, so a refused restore must leave the
    // journal too.
    const QStringList programFiles = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    w.host.openNameNext(backup == u"cancelled" ? std::nullopt : std::optional<QString>(chosen));
    w.host.answerNext(answer);
    w.click(5);
    // The open dialog starts in the backup folder, or in the program folder when none is stored.
    QCOMPARE(w.host.openFolders(), QStringList{hasFolder ? backups : folder.path()});
    QCOMPARE(fileBytes(chosen), chosenBytes); // the backup itself is never changed

    // Only a good backup or an earlier version, answered Yes and not refused, is restored.
    const bool restores = (backup == u"good" || backup == u"an earlier version") &&
                          answer == Host::Answer::Yes && refusal.isEmpty();
    if (!restores) {
        if (!refusal.isEmpty()) {
            const QString refused = w.host.shownTexts().last(); // after the question, if asked
            QVERIFY2(refused.startsWith(refusal), qPrintable(refused));
            // A refusal of the file itself ends with the chosen path. A refused good file is
            // refused because of the backup folder, not the file.
            QVERIFY(backup == u"good" || refused.endsWith(chosen));
        } else {
            // A No leaves only the question shown. A cancel shows nothing.
            QCOMPARE(w.host.shown().size(), backup == u"cancelled" ? 0 : 1);
        }
        QVERIFY(!w.host.programEnded());
        QCOMPARE(fileBytes(folder.mainDb()), current);
        QVERIFY(QFile::exists(journal));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), programFiles);
        QCOMPARE(QDir(backups).entryList(QDir::Files), QStringList());
        return;
    }

    const QString savedIn = hasFolder ? backups : folder.path();
    // The current database is saved under a time-stamped name, in the backup folder or, with none
    // stored, in the program folder.
    const QString saved = QDir(savedIn).filePath(u"20261212_093015.bak"_s);
    QCOMPARE(
        w.host.shownTexts(),
        (QStringList{
            u"将用备份 "_s + chosen +
                (hasFolder ? u" 替换当前数据库，当前数据库会先备份到备份路径。要继续吗？"_s
                           : u" 替换当前数据库，当前数据库会先备份到程序文件夹。要继续吗？"_s),
            u"数据已从备份恢复，程序将退出，请重新启动。\n恢复前的数据库已备份为：\n"_s + saved}));
    QCOMPARE(w.host.shown()[0].buttons, Host::Buttons::YesNo);
    QVERIFY(w.host.programEnded());
    QCOMPARE(fileBytes(saved), current);
    QCOMPARE(fileBytes(folder.mainDb()), chosenBytes);
    // The stale journal is gone, so SQLite cannot roll it back into the restored file on the next
    // open.
    QVERIFY(!QFile::exists(journal));
    // The mask keeps the user, group and other bits: the restored file is readable and writable by
    // its user alone, like the file it replaced.
    QCOMPARE(QFileInfo(folder.mainDb()).permissions() & 0x0FFF,
             QFileDevice::ReadUser | QFileDevice::WriteUser);
    // The backup's own 设置表 is now in place, mark and all.
    QCOMPARE(folder.queryMain(u"SELECT 密码 FROM 设置表"_s), u"from the backup"_s);
}

QTEST_MAIN(SettingTest)
#include "tst_setting.moc"
