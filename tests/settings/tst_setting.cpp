// The settings window: types, categories, the password and the backup folder.
#include "DataGrid.h"
#include "ProgramFolder.h"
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

struct Window
{
    explicit Window(ProgramFolder &folder) : host(folder.path()), settings(host)
    {
        settings.Form_Load();
        settings.show();
    }
    template <typename T> T *find(const QString &name) const
    {
        auto *found = settings.findChild<T *>(name);
        Q_ASSERT(found);
        return found;
    }
    QLineEdit *text(int n) const { return find<QLineEdit>(u"Text%1"_s.arg(n)); }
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
};

void SettingTest::load()
{
    ProgramFolder folder;
    folder.execMain(u"INSERT INTO 设置表 VALUES ('/备份 盘', 'pw')"_s);
    Window w(folder);
    QCOMPARE(w.settings.windowTitle(), u"设置"_s);
    QCOMPARE(w.text(3)->text(), u"/备份 盘"_s);
    QCOMPARE(w.text(4)->text(), u"pw"_s);
    QCOMPARE(w.text(4)->echoMode(), QLineEdit::Normal);
    QCOMPARE(w.typeList(), (QStringList{u"收入"_s, u"支出"_s}));
    QCOMPARE(w.types()->currentIndex(), -1);
    QCOMPARE(w.gridColumn(1, 0), (QStringList{u"收入"_s, u"支出"_s}));
    const QStringList types = w.gridColumn(2, 1);
    QVERIFY(!types.isEmpty());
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
    QTest::newRow("existing, same case") << u"支出"_s << QStringList() << 2;
    QTest::newRow("apostrophe") << u"O'Neil 支出"_s << QStringList() << 3;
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
        QVERIFY(w.text(1)->text().isEmpty());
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
    QTest::newRow("no type chosen") << u"宠物"_s << -1 << QStringList{u"请输入类别！"_s} << false;
    QTest::newRow("new expense") << u"宠物"_s << 1 << QStringList() << true;
    QTest::newRow("new income") << u"租金"_s << 0 << QStringList() << true;
    QTest::newRow("existing under another type") << u"工资"_s << 1 << QStringList() << false;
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
    QCOMPARE(w.typeList().size(), 2);
    QAbstractItemModel *model = w.find<DataGrid>(u"DataGrid1"_s)->view()->model();
    QVERIFY(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
    QSignalSpy afterUpdate(w.find<DataGrid>(u"DataGrid1"_s), &DataGrid::AfterUpdate);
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
    const QString password = u" it's \"新\" 密码😺 "_s + QString(300, u'x');
    w.text(4)->setText(password);
    w.click(4);
    w.text(4)->setText(u"second"_s);
    w.click(4);
    const QString backups = folder.file(u"备份 文件夹"_s);
    w.host.folderNext(backups);
    w.click(3);
    w.host.folderNext(backups + u"/sub'dir"_s);
    w.click(3);

    QStringList expected;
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
    QCOMPARE(w.host.folderPrompts(), (QStringList{folder.path(), folder.path()}));
    QVERIFY(w.host.shown().isEmpty());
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
    QCOMPARE(host.shownTexts(), QStringList{u"密码错误！"_s});
    text1->setText(u"新密码"_s);
    login.findChild<QPushButton *>(u"Command1"_s)->click();
    QVERIFY(login.mainWindow());
}

QTEST_MAIN(SettingTest)
#include "tst_setting.moc"
