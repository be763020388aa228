// The data grid over a real recordset: a failing read or write is told, never thrown into Qt.
#include "Connection.h"
#include "DataGrid.h"
#include "ProgramFolder.h"
#include "Recordset.h"
#include "ScriptedHost.h"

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
    QCOMPARE(host.shown().size(), 1);
    QVERIFY(host.shown().first().text.contains(u"临时表"_s));
    QCOMPARE(written, 0);
}

QTEST_MAIN(DataGridTest)
#include "tst_datagrid.moc"
