#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <memory>

class Host;
class QLabel;
class QTableView;
class Recordset;

// The table model over a recordset: one row per record, one column per field, cells shown as
// the program writes values (dates yyyy/M/d, money in plain decimal). Edits write through the
// recordset at once.
class RecordsetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    RecordsetModel(std::shared_ptr<Recordset> recordset, bool editable, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    Recordset &recordset() const { return *recordset_; }
    // Shows the recordset as it is now (rows added or removed since).
    void reload();

signals:
    void rowWritten();
    void writeFailed(const QString &message);

private:
    // Writes the cell; false when it already holds the value.
    bool writeCell(const QModelIndex &index, const QVariant &value);

    std::shared_ptr<Recordset> recordset_;
    bool editable_;
    bool writing_ = false;
};

// A data-bound grid with a caption line. Binding shows a recordset; the grid shows a new
// result only when it is bound again. Selecting a row makes it the recordset's current row.
// A deletable grid lets the user select several rows and asks for their deletion with the
// Delete key; the window confirms and deletes them (Recordset::deleteRows).
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(Host &host, QWidget *parent = nullptr);

    // Bind = clear the data source, set it, refresh (the three steps every window uses).
    void bind(std::shared_ptr<Recordset> recordset);
    void clearDataSource();
    void setDataSource(std::shared_ptr<Recordset> recordset);
    void refresh();

    void setCaption(const QString &caption);
    QString caption() const;
    // Whether the user may change the cells of existing rows (never add rows).
    void setEditable(bool editable) { editable_ = editable; }
    // Whether the Delete key raises DeleteRequested; such a grid selects several rows.
    void setDeletable(bool deletable);
    // The selected rows in ascending order; the current row when none is selected.
    QList<int> selectedRows() const;

    QTableView *view() const { return view_; }
    RecordsetModel *model() const { return model_; }

signals:
    // A row the user changed in the grid has been written.
    void AfterUpdate();
    // The current row or column changed.
    void RowColChange();
    // The Delete key was pressed on a deletable grid with these rows selected (ascending).
    void DeleteRequested(const QList<int> &rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);

    Host &host_;
    QLabel *caption_;
    QTableView *view_;
    RecordsetModel *model_ = nullptr;
    std::shared_ptr<Recordset> source_;
    bool editable_ = false;
    bool deletable_ = false;
};
