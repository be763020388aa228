#include "DataGrid.h"

#include "FieldCodec.h"
#include "Guarded.h"
#include "Host.h"
#include "Recordset.h"
#include "StorageError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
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
    if (editable_ && recordset_->isUpdatable())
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
    view_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
    source_.reset();
}

void DataGrid::setDataSource(std::shared_ptr<Recordset> recordset)
{
    clearDataSource();
    if (!recordset)
        return;
    source_ = std::move(recordset);
    model_ = new RecordsetModel(source_, editable_, this);
    connect(model_, &RecordsetModel::rowWritten, this, &DataGrid::AfterUpdate);
    // Said once the cell editor has closed, so this grid's window stays the active one.
    connect(
        model_, &RecordsetModel::writeFailed, this,
        [this](const QString &message) { host_.tell(message); }, Qt::QueuedConnection);
    view_->setModel(model_);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &DataGrid::currentChanged);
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
