#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QChart;
class QChartView;

// The chart control of the windows: a grid of values, rows × columns, with a label for each row
// and each column, drawn as a line, bar or pie chart. Rows are the points along the category
// axis and columns the series; a pie draws the columns of its first row as slices, labelled by
// the column labels. The current row and column (counted from 1) address the cell that
// setData() and the label setters write, as the windows fill a chart cell by cell. Resizing
// keeps the cells that remain; new cells hold 0 and empty labels.
//
// The drawing follows the model after the current event, so filling a chart cell by cell draws
// it once; view() brings it up to date at once.
class Chart : public QWidget
{
    Q_OBJECT

public:
    enum class Type { Line, Bar, Pie };

    explicit Chart(QWidget *parent = nullptr);

    void setChartType(Type type);
    Type chartType() const { return type_; }
    void setRowCount(int rows);
    int rowCount() const { return int(rowLabels_.size()); }
    void setColumnCount(int columns);
    int columnCount() const { return int(columnLabels_.size()); }

    // The current cell; a row or column outside the grid is refused (left as it was).
    void setRow(int row);
    int row() const { return row_; }
    void setColumn(int column);
    int column() const { return column_; }
    void setRowLabel(const QString &label);
    void setColumnLabel(const QString &label);
    void setData(double value);

    void setShowLegend(bool shown);
    bool showLegend() const { return legend_; }

    // Reading the model back (rows and columns from 1); 0 and "" outside the grid.
    double data(int row, int column) const;
    QString rowLabel(int row) const;
    QString columnLabel(int column) const;

    // The drawing, brought up to date.
    QChartView *view();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void changed();
    void redraw();
    int axisLabelRoom() const;
    bool barLabelsFit() const;
    QChart *lineChart() const;
    QChart *barChart() const;
    QChart *pieChart() const;
    void styleLegend(QChart *chart) const;

    Type type_ = Type::Line;
    std::vector<QString> rowLabels_;
    std::vector<QString> columnLabels_;
    std::vector<std::vector<double>> values_; // [row][column]
    int row_ = 0;
    int column_ = 0;
    bool legend_ = false;
    bool dirty_ = false;
    QChartView *view_;
};
