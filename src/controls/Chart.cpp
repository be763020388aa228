#include "Chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMostAxisLabels = 12;   // row labels shown along a line chart's axis at most
constexpr int kMostMarkedPoints = 60; // a line of more points is drawn without point markers
constexpr int kMostLabelledBars = 12; // more bars than this carry no value labels

// Labels keep the text the window gave; a carriage return breaks the line on screen.
QString shown(const QString &label)
{
    QString text = label;
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    return text;
}

// A value axis over the values, with round steps, grid lines and room above the highest value
// for the labels of bars.
QValueAxis *valueAxis(double low, double high, const QFont &font, bool roomAbove)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    if (roomAbove)
        high += (high - low) * 0.12;
    if (high == low)
        high = low + 1;
    auto *axis = new QValueAxis;
    axis->setRange(low, high);
    axis->applyNiceNumbers();
    axis->setLabelFormat(axis->max() - axis->min() >= 10 ? u"%.0f"_s : u"%.2f"_s);
    axis->setLabelsFont(font);
    axis->setGridLineVisible(true);
    return axis;
}

} // namespace

Chart::Chart(QWidget *parent) : QWidget(parent), view_(new QChartView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFocusPolicy(Qt::NoFocus); // a picture: the keyboard passes it by
    setMinimumSize(240, 200);
    redraw();
}

void Chart::setChartType(Type type)
{
    type_ = type;
    changed();
}

void Chart::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    rowLabels_.resize(rows);
    values_.resize(rows, std::vector<double>(columnLabels_.size(), 0.0));
    row_ = std::min(row_, rows);
    changed();
}

void Chart::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    columnLabels_.resize(columns);
    for (auto &cells : values_)
        cells.resize(columns, 0.0);
    column_ = std::min(column_, columns);
    changed();
}

void Chart::setRow(int row)
{
    if (row >= 1 && row <= rowCount())
        row_ = row;
}

void Chart::setColumn(int column)
{
    if (column >= 1 && column <= columnCount())
        column_ = column;
}

void Chart::setRowLabel(const QString &label)
{
    if (row_ < 1)
        return;
    rowLabels_[row_ - 1] = label;
    changed();
}

void Chart::setColumnLabel(const QString &label)
{
    if (column_ < 1)
        return;
    columnLabels_[column_ - 1] = label;
    changed();
}

void Chart::setData(double value)
{
    if (row_ < 1 || column_ < 1)
        return;
    values_[row_ - 1][column_ - 1] = value;
    changed();
}

void Chart::setShowLegend(bool shown)
{
    legend_ = shown;
    changed();
}

double Chart::data(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return 0;
    return values_[row - 1][column - 1];
}

QString Chart::rowLabel(int row) const
{
    return row >= 1 && row <= rowCount() ? rowLabels_[row - 1] : QString();
}

QString Chart::columnLabel(int column) const
{
    return column >= 1 && column <= columnCount() ? columnLabels_[column - 1] : QString();
}

QChartView *Chart::view()
{
    if (dirty_)
        redraw();
    return view_;
}

void Chart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (type_ != Type::Pie)
        changed(); // the axis takes as many row labels as the new width holds
}

void Chart::changed()
{
    if (dirty_)
        return;
    dirty_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (dirty_)
                redraw();
        },
        Qt::QueuedConnection);
}

void Chart::redraw()
{
    dirty_ = false;
    // A chart without values is an empty frame: no axes that suggest a scale.
    const bool empty = rowCount() == 0 || columnCount() == 0;
    QChart *chart = empty                 ? new QChart
                    : type_ == Type::Line ? lineChart()
                    : type_ == Type::Bar  ? barChart()
                                          : pieChart();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    styleLegend(chart);
    QChart *old = view_->chart();
    view_->setChart(chart);
    delete old;
}

void Chart::styleLegend(QChart *chart) const
{
    QLegend *legend = chart->legend();
    legend->setVisible(legend_);
    legend->setFont(font());
    legend->setAlignment(Qt::AlignRight); // one entry a line: long labels are not cut short
}

// How many row labels fit side by side along the category axis.
int Chart::axisLabelRoom() const
{
    const QFontMetrics metrics(font());
    int widest = 1;
    for (const QString &label : rowLabels_)
        widest = std::max(widest, metrics.horizontalAdvance(shown(label)));
    const int axisWidth = std::max(width() - 120, 100); // less the value axis and margins
    return std::clamp(axisWidth / (widest + metrics.averageCharWidth() * 3), 2, kMostAxisLabels);
}

// Whether every row label fits under its group of bars, beside the value axis and the legend.
bool Chart::barLabelsFit() const
{
    const QFontMetrics metrics(font());
    const auto widest = [&](const std::vector<QString> &labels) {
        int width = 0;
        for (const QString &label : labels)
            width = std::max(width, metrics.horizontalAdvance(shown(label)));
        return width;
    };
    const int legendWidth = legend_ ? widest(columnLabels_) + 20 : 0;
    const int barsWidth = width() - 65 - legendWidth; // less the value axis and margins
    return rowCount() > 0 && barsWidth / rowCount() >= widest(rowLabels_) + 4;
}

QChart *Chart::lineChart() const
{
    auto *chart = new QChart;
    const int rows = rowCount();
    auto *axisX = new QCategoryAxis;
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axisX->setLabelsFont(font());
    axisX->setGridLineVisible(true);
    // Every row's label when they fit, else every step-th one, so they never overlap.
    const int step = std::max(1, (rows + axisLabelRoom() - 1) / axisLabelRoom());
    QSet<QString> used;
    for (int r = 0; r < rows; r += step) {
        const QString label = shown(rowLabels_[r]);
        if (!label.isEmpty() && !used.contains(label)) {
            used.insert(label);
            axisX->append(label, r);
        }
    }
    axisX->setRange(-0.5, rows - 0.5); // room for the first and last points and labels
    chart->addAxis(axisX, Qt::AlignBottom);

    double low = 0, high = 0;
    for (int c = 0; c < columnCount(); ++c) {
        auto *line = new QLineSeries;
        line->setName(shown(columnLabels_[c]));
        line->setPointsVisible(rows <= kMostMarkedPoints);
        for (int r = 0; r < rows; ++r) {
            line->append(r, values_[r][c]);
            low = std::min(low, values_[r][c]);
            high = std::max(high, values_[r][c]);
        }
        chart->addSeries(line);
        QPen pen = line->pen(); // the theme's colour, once the series is in the chart
        pen.setWidthF(2);
        line->setPen(pen);
        line->attachAxis(axisX);
    }
    QValueAxis *axisY = valueAxis(low, high, font(), false);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (auto *series : chart->series())
        series->attachAxis(axisY);
    return chart;
}

QChart *Chart::barChart() const
{
    auto *chart = new QChart;
    auto *bars = new QBarSeries;
    double low = 0, high = 0;
    for (int c = 0; c < columnCount(); ++c) {
        auto *set = new QBarSet(shown(columnLabels_[c]));
        set->setLabelColor(Qt::black);
        set->setLabelFont(font());
        for (int r = 0; r < rowCount(); ++r) {
            *set << values_[r][c];
            low = std::min(low, values_[r][c]);
            high = std::max(high, values_[r][c]);
        }
        bars->append(set);
    }
    const bool valued = columnCount() * std::max(rowCount(), 1) <= kMostLabelledBars;
    bars->setLabelsVisible(valued);
    bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    bars->setLabelsPrecision(15);
    chart->addSeries(bars);

    auto *axisX = new QBarCategoryAxis;
    QStringList categories;
    bool labelled = false;
    for (const QString &label : rowLabels_) {
        categories << shown(label);
        labelled = labelled || !label.isEmpty();
    }
    axisX->append(categories);
    axisX->setLabelsFont(font());
    // Labels stay whole beside narrow bars ("12月"): upright when they fit side by side, else
    // turned on their side.
    axisX->setTruncateLabels(false);
    axisX->setLabelsAngle(barLabelsFit() ? 0 : -90);
    axisX->setLabelsVisible(labelled); // unlabelled rows show no made-up numbers
    chart->addAxis(axisX, Qt::AlignBottom);
    bars->attachAxis(axisX);
    QValueAxis *axisY = valueAxis(low, high, font(), valued);
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisY);
    return chart;
}

QChart *Chart::pieChart() const
{
    auto *chart = new QChart;
    auto *pie = new QPieSeries;
    for (int c = 0; c < columnCount(); ++c) {
        // A slice cannot be negative: a negative value draws as an empty slice.
        QPieSlice *slice = pie->append(shown(columnLabels_[c]), std::max(values_[0][c], 0.0));
        slice->setLabelFont(font());
    }
    pie->setPieSize(0.8);
    chart->addSeries(pie);
    return chart;
}
