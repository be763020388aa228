#include "Recordset.h"

#include "Connection.h"
#include "JetDialect.h"
#include "Sql.h"
#include "SqlLexer.h"
#include "StorageError.h"

#include <algorithm>
#include <limits>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFetchBlock = 64;    // rows read by one statement
constexpr int kKeyChunk = 8192;    // rowids read by one statement
constexpr int kFirstPage = 256;    // rowids of the first page of a select read by pages
constexpr int kCacheLimit = 32768; // rows kept in memory before the cache starts over

QString placeholders(int n)
{
    QString marks;
    for (int i = 0; i < n; ++i)
        marks += i ? u",?"_s : u"?"_s;
    return marks;
}

std::shared_ptr<sqlite3_value> valueOf(const Statement &statement, int column)
{
    return {sqlite3_value_dup(sqlite3_column_value(statement.handle(), column)),
            sqlite3_value_free};
}

// The words of an ORDER BY list.
std::vector<QString> orderWords(const QString &orderBy)
{
    std::vector<QString> words;
    for (const SqlLexer::Token &token : SqlLexer::tokenize(orderBy))
        if (token.kind != SqlLexer::Kind::Space)
            words.push_back(token.text(orderBy).toString());
    return words;
}

// The column of an ORDER BY list that names one column in ascending order; none otherwise.
std::optional<QString> singleAscendingColumn(const QString &orderBy)
{
    const std::vector<QString> words = orderWords(orderBy);
    const auto kind = words.empty() ? SqlLexer::Kind::Punct : SqlLexer::tokenAt(words[0], 0).kind;
    if (kind != SqlLexer::Kind::Word && kind != SqlLexer::Kind::QuotedIdent)
        return std::nullopt;
    if (words.size() == 1 || (words.size() == 2 && SqlLexer::isKeyword(words[1], u"ASC")))
        return words[0];
    return std::nullopt;
}

// Whether an index of the table (not a partial one) starts with the column.
bool leadsAnIndex(Connection &connection, const QString &tableName, const QString &column)
{
    const QString name = SqlLexer::identifierName(column);
    Statement indexes =
        connection.prepare(u"PRAGMA index_list(%1)"_s.arg(Sql::identifier(tableName)));
    QStringList candidates;
    while (indexes.step())
        if (indexes.int64(4) == 0) // not partial
            candidates << indexes.text(1);
    for (const QString &index : candidates) {
        Statement columns =
            connection.prepare(u"PRAGMA index_info(%1)"_s.arg(Sql::identifier(index)));
        if (columns.step() && columns.int64(0) == 0 &&
            columns.text(2).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

Recordset::Recordset(QObject *parent) : QObject(parent) {}

Recordset::~Recordset() = default;

// What a select's text says about reading it, worked out once per text and connection: whether
// its rows are rows of one table (a keyset), the fields, and the statements that read keys and
// rows. Texts that differ only in their values share one plan.
struct Recordset::Plan : Connection::Memo
{
    bool keyset = false;
    QString staticSql; // the text read into memory when the rows are not a table's
    QString table;     // as written, to splice into statements
    QString tableName; // the bare name (row counter)
    bool bare = false; // a whole table: its keys are all of its rowids, in order
    std::vector<Field> fields;
    QString keysSql;       // the rowids of a select's rows, in order
    bool paged = false;    // a select whose rowids are read page by page along an index
    QString countSql;      // the number of rows of a paged select
    QString topSql;        // the highest value of its order column
    QString lastValueSql;  // its order column's value in its last row
    QString firstPageSql;  // its rowids (and order values) from the first
    QString nextPageSql;   // … after a value and a rowid (bound after the select's own values)
    QString afterNullSql;  // … after a Null value and a rowid
    int ownValues = 0;     // the values the select's text binds itself
    QString sizeSql;       // a whole table's size and highest rowid
    QString keyChunkSql;   // a whole table's rowids, a chunk at a time
    QString fetchRangeSql; // a block of a whole table
    QString fetchListSql;  // a block of scattered rows
};

namespace {

// The statements that read a select ordered by `column` page by page: along the index that
// the column leads, rows of one value in rowid order, rows added since the open left out (as
// they come in through the recordset itself). The page's start goes into the statement as a
// range on the column, after the select's own condition, where the engine takes it for its
// index search; the unary plus keeps the engine from reading by rowid instead.
template <typename Plan>
void planPages(Connection &connection, Plan &plan, const QString &where, const QString &column)
{
    const QString &table = plan.table;
    const QString rows = u"SELECT rowid, %1 FROM %2"_s.arg(column, table);
    const QString order = u" ORDER BY %1, rowid"_s.arg(column);
    plan.ownValues = sqlite3_bind_parameter_count(
        connection.prepare(JetDialect::Translated{rows + where + order, {}}).handle());
    const QString after = (where.isEmpty() ? u" WHERE "_s : where + u" AND "_s);
    const int value = plan.ownValues + 1, row = value + 1, top = value + 2, last = value + 3;
    const QString known = u"+rowid <= ?%1"_s.arg(last);
    plan.firstPageSql = rows + after + known + order;
    plan.nextPageSql = rows + after +
                       u"%1 BETWEEN ?%2 AND ?%4 AND (%1 > ?%2 OR rowid > ?%3) AND "_s.arg(column)
                           .arg(value)
                           .arg(row)
                           .arg(top) +
                       known + order;
    plan.afterNullSql = rows + after +
                        u"(%1 IS NOT NULL OR rowid > ?%2) AND "_s.arg(column).arg(row) + known +
                        order;
    plan.countSql = u"SELECT count(*) FROM "_s + table + where;
    plan.topSql =
        u"SELECT (SELECT max(%1) FROM %2), (SELECT max(rowid) FROM %2)"_s.arg(column, table);
    plan.lastValueSql = u"SELECT %1 FROM %2%3 ORDER BY %1 DESC LIMIT 1"_s.arg(column, table, where);
    for (const QString *sql : {&plan.firstPageSql, &plan.nextPageSql, &plan.afterNullSql,
                               &plan.countSql, &plan.lastValueSql})
        connection.prepare(JetDialect::Translated{*sql, {}});
    plan.paged = true;
}

} // namespace

std::shared_ptr<const Recordset::Plan> Recordset::planFor(Connection &connection,
                                                          const QString &text)
{
    if (auto known = std::dynamic_pointer_cast<const Plan>(connection.memo(text)))
        return known;
    auto plan = std::make_shared<Plan>();
    const auto shape = JetDialect::singleTableSelect(text);
    plan->staticSql = JetDialect::isBareTableName(text) ? u"SELECT * FROM "_s + text : text;
    if (shape) {
        try {
            plan->table = shape->table;
            plan->tableName = shape->tableName;
            plan->bare = shape->tail.trimmed().isEmpty();
            // The fields, from a statement that is compiled (once per connection) but never run.
            Statement fields =
                connection.prepare(u"SELECT %1 FROM %2"_s.arg(shape->columns, shape->table));
            for (int c = 0; c < fields.columnCount(); ++c)
                plan->fields.push_back(
                    {fields.columnName(c), FieldCodec::fromDeclaredType(fields.declaredType(c))});
            const QString &columns = shape->columns, &table = shape->table;
            plan->fetchRangeSql =
                u"SELECT rowid, %1 FROM %2 WHERE rowid BETWEEN ? AND ?"_s.arg(columns, table);
            plan->fetchListSql = u"SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)"_s.arg(
                columns, table, placeholders(kFetchBlock));
            if (plan->bare) {
                const QString count = u"(SELECT count(*) FROM %1)"_s.arg(table);
                const QString top = u"(SELECT max(rowid) FROM %1)"_s.arg(table);
                plan->sizeSql =
                    connection.hasRowCounter()
                        ? u"SELECT coalesce((SELECT n FROM jz_rowcount WHERE tbl=?), %1), %2"_s.arg(
                              count, top)
                        : u"SELECT %1, %2"_s.arg(count, top);
                plan->keyChunkSql = u"SELECT rowid FROM %1 WHERE rowid > ? AND rowid <= ? "
                                    u"ORDER BY rowid LIMIT ?"_s.arg(table);
                connection.prepare(JetDialect::Translated{plan->sizeSql, {}});
            } else {
                plan->keysSql = u"SELECT %1.rowid FROM %1"_s.arg(table) + shape->tail;
                const std::vector<QString> order = orderWords(shape->orderBy);
                const bool plainOrder =
                    std::none_of(order.begin(), order.end(),
                                 [](const QString &w) { return SqlLexer::isKeyword(w, u"LIMIT"); });
                const QString where = shape->condition.isEmpty()
                                          ? QString()
                                          : u" WHERE ("_s + shape->condition + u')';
                if (!order.empty() && plainOrder) // rows that sort alike: in the order they came
                    plan->keysSql = u"SELECT %1.rowid FROM %1%2 ORDER BY %3, %1.rowid"_s.arg(
                        table, where, shape->orderBy);
                connection.prepare(JetDialect::Translated{plan->keysSql, {}});
                const auto column = singleAscendingColumn(shape->orderBy);
                if (column && leadsAnIndex(connection, shape->tableName, *column))
                    planPages(connection, *plan, where, *column);
            }
            plan->keyset = true;
        } catch (const StorageError &) {
            // Not a rowid table (a view, say), or not valid at all: reading the text into memory
            // either works read-only or reports the engine's reason.
            plan->fields.clear();
        }
    }
    connection.remember(text, plan);
    return plan;
}

std::shared_ptr<Recordset> Recordset::open(const std::shared_ptr<Connection> &connection,
                                           const QString &source, Access access,
                                           std::optional<int> knownRows)
{
    auto rs = std::make_shared<Recordset>();
    rs->connection_ = connection;
    rs->source_ = source;
    rs->readOnly_ = access == Access::ReadOnly;
    const JetDialect::Translated translated = JetDialect::translate(source);
    const std::shared_ptr<const Plan> plan = planFor(*connection, translated.text);
    if (plan->keyset)
        rs->openKeyset(*plan, translated.arguments, knownRows);
    else
        rs->openStatic(plan->staticSql, translated.arguments);
    rs->plan_ = plan;
    return rs;
}

void Recordset::openKeyset(const Plan &plan, const QVariantList &arguments,
                           std::optional<int> knownRows)
{
    fields_ = plan.fields;
    if (plan.bare) {
        // A whole table: its size and highest rowid in one reading, nothing else.
        Statement size = connection_->prepare(JetDialect::Translated{plan.sizeSql, {}});
        if (connection_->hasRowCounter())
            size.bind(1, plan.tableName);
        size.step();
        baseCount_ = int(size.int64(0));
        maxRowid_ = size.int64(1);
        keysComplete_ = baseCount_ == 0;
    } else if (plan.paged) {
        // The number of rows now; their rowids as positions are reached.
        if (knownRows) {
            baseCount_ = *knownRows;
        } else {
            Statement count =
                connection_->prepare(JetDialect::Translated{plan.countSql, arguments});
            count.step();
            baseCount_ = int(count.int64(0));
        }
        keysComplete_ = baseCount_ == 0;
        arguments_ = arguments;
        pageSize_ = kFirstPage;
        if (!keysComplete_) {
            Statement top = connection_->prepare(JetDialect::Translated{plan.topSql, {}});
            top.step();
            pageTop_ = valueOf(top, 0);
            maxRowid_ = top.int64(1);
        }
    } else {
        Statement keys = connection_->prepare(JetDialect::Translated{plan.keysSql, arguments});
        while (keys.step())
            keys_.push_back(keys.int64(0));
        baseCount_ = int(keys_.size());
        keysComplete_ = true;
    }
    position_ = 0;
}

void Recordset::openStatic(const QString &statement, const QVariantList &arguments)
{
    static_ = true;
    Statement query = connection_->prepare(JetDialect::Translated{statement, arguments});
    for (int c = 0; c < query.columnCount(); ++c)
        fields_.push_back(
            {query.columnName(c), FieldCodec::fromDeclaredType(query.declaredType(c))});
    while (query.step()) {
        Row row(fields_.size());
        for (size_t c = 0; c < fields_.size(); ++c)
            row[c] = FieldCodec::read(query.handle(), int(c), fields_[c].type);
        rows_.push_back(std::move(row));
    }
    position_ = 0;
}

void Recordset::close()
{
    connection_.reset();
    plan_.reset();
    fields_.clear();
    rows_.clear();
    keys_.clear();
    arguments_.clear();
    pageAfter_.reset();
    pageTop_.reset();
    pageLast_.reset();
    added_.clear();
    cache_.clear();
    baseCount_ = 0;
    edit_ = Edit::None;
    position_ = 0;
    currentDeleted_ = false;
}

bool Recordset::isUpdatable() const
{
    return isOpen() && !static_ && !readOnly_;
}

Connection &Recordset::connection() const
{
    checkOpen();
    return *connection_;
}

// --- checks --------------------------------------------------------------------------------

void Recordset::checkOpen() const
{
    if (!isOpen())
        throw StorageError(u"记录集没有打开"_s);
}

void Recordset::checkField(int field) const
{
    checkOpen();
    if (field < 0 || field >= int(fields_.size()))
        throw StorageError(u"记录集中没有第 %1 个字段"_s.arg(field));
}

void Recordset::checkWritable() const
{
    checkOpen();
    if (!isUpdatable())
        throw StorageError(u"该记录集是只读的，不能修改：%1"_s.arg(source_));
}

bool Recordset::hasCurrent() const
{
    return edit_ == Edit::Adding ||
           (!currentDeleted_ && position_ >= 0 && position_ < recordCount());
}

void Recordset::requireCurrent() const
{
    checkOpen();
    if (currentDeleted_)
        throw StorageError(u"当前记录已被删除"_s);
    if (!hasCurrent())
        throw StorageError(u"没有当前记录（记录集为空，或已在开头之前、末尾之后）"_s);
}

// --- size and moving -----------------------------------------------------------------------

int Recordset::recordCount() const
{
    if (!isOpen())
        return 0;
    return static_ ? int(rows_.size()) : baseCount_ + int(added_.size());
}

bool Recordset::isEof() const
{
    return edit_ != Edit::Adding && !currentDeleted_ && position_ >= recordCount();
}

bool Recordset::isBof() const
{
    return edit_ != Edit::Adding && (position_ < 0 || recordCount() == 0);
}

void Recordset::commitPending()
{
    if (edit_ != Edit::None)
        update();
}

void Recordset::moveFirst()
{
    checkOpen();
    commitPending();
    if (recordCount() == 0)
        throw StorageError(u"记录集中没有记录"_s);
    position_ = 0;
    currentDeleted_ = false;
}

void Recordset::moveNext()
{
    checkOpen();
    commitPending();
    if (currentDeleted_) { // the next row has moved into the deleted row's place
        currentDeleted_ = false;
        return;
    }
    if (position_ >= recordCount())
        throw StorageError(u"已在记录集末尾，不能再向后移动"_s);
    ++position_;
}

void Recordset::movePrevious()
{
    checkOpen();
    commitPending();
    currentDeleted_ = false;
    if (position_ < 0)
        throw StorageError(u"已在记录集开头，不能再向前移动"_s);
    --position_;
}

void Recordset::moveLast()
{
    checkOpen();
    commitPending();
    if (recordCount() == 0)
        throw StorageError(u"记录集中没有记录"_s);
    position_ = recordCount() - 1;
    currentDeleted_ = false;
}

void Recordset::moveTo(int row)
{
    checkOpen();
    commitPending();
    if (row < 0 || row >= recordCount())
        throw StorageError(u"记录集中没有第 %1 行"_s.arg(row + 1));
    position_ = row;
    currentDeleted_ = false;
}

// --- fields --------------------------------------------------------------------------------

int Recordset::fieldCount() const
{
    return isOpen() ? int(fields_.size()) : 0;
}

QString Recordset::fieldName(int field) const
{
    checkField(field);
    return fields_[field].name;
}

FieldType Recordset::fieldType(int field) const
{
    checkField(field);
    return fields_[field].type;
}

int Recordset::fieldIndex(const QString &name) const
{
    checkOpen();
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw StorageError(u"记录集中没有字段“%1”"_s.arg(name));
}

// --- rows ----------------------------------------------------------------------------------

void Recordset::ensureKeys(int count) const
{
    while (!keysComplete_ && int(keys_.size()) < count) {
        const int want = std::max(plan_->paged ? pageSize_ : kKeyChunk, count - int(keys_.size()));
        const int got = plan_->paged ? readKeyPage(want) : readTableKeys(want);
        if (got < want) {
            keysComplete_ = true;
            // Rows deleted elsewhere since the open: a table has fewer now; the rows a select
            // counted stay, those gone read as rows no longer in the table.
            if (!plan_->paged)
                baseCount_ = int(keys_.size());
        }
    }
}

// The next rowids of a whole table; the number read.
int Recordset::readTableKeys(int want) const
{
    Statement chunk = connection_->prepare(JetDialect::Translated{plan_->keyChunkSql, {}});
    chunk.bind(1, keys_.empty() ? std::numeric_limits<qint64>::min() : keys_.back());
    chunk.bind(2, maxRowid_);
    chunk.bind(3, want);
    int got = 0;
    while (chunk.step()) {
        keys_.push_back(chunk.int64(0));
        ++got;
    }
    return got;
}

// The next page of a select's rowids; the number read. Pages grow while the user reads on.
int Recordset::readKeyPage(int want) const
{
    const bool first = pageAfter_ == nullptr;
    const bool afterNull = !first && sqlite3_value_type(pageAfter_.get()) == SQLITE_NULL;
    Statement page = connection_->prepare(JetDialect::Translated{first       ? plan_->firstPageSql
                                                                 : afterNull ? plan_->afterNullSql
                                                                             : plan_->nextPageSql,
                                                                 arguments_});
    sqlite3_stmt *stmt = page.handle();
    const int value = plan_->ownValues + 1;
    sqlite3_bind_int64(stmt, value + 3, maxRowid_);
    if (!first) {
        sqlite3_bind_int64(stmt, value + 1, pageAfterRow_);
        if (!afterNull) {
            sqlite3_bind_value(stmt, value, pageAfter_.get());
            // The page that reads the rest ends at the select's own last value. Up to the
            // table's highest, the engine would read the index on to the end of the table
            // before it gave the last row (it sorts the rows of each value by rowid as they
            // come): a month of 2015 in a file up to 2024 read nine years of the index.
            const bool rest = want >= baseCount_ - int(keys_.size());
            sqlite3_bind_value(stmt, value + 2, rest ? lastValue() : pageTop_.get());
        }
    }
    int got = 0;
    while (got < want && page.step()) {
        keys_.push_back(page.int64(0));
        if (++got == want) { // the next page starts after this row
            pageAfterRow_ = keys_.back();
            pageAfter_ = valueOf(page, 1);
        }
    }
    pageSize_ = std::min(pageSize_ * 2, kKeyChunk);
    return got;
}

sqlite3_value *Recordset::lastValue() const
{
    if (!pageLast_) {
        Statement last =
            connection_->prepare(JetDialect::Translated{plan_->lastValueSql, arguments_});
        pageLast_ = last.step() && !last.isNull(0) ? valueOf(last, 0) : pageTop_;
    }
    return pageLast_.get();
}

std::optional<qint64> Recordset::keyAt(int row) const
{
    if (row < 0 || row >= recordCount())
        return std::nullopt;
    if (row >= baseCount_)
        return added_[row - baseCount_];
    ensureKeys(row + 1);
    if (row >= int(keys_.size()))
        return std::nullopt;
    return keys_[row];
}

const Recordset::Row *Recordset::rowAt(int row) const
{
    if (static_)
        return row >= 0 && row < int(rows_.size()) ? &rows_[row] : nullptr;
    const auto key = keyAt(row);
    if (!key)
        return nullptr;
    auto found = cache_.constFind(*key);
    if (found == cache_.constEnd()) {
        fetchBlock(row);
        found = cache_.constFind(*key);
        if (found == cache_.constEnd())
            return nullptr; // deleted elsewhere since the open
    }
    return &found.value();
}

void Recordset::fetchBlock(int row) const
{
    if (cache_.size() > kCacheLimit)
        cache_.clear();
    const int first = row - row % kFetchBlock;
    const int last = std::min(first + kFetchBlock, recordCount());
    std::vector<qint64> keys;
    for (int r = first; r < last; ++r)
        if (const auto key = keyAt(r))
            keys.push_back(*key);
    if (keys.empty())
        return;
    const bool range = plan_->bare && last <= baseCount_;
    Statement fetch = connection_->prepare(
        JetDialect::Translated{range ? plan_->fetchRangeSql : plan_->fetchListSql, {}});
    if (range) {
        fetch.bind(1, keys.front());
        fetch.bind(2, keys.back());
    } else {
        for (size_t i = 0; i < keys.size(); ++i)
            fetch.bind(int(i) + 1, keys[i]);
    }
    while (fetch.step()) {
        Row values(fields_.size());
        for (size_t c = 0; c < fields_.size(); ++c)
            values[c] = FieldCodec::read(fetch.handle(), int(c) + 1, fields_[c].type);
        cache_.insert(fetch.int64(0), std::move(values));
    }
}

QVariant Recordset::value(int field) const
{
    checkField(field);
    if (edit_ != Edit::None)
        return editRow_[field];
    requireCurrent();
    const Row *row = rowAt(position_);
    if (!row)
        throw StorageError(u"当前记录已不在表中"_s);
    return (*row)[field];
}

QVariant Recordset::valueAt(int row, int field) const
{
    if (!isOpen() || field < 0 || field >= int(fields_.size()))
        return QVariant();
    if (edit_ == Edit::Editing && row == position_)
        return editRow_[field];
    const Row *values = rowAt(row);
    return values ? (*values)[field] : QVariant();
}

std::optional<qint64> Recordset::rowidAt(int row) const
{
    if (!isOpen() || static_)
        return std::nullopt;
    return keyAt(row);
}

int Recordset::rowOf(qint64 rowid) const
{
    if (!isOpen() || static_)
        return -1;
    // Page by page, so that a row near the top of a large result is found without reading the
    // keys of every row after it.
    for (size_t searched = 0;;) {
        const auto found = std::find(keys_.begin() + qsizetype(searched), keys_.end(), rowid);
        if (found != keys_.end())
            return int(found - keys_.begin());
        searched = keys_.size();
        if (keysComplete_ || int(searched) >= baseCount_)
            break;
        ensureKeys(int(searched) + 1);
    }
    if (const auto found = std::find(added_.begin(), added_.end(), rowid); found != added_.end())
        return baseCount_ + int(found - added_.begin());
    return -1;
}

// --- changes -------------------------------------------------------------------------------

void Recordset::setValue(int field, const QVariant &value)
{
    checkWritable();
    checkField(field);
    const QVariant normalised =
        FieldCodec::normalise(value, fields_[field].type, fields_[field].name);
    if (edit_ == Edit::None) {
        requireCurrent();
        const Row *row = rowAt(position_);
        if (!row)
            throw StorageError(u"当前记录已不在表中"_s);
        editRow_ = *row;
        dirty_.assign(fields_.size(), false);
        editKey_ = *keyAt(position_);
        edit_ = Edit::Editing;
    }
    editRow_[field] = normalised;
    dirty_[field] = true;
}

void Recordset::addNew()
{
    checkWritable();
    commitPending();
    positionBeforeAdd_ = position_;
    edit_ = Edit::Adding;
    editRow_.assign(fields_.size(), QVariant());
    dirty_.assign(fields_.size(), false);
    currentDeleted_ = false;
}

void Recordset::update()
{
    checkOpen();
    if (edit_ == Edit::None)
        return;
    QStringList columns;
    QVariantList values;
    for (size_t c = 0; c < fields_.size(); ++c)
        if (dirty_[c]) {
            columns << Sql::identifier(fields_[c].name);
            values << editRow_[c];
        }
    if (edit_ == Edit::Adding) {
        const QString sql =
            columns.isEmpty()
                ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(plan_->table)
                : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(plan_->table, columns.join(u','),
                                                           placeholders(int(columns.size())));
        Statement insert = connection_->prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            insert.bind(i + 1, values[i]);
        insert.run();
        added_.push_back(connection_->lastInsertRowid());
        position_ = recordCount() - 1;
    } else if (!columns.isEmpty()) {
        Statement change = connection_->prepare(
            u"UPDATE %1 SET %2=? WHERE rowid=?"_s.arg(plan_->table, columns.join(u"=?,"_s)));
        int i = 0;
        for (; i < values.size(); ++i)
            change.bind(i + 1, values[i]);
        change.bind(i + 1, editKey_);
        change.run();
        cache_.remove(editKey_);
    }
    edit_ = Edit::None;
    emit rowsChanged();
}

void Recordset::cancelUpdate()
{
    if (edit_ == Edit::Adding)
        position_ = positionBeforeAdd_;
    edit_ = Edit::None;
}

void Recordset::deleteCurrent()
{
    checkWritable();
    if (edit_ == Edit::Adding) { // the row was never stored: dropping it is the deletion
        cancelUpdate();
        return;
    }
    edit_ = Edit::None;
    requireCurrent();
    const auto key = keyAt(position_);
    if (!key)
        throw StorageError(u"当前记录已不在表中"_s);
    Statement remove = connection_->prepare(u"DELETE FROM %1 WHERE rowid=?"_s.arg(plan_->table));
    remove.bind(1, *key);
    remove.run();
    if (position_ < baseCount_) {
        keys_.erase(keys_.begin() + position_);
        --baseCount_;
    } else {
        added_.erase(added_.begin() + (position_ - baseCount_));
    }
    cache_.remove(*key);
    currentDeleted_ = true;
    emit rowsChanged();
}

void Recordset::deleteRows(QList<int> rows,
                           const std::function<void(int done, int total)> &progress)
{
    checkWritable();
    commitPending();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<std::pair<int, qint64>> doomed; // position and rowid
    for (int row : rows)
        if (const auto key = keyAt(row))
            doomed.emplace_back(row, *key);
    if (doomed.empty())
        return;
    {
        Connection::Transaction transaction(*connection_);
        Statement remove =
            connection_->prepare(u"DELETE FROM %1 WHERE rowid=?"_s.arg(plan_->table));
        const int total = int(doomed.size());
        for (int done = 0; const auto &[row, key] : doomed) {
            remove.bind(1, key);
            remove.run();
            remove.reset();
            if (++done % 256 == 0 && progress)
                progress(done, total);
        }
        transaction.commit();
    }
    // From the last to the first, so the positions still to go stay where they were.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        const auto &[row, key] = *it;
        if (row < baseCount_) {
            keys_.erase(keys_.begin() + row);
            --baseCount_;
        } else {
            added_.erase(added_.begin() + (row - baseCount_));
        }
        cache_.remove(key);
    }
    position_ = std::min(doomed.front().first, recordCount());
    currentDeleted_ = false;
    emit rowsChanged();
}
