#include "Connection.h"

#include "DbFileHeader.h"
#include "FieldCodec.h"
#include "JetDialect.h"
#include "JzdbVfs.h"
#include "Money.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStatementCacheSize = 64;
constexpr int kBusyTimeoutMs = 2000;

} // namespace

// --- connection texts ----------------------------------------------------------------------

namespace ConnectionText {

namespace {

// A value as a connection text holds it: a value with a ";", a quote or blanks at an end goes
// in double quotes (a quote inside doubled), so that any path reads back unchanged.
QString value(const QString &text)
{
    const bool plain = !text.contains(u';') && !text.contains(u'"') && !text.contains(u'\'') &&
                       text.trimmed() == text;
    if (plain)
        return text;
    QString quoted = text;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

} // namespace

QString formA(const QString &path)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;"_s + u"Data Source="_s +
           value(path);
}

QString formB(const QString &path)
{
    return u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source="_s + value(path) +
           u";Persist Security Info=False"_s;
}

// Reads key=value pairs separated by ";". A value in double or single quotes runs to the
// matching quote (that quote doubled stands for itself) and may hold ";" and "="; a plain value
// runs to the next ";" and loses its blanks at both ends.
QString dataSource(const QString &connectionText)
{
    const QString &text = connectionText;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype equals = text.indexOf(u'=', at);
        if (equals < 0)
            break;
        if (const qsizetype part = text.lastIndexOf(u';', equals); part >= at)
            at = part + 1; // a part without "=" before this key says nothing
        const QString key = text.sliced(at, equals - at).trimmed();
        at = equals + 1;
        while (at < text.size() && text[at].isSpace())
            ++at;
        QString found;
        if (at < text.size() && (text[at] == u'"' || text[at] == u'\'')) {
            const QChar quote = text[at++];
            for (;; ++at) {
                if (at >= text.size())
                    throw StorageError(u"连接字符串中的引号不成对：%1"_s.arg(text));
                if (text[at] == quote && (at + 1 >= text.size() || text[at + 1] != quote))
                    break;
                if (text[at] == quote)
                    ++at; // a doubled quote
                found += text[at];
            }
            const qsizetype end = text.indexOf(u';', at);
            at = end < 0 ? text.size() : end + 1;
        } else {
            const qsizetype end = text.indexOf(u';', at);
            found = text.sliced(at, (end < 0 ? text.size() : end) - at).trimmed();
            at = end < 0 ? text.size() : end + 1;
        }
        if (key.compare(u"Data Source"_s, Qt::CaseInsensitive) == 0)
            return found;
    }
    throw StorageError(u"连接字符串中没有数据源（Data Source）：%1"_s.arg(connectionText));
}

} // namespace ConnectionText

// --- Statement -----------------------------------------------------------------------------

Statement::Statement(Connection *connection, sqlite3_stmt *stmt, bool cached)
    : connection_(connection), stmt_(stmt), cached_(cached)
{}

Statement::Statement(Statement &&other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_), cached_(other.cached_),
      texts_(std::move(other.texts_))
{
    other.stmt_ = nullptr;
}

Statement::~Statement()
{
    if (stmt_)
        connection_->release(stmt_, cached_);
}

Statement &Statement::bind(int index, const QVariant &value)
{
    const QVariant v = FieldCodec::toEngine(value);
    int rc = SQLITE_OK;
    switch (v.userType()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        rc = sqlite3_bind_null(stmt_, index);
        break;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        rc = sqlite3_bind_double(stmt_, index, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
        break;
    }
    default: {
        // The engine reads the text where it is until it is bound anew or the statement goes
        // back to the connection (reset and cleared there, before texts_ goes).
        QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text64(stmt_, index, text.constData(), text.size(), SQLITE_STATIC,
                                 SQLITE_UTF8);
        if (size_t(index) > texts_.size())
            texts_.resize(index);
        texts_[index - 1] = std::move(text);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throw StorageError::fromEngine(connection_->db_, u"绑定SQL参数失败"_s);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    StorageError error = StorageError::fromEngine(connection_->db_, u"执行SQL语句失败"_s);
    sqlite3_reset(stmt_);
    throw error;
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

const char *Statement::declaredType(int column) const
{
    return sqlite3_column_decltype(stmt_, column);
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

// --- Connection ----------------------------------------------------------------------------

Connection::Connection(sqlite3 *db, const QString &path, DbFileHeader::FileId fileId)
    : db_(db), path_(path), fileId_(fileId),
      headerFd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{}

Connection::~Connection()
{
    if (headerFd_ >= 0)
        ::close(headerFd_);
    for (const CachedStatement &entry : std::as_const(cache_))
        sqlite3_finalize(entry.stmt);
    sqlite3_close_v2(db_);
}

std::shared_ptr<Connection> Connection::open(const QString &connectionText)
{
    return openFile(ConnectionText::dataSource(connectionText));
}

std::shared_ptr<Connection> Connection::openFile(const QString &path)
{
    return openPath(path, false);
}

std::shared_ptr<Connection> Connection::createFile(const QString &path)
{
    if (QFile::exists(path))
        throw StorageError(u"数据库文件已存在，不会覆盖：%1"_s.arg(QDir::toNativeSeparators(path)));
    return openPath(path, true);
}

std::shared_ptr<Connection> Connection::openPath(const QString &path, bool create)
{
    jzdb::registerVfs();
    registerMoneyMetaType();
    const QString where = QDir::toNativeSeparators(path);
    DbFileHeader::FileId fileId;
    if (!create) {
        // Refuse before the engine sees the file: a missing file must never be created, and a
        // locked or foreign one gets its own reason rather than the engine's generic one.
        const DbFileHeader::State state = DbFileHeader::inspect(path, &fileId);
        if (state != DbFileHeader::State::Unlocked && state != DbFileHeader::State::Empty)
            throw StorageError(DbFileHeader::refusal(state, path));
    }
    sqlite3 *db = nullptr;
    // One thread uses a connection, so the engine need not lock it around every call.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, jzdb::kVfsName) !=
        SQLITE_OK) {
        const StorageError error =
            StorageError::fromEngine(db, u"无法打开数据库文件 %1"_s.arg(where));
        sqlite3_close_v2(db);
        throw error;
    }
    if (create)
        DbFileHeader::inspect(path, &fileId);
    std::shared_ptr<Connection> connection(new Connection(db, path, fileId));
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // The main file alone holds the whole database whenever no transaction is open, so a byte
    // copy of it is a complete backup. Reading the journal mode also reads the file's first page,
    // which tells a damaged file at once.
    try {
        connection->executeScript(
            u"PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192;"_s);
        connection->execute(u"SELECT count(*) FROM sqlite_master"_s);
    } catch (const StorageError &e) {
        throw StorageError(
            u"数据库文件已损坏或不是本程序的数据库：%1\n%2"_s.arg(where, e.message()));
    }
    return connection;
}

bool Connection::checkReopen() const
{
    DbFileHeader::State state = DbFileHeader::State::Missing;
    if (headerFd_ >= 0) {
        // Two cheap system calls on the file kept open. The program replaces the database only
        // by renaming another file over it (or removes it), which leaves the open file without
        // a name: then the path is opened anew, and that tells what stands there now.
        struct stat st = {};
        if (::fstat(headerFd_, &st) != 0 || st.st_nlink == 0)
            return false;
        state = DbFileHeader::inspect(headerFd_);
    } else {
        DbFileHeader::FileId now;
        state = DbFileHeader::inspect(path_, &now);
        if (state == DbFileHeader::State::Unlocked && now != fileId_)
            return false;
    }
    if (state != DbFileHeader::State::Unlocked && state != DbFileHeader::State::Empty)
        throw StorageError(DbFileHeader::refusal(state, path_));
    return true;
}

sqlite3_stmt *Connection::compile(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt, &tail) != SQLITE_OK)
        throw StorageError::fromEngine(db_, u"SQL语句有误"_s);
    if (!stmt)
        throw StorageError(u"SQL语句为空"_s);
    if (tail && QByteArray(tail).trimmed().size() > 0 && QByteArray(tail).trimmed() != ";") {
        sqlite3_finalize(stmt);
        throw StorageError(u"一次只能执行一条SQL语句：%1"_s.arg(text));
    }
    return stmt;
}

Statement Connection::prepare(const QString &sql)
{
    return prepare(JetDialect::translate(sql));
}

namespace {

bool changesSchema(const QString &text)
{
    const QStringView head = QStringView(text).trimmed().left(6);
    return head.startsWith(u"CREATE", Qt::CaseInsensitive) ||
           head.startsWith(u"DROP", Qt::CaseInsensitive) ||
           head.startsWith(u"ALTER", Qt::CaseInsensitive);
}

} // namespace

void Connection::remember(const QString &text, std::shared_ptr<const Memo> memo)
{
    if (memos_.size() >= kStatementCacheSize)
        memos_.clear();
    memos_.insert(text, std::move(memo));
}

Statement Connection::prepare(const JetDialect::Translated &translated)
{
    if (changesSchema(translated.text))
        memos_.clear();
    sqlite3_stmt *stmt = nullptr;
    bool cached = false;
    auto found = cache_.find(translated.text);
    if (found != cache_.end() && !busy_.contains(found->stmt)) {
        stmt = found->stmt;
        busy_.insert(stmt);
        ages_.splice(ages_.begin(), ages_, found->age);
        cached = true;
    } else if (found == cache_.end()) {
        stmt = compile(translated.text);
        if (cache_.size() >= kStatementCacheSize) {
            // Drop the least recently used statement that nobody is using.
            for (auto it = ages_.rbegin(); it != ages_.rend(); ++it) {
                auto victim = cache_.find(*it);
                if (!busy_.contains(victim->stmt)) {
                    sqlite3_finalize(victim->stmt);
                    ages_.erase(std::next(it).base());
                    cache_.erase(victim);
                    break;
                }
            }
        }
        ages_.push_front(translated.text);
        cache_.insert(translated.text, {stmt, ages_.begin()});
        busy_.insert(stmt);
        cached = true;
    } else {
        stmt = compile(translated.text); // the cached copy is busy: a private one
    }
    Statement statement(this, stmt, cached);
    for (int i = 0; i < translated.arguments.size(); ++i)
        statement.bind(i + 1, translated.arguments[i]);
    return statement;
}

void Connection::release(sqlite3_stmt *stmt, bool cached)
{
    if (!cached) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    busy_.remove(stmt);
}

void Connection::execute(const QString &sql)
{
    prepare(sql).run();
}

void Connection::executeScript(const QString &sql)
{
    memos_.clear(); // a script may change the schema
    const QByteArray utf8 = JetDialect::translate(sql, JetDialect::Values::Keep).text.toUtf8();
    char *error = nullptr;
    if (sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : sqlite3_errmsg(db_));
        sqlite3_free(error);
        throw StorageError(u"执行SQL语句失败：%1"_s.arg(text));
    }
}

qint64 Connection::lastInsertRowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

bool Connection::hasRowCounter()
{
    if (rowCounter_ < 0) {
        Statement probe = prepare(
            u"SELECT count(*) FROM sqlite_master WHERE type='table' AND name='jz_rowcount'"_s);
        probe.step();
        rowCounter_ = probe.int64(0) > 0 ? 1 : 0;
    }
    return rowCounter_ == 1;
}

// --- Transaction ---------------------------------------------------------------------------

Connection::Transaction::Transaction(Connection &connection)
    : connection_(connection), nested_(!sqlite3_get_autocommit(connection.db_))
{
    connection_.executeScript(nested_ ? u"SAVEPOINT jz_nested"_s : u"BEGIN IMMEDIATE"_s);
}

Connection::Transaction::~Transaction()
{
    if (done_)
        return;
    // Rolling back cannot sensibly fail; if it does the engine rolls back at close.
    const char *sql = nested_ ? "ROLLBACK TO jz_nested; RELEASE jz_nested" : "ROLLBACK";
    sqlite3_exec(connection_.db_, sql, nullptr, nullptr, nullptr);
}

void Connection::Transaction::commit()
{
    connection_.executeScript(nested_ ? u"RELEASE jz_nested"_s : u"COMMIT"_s);
    done_ = true;
}
