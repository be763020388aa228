// The chart control: its model as the windows fill it, and the QtCharts drawing made from it.
#include "Chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QtTest>

using namespace Qt::StringLiterals;

class ChartTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsAndLabels();
    void resizeKeepsCells();
    void drawing_data();
    void drawing();
    void barLabelsTurnWhenCrowded();
};

// Rows and columns count from 1. setData and the two label setters act on the current row and
// column, here row 2 and column 2 of a 3 by 2 grid. A cell never written reads 0.
void ChartTest::cellsAndLabels()
{
    Chart chart;
    chart.setColumnCount(2);
    chart.setRowCount(3);
    chart.setRow(2);
    chart.setColumn(2);
    chart.setData(12.5);
    chart.setRowLabel(u"2016-01"_s);
    chart.setColumnLabel(u"支出"_s);
    QCOMPARE(chart.data(2, 2), 12.5);
    QCOMPARE(chart.data(1, 1), 0.0);
    QCOMPARE(chart.rowLabel(2), u"2016-01"_s);
    QCOMPARE(chart.columnLabel(2), u"支出"_s);
    // A row or column outside the grid is refused: the current cell stays.
    chart.setRow(4);
    // Column 0 is outside the grid as well, since columns start at 1.
    chart.setColumn(0);
    QCOMPARE(chart.row(), 2);
    QCOMPARE(chart.column(), 2);
    // Reading outside the grid gives 0, and the label of row 0 is an empty string.
    QCOMPARE(chart.data(4, 1), 0.0);
    QCOMPARE(chart.rowLabel(0), QString());
}

// Growing the grid keeps every written cell and fills new cells with 0. Shrinking it to no rows
// also clears the current row to 0.
void ChartTest::resizeKeepsCells()
{
    Chart chart;
    chart.setColumnCount(1);
    chart.setRowCount(2);
    chart.setRow(1);
    chart.setColumn(1);
    chart.setData(5);
    chart.setRowCount(4);
    chart.setColumnCount(2);
    QCOMPARE(chart.data(1, 1), 5.0);
    QCOMPARE(chart.data(4, 2), 0.0);
    chart.setRowCount(0);
    QCOMPARE(chart.rowCount(), 0);
    QCOMPARE(chart.row(), 0);
    // With row 0 current there is no cell to write, so the 7 is lost.
    chart.setData(7); // no current cell: nothing happens
    QCOMPARE(chart.data(1, 1), 0.0);
}

void ChartTest::drawing_data()
{
    QTest::addColumn<Chart::Type>("type");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::newRow("line of twelve months") << Chart::Type::Line << 12 << 1;
    QTest::newRow("bars of three types") << Chart::Type::Bar << 1 << 3;
    QTest::newRow("pie of two expense types") << Chart::Type::Pie << 1 << 2;
    QTest::newRow("empty pie") << Chart::Type::Pie << 1 << 0;
    // 3653 rows stand for ten years of days, one point for each.
    QTest::newRow("line of ten years of days") << Chart::Type::Line << 3653 << 1;
}

void ChartTest::drawing()
{
    QFETCH(Chart::Type, type);
    QFETCH(int, rows);
    QFETCH(int, columns);
    Chart chart;
    chart.setChartType(type);
    chart.setColumnCount(columns);
    chart.setRowCount(rows);
    chart.setShowLegend(true);
    // Cell (r, c) gets r * 10 + c, so row 3 of column 2 holds 32; each column label carries a
    // carriage return.
    for (int c = 1; c <= columns; ++c) {
        chart.setColumn(c);
        chart.setColumnLabel(u"类别%1\r 10"_s.arg(c));
        for (int r = 1; r <= rows; ++r) {
            chart.setRow(r);
            chart.setRowLabel(u"R%1"_s.arg(r));
            chart.setData(r * 10 + c);
        }
    }
    // The QChart is the drawing built from the model, so the checks below read what would be
    // shown.
    QChart *drawn = chart.view()->chart();
    QVERIFY(drawn->legend()->isVisible());
    if (columns == 0) { // nothing to draw: no series and no axes suggesting a scale
        QVERIFY(drawn->series().isEmpty());
        QVERIFY(drawn->axes().isEmpty());
        return;
    }
    switch (type) {
    case Chart::Type::Line: {
        // One line series per column with one point per row; the last point of column 1 is rows *
        // 10 + 1, 121 for twelve months.
        QCOMPARE(drawn->series().size(), columns);
        auto *line = qobject_cast<QLineSeries *>(drawn->series().first());
        QVERIFY(line);
        QCOMPARE(line->count(), rows);
        QCOMPARE(line->at(rows - 1).y(), rows * 10.0 + 1);
        break;
    }
    case Chart::Type::Bar: {
        auto *bars = qobject_cast<QBarSeries *>(drawn->series().first());
        QVERIFY(bars);
        QCOMPARE(bars->count(), columns);
        // On screen a carriage return in a label breaks the line.
        QCOMPARE(bars->barSets().first()->label(), u"类别1\n 10"_s);
        // One bar set per column, with values taken from the rows; the last set's value in row 1
        // is 10 + columns, 13 for three types.
        QCOMPARE(bars->barSets().last()->at(0), 10.0 + columns);
        break;
    }
    case Chart::Type::Pie: {
        auto *pie = qobject_cast<QPieSeries *>(drawn->series().first());
        QVERIFY(pie);
        QCOMPARE(pie->count(), columns);
        // One slice per column from the single row; the last slice is 10 + columns, 12 for two
        // types.
        QCOMPARE(pie->slices().last()->value(), 10.0 + columns);
        break;
    }
    }
    // The view must still render a picture, the ten years of daily points included.
    QVERIFY(!chart.view()->grab().isNull());
}

// Twelve month labels stand upright under the bars of a wide chart; on a narrow one they turn on
// their side rather than overlap or lose their text.
void ChartTest::barLabelsTurnWhenCrowded()
{
    Chart chart;
    chart.setChartType(Chart::Type::Bar);
    chart.setColumnCount(2);
    chart.setRowCount(12);
    chart.setShowLegend(true);
    // Only the row labels are set; every bar stays at 0, since the axis labels are all that is
    // checked.
    for (int r = 1; r <= 12; ++r) {
        chart.setRow(r);
        chart.setRowLabel(u"%1月"_s.arg(r));
    }
    // Looks the horizontal axis up anew at each call, so each check reads the axis of the current
    // drawing.
    const auto axis = [&] {
        return qobject_cast<QBarCategoryAxis *>(
            chart.view()->chart()->axes(Qt::Horizontal).first());
    };
    chart.show();
    // At 900 pixels twelve labels fit upright, whole and untruncated.
    chart.resize(900, 300);
    QCOMPARE(axis()->labelsAngle(), 0);
    QVERIFY(!axis()->truncateLabels());
    // At 350 pixels they turn to -90 degrees and keep their whole text.
    chart.resize(350, 300);
    QCOMPARE(axis()->labelsAngle(), -90);
    QVERIFY(!axis()->truncateLabels());
}

QTEST_MAIN(ChartTest)
#include "tst_chart.moc"
