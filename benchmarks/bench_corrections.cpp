// Correcting and deleting entries in the analysis window on a main database of 1,000,000
// entries over ten years: one amount corrected in the grid of a month's query, and 1,000
// selected entries of a month deleted, each with the recompute of that month's lists, totals,
// charts and grid. Against raw SQLite making the same change in one transaction and then reading
// the month's groups in the same run. Prints
//   name: ours=… ms baseline=… ms ratio=…

#include "BenchCommon.h"
#include "BenchHost.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "Recordset.h"
#include "ShownAnalysis.h"
#include "frmAnalyse.h"

#include <QDir>
#include <QListWidget>
#include <QTableView>

namespace {

constexpr int kRows = 1000000;
constexpr int kRuns = 5;
constexpr int kDeleted = 1000;

// The benchmarks' Host, answering Yes to the question before a deletion.
class YesHost : public BenchHost
{
public:
    using BenchHost::BenchHost;

protected:
    Answer messageBox(const QString &text, const QString &title, Buttons buttons) override
    {
        if (buttons == Buttons::Ok)
            return BenchHost::messageBox(text, title, buttons);
        return Answer::Yes;
    }
};

// The analysis window as the user sees it, with what these figures do in it.
struct Window : ShownAnalysis<YesHost>
{
    using ShownAnalysis::ShownAnalysis;
    DataGrid *grid() const { return find<DataGrid>(u"DataGrid1"_s); }
    // The query of one month, as the button runs it.
    void queryMonth(const QDate &first)
    {
        find<DatePicker>(u"DTPicker1"_s)->setValue(first);
        find<DatePicker>(u"DTPicker2"_s)->setValue(first.addMonths(1).addDays(-1));
        analyse.CmdQuery_Click();
        QCoreApplication::processEvents();
        if (find<QListWidget>(u"List1"_s)->count() == 0)
            note("the query found no groups");
    }
    // The rowids of listed rows.
    std::vector<qint64> rowids(int first, int count) const
    {
        std::vector<qint64> keys;
        for (int row = first; row < first + count; ++row)
            keys.push_back(*grid()->model()->recordset().rowidAt(row));
        return keys;
    }
    // Work as the user starts it, until the window has drawn the grid again.
    double timedShown(const std::function<void()> &work)
    {
        return timed([&] {
            work();
            QCoreApplication::sendPostedEvents();
            grid()->view()->viewport()->repaint();
        });
    }
};

// Raw SQLite: one statement per rowid in one transaction (an UPDATE of the amount, or a DELETE),
// then the month's groups.
double changeRaw(const QString &plain, const char *sql, const std::vector<qint64> &rowids,
                 const QDate &month, double amount = 0)
{
    sqlite3 *db = openPlain(plain);
    rawExec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL");
    const double ms = timed([&] {
        rawExec(db, "BEGIN IMMEDIATE");
        sqlite3_stmt *change = rawPrepare(db, QString::fromUtf8(sql));
        const int key = sqlite3_bind_parameter_count(change);
        for (const qint64 rowid : rowids) {
            if (key == 2)
                sqlite3_bind_double(change, 1, amount);
            sqlite3_bind_int64(change, key, rowid);
            check(sqlite3_step(change), db, sql);
            sqlite3_reset(change);
        }
        sqlite3_finalize(change);
        rawExec(db, "COMMIT");
    });
    sqlite3_close_v2(db);
    return ms + queryRaw(plain, month, month.addMonths(1).addDays(-1));
}

} // namespace

int main(int argc, char **argv)
{
    return runWithWindows(argc, argv, [](const QDir &folder) {
        const QString main = folder.filePath(u"QMDB.MDB"_s);
        buildMainDatabase(main, kRows);
        const QString plain = plainCopy(main, folder.filePath(u"plain.db"_s));
        Window window(folder.path());
        const int amountColumn = 2;

        // edit_entry_1m: an amount of a month corrected, a month of 2019 per run.
        std::vector<double> oursEdit, rawEdit;
        for (int run = 0; run < kRuns; ++run) {
            const QDate month(2019, run + 1, 1);
            window.queryMonth(month);
            const Money amount = Money::fromUnits(123400 + run * 10000);
            rawEdit.push_back(changeRaw(plain, "UPDATE 收支表 SET 收支金额=? WHERE rowid=?",
                                        window.rowids(10, 1), month, amount.toDouble()));
            oursEdit.push_back(window.timedShown([&] {
                emit window.grid()->EditRequested(10, amountColumn, QVariant::fromValue(amount));
            }));
        }
        print("edit_entry_1m", median(oursEdit), median(rawEdit));

        // delete_1000_1m: 1,000 entries selected in a month and deleted, a month of 2020 per run.
        std::vector<double> oursDelete, rawDelete;
        for (int run = 0; run < kRuns; ++run) {
            const QDate month(2020, run + 1, 1);
            window.queryMonth(month);
            const int first = 100;
            rawDelete.push_back(changeRaw(plain, "DELETE FROM 收支表 WHERE rowid=?",
                                          window.rowids(first, kDeleted), month));
            QTableView *view = window.grid()->view();
            const QAbstractItemModel *model = view->model();
            view->selectionModel()->select(
                QItemSelection(model->index(first, 0),
                               model->index(first + kDeleted - 1, model->columnCount() - 1)),
                QItemSelectionModel::ClearAndSelect);
            const int before = model->rowCount();
            oursDelete.push_back(window.timedShown([&] { window.analyse.CmdDelete_Click(); }));
            if (window.grid()->model()->rowCount() != before - kDeleted)
                note("the entries were not deleted");
        }
        print("delete_1000_1m", median(oursDelete), median(rawDelete));
        return 0;
    });
}
