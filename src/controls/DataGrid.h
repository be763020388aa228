#pragma once

#include "CellEdit.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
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
    // Only the cells of these fields may be edited (none given: every field).
    void setEditableFields(const QSet<QString> &fields) { editableFields_ = fields; }

signals:
    void rowWritten();
    void writeFailed(const QString &message);

private:
    // Writes the cell; false when it already holds the value.
    bool writeCell(const QModelIndex &index, const QVariant &value);

    std::shared_ptr<Recordset> recordset_;
    bool editable_;
    QSet<QString> editableFields_;
    bool writing_ = false;
};

// A data-bound grid with a caption line. Binding shows a recordset; the grid shows a new
// result only when it is bound again. Selecting a row makes it the recordset's current row.
// A deletable grid lets the user select several rows and asks for their deletion with the
// Delete key; the window confirms and deletes them (Recordset::deleteRows).
// A grid with cell edits lets the user change the cells of the fields named there (F2 or a
// double click, Enter commits, Escape cancels): the text is checked as the field's CellEdit
// says, a refused one is told and leaves the cell as it was, and an accepted one is asked of
// the window (EditRequested), which writes it and lists its rows anew.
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
    // The fields whose cells the user edits, and how (the other fields cannot be edited).
    void setCellEdits(const QHash<QString, CellEdit> &edits);
    // The edit of a field, to change its choices; null when the field is not edited.
    CellEdit *cellEdit(const QString &field);
    // The selected rows in ascending order; the current row when none is selected.
    QList<int> selectedRows() const;
    // Whether any row is selected (the current row alone does not count).
    bool hasSelectedRows() const;
    // Makes a row the current and only selected one and scrolls it into view.
    void showRow(int row, int column = 0);

    QTableView *view() const { return view_; }
    RecordsetModel *model() const { return model_; }

signals:
    // A row the user changed in the grid has been written.
    void AfterUpdate();
    // The current row or column changed.
    void RowColChange();
    // Rows were selected or unselected (binding anew selects none).
    void SelectionChanged();
    // The Delete key was pressed on a deletable grid with these rows selected (ascending).
    void DeleteRequested(const QList<int> &rows);
    // The user changed a cell of an edited field to this value (a QDate, a Money or a text),
    // raised once the cell's editor has closed.
    void EditRequested(int row, int column, const QVariant &value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class CellEditors;

    void currentChanged(const QModelIndex &current, const QModelIndex &previous);
    const CellEdit *cellEditAt(int column) const;

    Host &host_;
    QLabel *caption_;
    QTableView *view_;
    RecordsetModel *model_ = nullptr;
    std::shared_ptr<Recordset> source_;
    bool editable_ = false;
    bool deletable_ = false;
    QHash<QString, CellEdit> cellEdits_;
};
