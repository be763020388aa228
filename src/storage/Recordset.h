#pragma once

#include "FieldCodec.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Connection;
struct sqlite3_value;

// The rows of a record source (a table name or a statement) with a current row, as the windows
// use them: move first/next, end test, exact count, fields by name and position, add, edit and
// delete with immediate update (a pending row is saved before the cursor moves or another row
// is added).
//
// A whole table, or a select of plain columns from one table, is a keyset over the table's
// rowids and is updatable; rows that sort alike come in the order they were added (rowid). A
// whole table opens without reading its rows: its size comes from the row counter (or the
// engine's count), rowids are read in chunks as positions are reached and rows are paged in by
// blocks, so a million-row table opens and counts in constant time. A select ordered by one
// column that leads an index of the table reads its rowids page by page as well, along that
// index, after counting its rows (or taking the count its caller knows).
// Any other statement (joins, grouping, distinct) is read once into memory and is read-only.
// No statement stays open between calls, so an open recordset never blocks another writer.
class Recordset : public QObject
{
    Q_OBJECT

public:
    enum class Access { ReadWrite, ReadOnly };

    explicit Recordset(QObject *parent = nullptr); // closed: every access is an error
    ~Recordset() override;

    // `knownRows`: the number of rows the source has, when the caller knows it from elsewhere
    // (the daily sums, a walk of the same rows); spares the count of a select read by pages.
    static std::shared_ptr<Recordset> open(const std::shared_ptr<Connection> &connection,
                                           const QString &source, Access access = Access::ReadWrite,
                                           std::optional<int> knownRows = std::nullopt);
    bool isOpen() const { return connection_ != nullptr; }
    void close();
    const QString &source() const { return source_; }
    bool isUpdatable() const;
    // The connection the rows are read and written through; an error when closed.
    Connection &connection() const;

    int recordCount() const;
    // Index of the current row: -1 before the first, recordCount() at the end.
    int position() const { return position_; }
    bool isEof() const;
    bool isBof() const;
    void moveFirst(); // an error when there are no rows
    void moveNext();  // an error at the end
    void movePrevious();
    void moveLast();
    void moveTo(int row);

    int fieldCount() const;
    QString fieldName(int field) const;
    FieldType fieldType(int field) const;
    int fieldIndex(const QString &name) const; // an error for an unknown name

    // The current row's value; an error without a current row (empty, at an end, deleted).
    QVariant value(int field) const;
    QVariant value(const QString &field) const { return value(fieldIndex(field)); }
    // Any row's value without moving (grids); Null outside the rows.
    QVariant valueAt(int row, int field) const;
    // The rowid of the row at a position: none outside the rows, or for rows that are not a
    // table's (read into memory).
    std::optional<qint64> rowidAt(int row) const;
    // The position of the row with this rowid; -1 when it is not among the rows.
    int rowOf(qint64 rowid) const;

    void setValue(int field, const QVariant &value);
    void setValue(const QString &field, const QVariant &v) { setValue(fieldIndex(field), v); }
    void addNew();
    void update(); // saves the pending row, if any
    void cancelUpdate();
    void deleteCurrent();
    // Deletes the rows at these positions (any order; positions outside the rows are passed
    // over) in one transaction: all of them, or none when the engine refuses one. The current
    // row is then the one that followed the first deleted row (or the end). `progress` hears
    // how many of them are gone as the deletion goes.
    void deleteRows(QList<int> rows, const std::function<void(int done, int total)> &progress = {});
    bool isEditPending() const { return edit_ != Edit::None; }

signals:
    // Rows were added, changed or deleted through this recordset.
    void rowsChanged();

private:
    using Row = std::vector<QVariant>;
    struct Field
    {
        QString name;
        FieldType type;
    };
    enum class Edit { None, Adding, Editing };
    struct Plan;

    static std::shared_ptr<const Plan> planFor(Connection &connection, const QString &text);
    void openKeyset(const Plan &plan, const QVariantList &arguments, std::optional<int> knownRows);
    void openStatic(const QString &statement, const QVariantList &arguments);
    void checkOpen() const;
    void checkField(int field) const;
    void checkWritable() const;
    bool hasCurrent() const;
    void requireCurrent() const;
    void commitPending();
    void ensureKeys(int count) const;
    int readTableKeys(int want) const;
    int readKeyPage(int want) const;
    sqlite3_value *lastValue() const;
    std::optional<qint64> keyAt(int row) const;
    const Row *rowAt(int row) const;
    void fetchBlock(int row) const;

    std::shared_ptr<Connection> connection_;
    QString source_;
    bool readOnly_ = false;
    std::vector<Field> fields_;

    // Static mode: every row in memory.
    bool static_ = false;
    std::vector<Row> rows_;

    // Keyset mode.
    std::shared_ptr<const Plan> plan_; // the table and the statements that read its rows
    mutable std::vector<qint64> keys_;
    mutable bool keysComplete_ = true;
    QVariantList arguments_; // the values of a select read by pages
    // Where the next page starts: after this value of the order column and this rowid.
    mutable std::shared_ptr<sqlite3_value> pageAfter_;
    mutable qint64 pageAfterRow_ = 0;
    mutable int pageSize_ = 0;
    std::shared_ptr<sqlite3_value> pageTop_; // the highest value of the order column
    mutable std::shared_ptr<sqlite3_value>
        pageLast_;              // its value in the select's last row, once read
    mutable int baseCount_ = 0; // rows of the source at open, less those deleted since
    qint64 maxRowid_ = 0;
    std::vector<qint64> added_; // rows added through this recordset, in order
    mutable QHash<qint64, Row> cache_;

    int position_ = 0;
    bool currentDeleted_ = false;
    Edit edit_ = Edit::None;
    Row editRow_;
    std::vector<bool> dirty_;
    qint64 editKey_ = 0;
    int positionBeforeAdd_ = 0;
};

// Sets the fields of the current row, or of a row just added, through `fill` and saves it. When
// a value does not convert or the save fails, the row is dropped (an added one) or left as it
// was, so nothing stays pending, and the error goes on.
template <typename Fill> void saveRow(Recordset &rows, Fill &&fill)
{
    try {
        fill();
        rows.update();
    } catch (...) {
        rows.cancelUpdate();
        throw;
    }
}
