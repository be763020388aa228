#include "DataGrid.h"

#include "FieldCodec.h"
#include "Guarded.h"
#include "Host.h"
#include "Recordset.h"
#include "StorageError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

// --- RecordsetModel ------------------------------------------------------------------------

RecordsetModel::RecordsetModel(std::shared_ptr<Recordset> recordset, bool editable, QObject *parent)
    : QAbstractTableModel(parent), recordset_(std::move(recordset)), editable_(editable)
{
    // Rows added or deleted through the recordset change the row count: tell the view.
    connect(recordset_.get(), &Recordset::rowsChanged, this, [this] {
        if (!writing_)
            reload();
    });
}

void RecordsetModel::reload()
{
    beginResetModel();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordset_->recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : recordset_->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    try {
        return FieldCodec::display(recordset_->valueAt(index.row(), index.column()));
    } catch (const StorageError &) {
        return QVariant(); // a row that cannot be read right now is drawn empty
    }
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < recordset_->fieldCount() ? recordset_->fieldName(section) : QVariant();
}

Qt::ItemFlags RecordsetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (editable_ && recordset_->isUpdatable() && index.column() < recordset_->fieldCount() &&
        (editableFields_.isEmpty() ||
         editableFields_.contains(recordset_->fieldName(index.column()))))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool RecordsetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A failure of the engine (the file locked, the table gone) is told here: nothing that Qt
    // calls may throw.
    std::optional<QString> failure;
    bool written = false;
    writing_ = true;
    try {
        written = writeCell(index, value);
    } catch (const StorageError &error) {
        recordset_->cancelUpdate();
        failure = error.message();
    }
    writing_ = false;
    if (failure)
        emit writeFailed(*failure);
    if (!written)
        return false;
    emit dataChanged(index, index);
    emit rowWritten();
    return true;
}

bool RecordsetModel::writeCell(const QModelIndex &index, const QVariant &value)
{
    if (FieldCodec::display(recordset_->valueAt(index.row(), index.column())) == value.toString())
        return false;
    recordset_->moveTo(index.row());
    recordset_->setValue(index.column(), value);
    recordset_->update();
    return true;
}

// --- DataGrid::CellEditors ------------------------------------------------------------------

// The editors of a grid with cell edits: the edited fields get the editor of their CellEdit,
// and a changed text goes to the check and then to the window instead of the recordset.
class DataGrid::CellEditors : public QStyledItemDelegate
{
public:
    explicit CellEditors(DataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        const CellEdit *edit = grid_->cellEditAt(index.column());
        return edit ? edit->createEditor(parent)
                    : QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (grid_->cellEditAt(index.column()))
            CellEdit::setEditorText(editor, index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        const CellEdit *edit = grid_->cellEditAt(index.column());
        if (!edit)
            return QStyledItemDelegate::setModelData(editor, model, index);
        const QString shown = index.data(Qt::EditRole).toString();
        const QString text = CellEdit::editorText(editor);
        if (text == shown)
            return;
        const CellEdit::Checked checked = edit->check(text);
        if (checked.refusal.isEmpty() && FieldCodec::display(checked.value) == shown)
            return; // the same value, typed another way (2026-03-01 for 2026/3/1)
        // Told, or asked of the window, once the editor has closed: the window lists its rows
        // anew after a change, which must not happen under an editor that is committing.
        QMetaObject::invokeMethod(
            grid_,
            [grid = grid_, shownModel = QPointer<QAbstractItemModel>(model), row = index.row(),
             column = index.column(), checked] {
                if (!shownModel || shownModel != grid->model_)
                    return; // the grid shows other rows by now
                if (!checked.refusal.isEmpty())
                    grid->host_.tell(checked.refusal);
                else
                    emit grid->EditRequested(row, column, checked.value);
            },
            Qt::QueuedConnection);
    }

private:
    DataGrid *grid_;
};

// --- DataGrid ------------------------------------------------------------------------------

DataGrid::DataGrid(Host &host, QWidget *parent)
    : QWidget(parent), host_(host), caption_(new QLabel(this)), view_(new QTableView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(view_);
    caption_->setVisible(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control, as everywhere else in a window (the arrow keys move
    // between cells): a grid that kept Tab for its cells would hold the keyboard for good.
    view_->setTabKeyNavigation(false);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    view_->horizontalHeader()->setStretchLastSection(true);
    // Column widths come from the first rows, not from thousands of rows read for the purpose.
    view_->horizontalHeader()->setResizeContentsPrecision(50);
    view_->installEventFilter(this);
}

void DataGrid::setDeletable(bool deletable)
{
    deletable_ = deletable;
    view_->setSelectionMode(deletable ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

void DataGrid::setCellEdits(const QHash<QString, CellEdit> &edits)
{
    cellEdits_ = edits;
    if (!dynamic_cast<CellEditors *>(view_->itemDelegate()))
        view_->setItemDelegate(new CellEditors(this));
    // Only F2 and a double click: a typed key must not open an editor, so that Ctrl+Space and
    // the arrow keys select rows, and a stray key never starts changing a stored row.
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

CellEdit *DataGrid::cellEdit(const QString &field)
{
    const auto found = cellEdits_.find(field);
    return found == cellEdits_.end() ? nullptr : &found.value();
}

const CellEdit *DataGrid::cellEditAt(int column) const
{
    if (!model_ || column < 0 || column >= model_->recordset().fieldCount())
        return nullptr;
    const auto found = cellEdits_.constFind(model_->recordset().fieldName(column));
    return found == cellEdits_.constEnd() ? nullptr : &found.value();
}

void DataGrid::showRow(int row, int column)
{
    if (!model_ || row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, std::max(column, 0));
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

QList<int> DataGrid::selectedRows() const
{
    QList<int> rows;
    if (!model_)
        return rows;
    for (const QModelIndex &index : view_->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && view_->currentIndex().isValid())
        rows << view_->currentIndex().row();
    return rows;
}

bool DataGrid::hasSelectedRows() const
{
    return model_ && view_->selectionModel()->hasSelection();
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && deletable_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (const QList<int> rows = selectedRows(); !rows.isEmpty())
                emit DeleteRequested(rows);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::bind(std::shared_ptr<Recordset> recordset)
{
    clearDataSource();
    setDataSource(std::move(recordset));
    refresh();
}

void DataGrid::clearDataSource()
{
    const bool hadModel = model_ != nullptr;
    view_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    source_.reset();
    if (hadModel)
        emit SelectionChanged();
}

void DataGrid::setDataSource(std::shared_ptr<Recordset> recordset)
{
    clearDataSource();
    if (!recordset)
        return;
    source_ = std::move(recordset);
    model_ = new RecordsetModel(source_, editable_ || !cellEdits_.isEmpty(), this);
    if (!cellEdits_.isEmpty()) {
        const QList<QString> fields = cellEdits_.keys();
        model_->setEditableFields(QSet<QString>(fields.begin(), fields.end()));
    }
    connect(model_, &RecordsetModel::rowWritten, this, &DataGrid::AfterUpdate);
    // Said once the cell editor has closed, so this grid's window stays the active one.
    connect(
        model_, &RecordsetModel::writeFailed, this,
        [this](const QString &message) { host_.tell(message); }, Qt::QueuedConnection);
    view_->setModel(model_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::currentChanged);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DataGrid::SelectionChanged);
}

void DataGrid::refresh()
{
    if (model_) {
        model_->reload();
        view_->resizeColumnsToContents();
    }
    view_->viewport()->update();
}

void DataGrid::setCaption(const QString &caption)
{
    caption_->setText(caption);
    caption_->setVisible(!caption.isEmpty());
}

QString DataGrid::caption() const
{
    return caption_->text();
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (current.row() != previous.row() && current.isValid() && source_)
        guarded(host_, [&] { source_->moveTo(current.row()); });
    emit RowColChange();
}
