// The data grid over a real recordset: a failing read or write is told, never thrown into Qt;
// the Delete key of a deletable grid names the rows to delete.
#include "Connection.h"
#include "DataGrid.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptedHost.h"

#include <QApplication>
#include <QTableView>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A staged row for every remark, amount 1.
void stage(ProgramFolder &folder, int rows)
{
    auto db = folder.openMain();
    Connection::Transaction transaction(*db);
    Statement insert =
        db->prepare(u"INSERT INTO 临时表 VALUES ('2026-03-14', '餐饮', 1, ?, '支出')"_s);
    for (int i = 0; i < rows; ++i) {
        insert.bind(1, u"r%1"_s.arg(i));
        insert.run();
        insert.reset();
    }
    transaction.commit();
}

} // namespace

class DataGridTest : public QObject
{
    Q_OBJECT

private slots:
    void failedEditIsTold_data();
    void failedEditIsTold();
    void deleteKey_data();
    void deleteKey();
};

void DataGridTest::failedEditIsTold_data()
{
    QTest::addColumn<int>("row");
    // Rows are read by blocks as the grid shows them: the last one was never read.
    QTest::newRow("a row already read") << 0;
    QTest::newRow("a row not read yet") << 299;
}

// The table goes away under the open recordset (another program, a restore): an edit says why
// it failed and changes nothing.
void DataGridTest::failedEditIsTold()
{
    QFETCH(int, row);
    ProgramFolder folder;
    stage(folder, 300);
    ScriptedHost host;
    DataGrid grid(host);
    grid.setEditable(true);
    grid.bind(Recordset::open(folder.openMain(), u"临时表"_s));
    folder.execMain(u"DROP TABLE 临时表"_s);

    int written = 0;
    connect(&grid, &DataGrid::AfterUpdate, this, [&] { ++written; });
    QAbstractItemModel *model = grid.model();
    QVERIFY(!model->setData(model->index(row, 3), u"改过"_s, Qt::EditRole));
    QTRY_COMPARE(host.shown().size(), 1); // said once the editor would have closed
    QVERIFY(host.shown().first().text.contains(u"临时表"_s));
    QCOMPARE(written, 0);
}

void DataGridTest::deleteKey_data()
{
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<QList<int>>("selected"); // rows selected (none: only a current row)
    QTest::addColumn<QList<QList<int>>>("requests");
    QTest::newRow("rows selected") << true << QList<int>{3, 1} << QList<QList<int>>{{1, 3}};
    QTest::newRow("nothing selected: the current row")
        << true << QList<int>{} << QList<QList<int>>{{2}};
    QTest::newRow("a grid that deletes nothing") << false << QList<int>{1} << QList<QList<int>>{};
}

void DataGridTest::deleteKey()
{
    QFETCH(bool, deletable);
    QFETCH(QList<int>, selected);
    QFETCH(QList<QList<int>>, requests);
    ProgramFolder folder;
    stage(folder, 5);
    ScriptedHost host;
    DataGrid grid(host);
    grid.setDeletable(deletable);
    grid.bind(Recordset::open(folder.openMain(), u"临时表"_s));
    QList<QList<int>> requested;
    connect(&grid, &DataGrid::DeleteRequested, this,
            [&](const QList<int> &rows) { requested << rows; });
    grid.show();
    QApplication::setActiveWindow(&grid);
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    QTableView *view = grid.view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(2, 0));
    view->selectionModel()->clearSelection();
    // Several rows by the keyboard: Ctrl+Space adds the current row to the selection.
    for (int row : selected) {
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::NoUpdate);
        QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    }
    QTest::keyClick(view, Qt::Key_Delete);
    QCOMPARE(requested, requests);
    QCOMPARE(grid.model()->rowCount(), 5); // the grid itself deletes nothing
}

QTEST_MAIN(DataGridTest)
#include "tst_datagrid.moc"
