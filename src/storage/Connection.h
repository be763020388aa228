#pragma once

#include "DbFileHeader.h"
#include "JetDialect.h"

#include <QString>
#include <QVariant>

#include <QHash>
#include <QSet>
#include <list>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class Connection;

// The two forms of connection text the windows use; both name the database file. A path that
// holds ";", a quote or blanks at an end is written in double quotes (Data Source="…"), so
// every path comes back from dataSource() unchanged.
namespace ConnectionText {
QString formA(const QString &path); // "Provider=…;Persist Security Info=False;Data Source=<path>"
QString formB(const QString &path); // "Provider=…;Data Source=<path>;Persist Security Info=False"
// The path after "Data Source=", whatever the order of the keys; throws StorageError if none.
QString dataSource(const QString &connectionText);
} // namespace ConnectionText

// One compiled statement in use. Values lifted out of the text are bound already; the
// statement is reset (and returned to the connection's cache) when this object goes away,
// so no read ever holds the database file locked between two handlers.
class Statement
{
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    // Binds a value (1-based) in its engine form; for texts with their own ? marks.
    Statement &bind(int index, const QVariant &value);
    // Advances to the next row: true while there is one. Throws StorageError on failure.
    bool step();
    // Runs to completion, discarding rows.
    void run();
    // Makes the statement ready to run again (bindings stay until re-bound).
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    const char *declaredType(int column) const;
    qint64 int64(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;
    sqlite3_stmt *handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(Connection *connection, sqlite3_stmt *stmt, bool cached);

    Connection *connection_;
    sqlite3_stmt *stmt_;
    bool cached_;
    // The UTF-8 of each bound text, kept while the engine reads it in place (no copy made there).
    std::vector<QByteArray> texts_;
};

// An open database file, reached through the jzdb VFS. Never creates a file by opening it.
class Connection
{
public:
    // Opens the file named by a connection text (either form).
    static std::shared_ptr<Connection> open(const QString &connectionText);
    static std::shared_ptr<Connection> openFile(const QString &path);
    // Creates a new, empty database file; refuses a path that exists.
    static std::shared_ptr<Connection> createFile(const QString &path);

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    const QString &path() const { return path_; }
    // Whether a refresh may go on with this connection instead of opening the file anew: false
    // when the file at path() has been replaced since. Throws the StorageError that opening
    // the file now would give (locked, missing, foreign), so a reused connection honours the
    // lock byte exactly as a new one would.
    bool checkReopen() const;

    // A statement in the program's SQL dialect, values lifted out and bound (see JetDialect).
    Statement prepare(const QString &sql);
    // The same for a text already translated, its lifted values bound in order.
    Statement prepare(const JetDialect::Translated &translated);
    // Runs one statement to completion.
    void execute(const QString &sql);
    // Runs a script of several statements (schema), with date literals rewritten.
    void executeScript(const QString &sql);

    // What a reader derived from a statement text at some cost (the plan of a recordset's
    // select: its table, columns and field types), kept per text for this connection. Forgotten
    // when a statement of this connection changes the schema.
    class Memo
    {
    public:
        virtual ~Memo() = default;
    };
    std::shared_ptr<const Memo> memo(const QString &text) const { return memos_.value(text); }
    void remember(const QString &text, std::shared_ptr<const Memo> memo);

    qint64 lastInsertRowid() const;
    sqlite3 *handle() const { return db_; }

    // Whether the file keeps per-table row counts (jz_rowcount), so a table's size is known
    // without counting its rows.
    bool hasRowCounter();

    // A write transaction: commits on commit(), rolls back if destroyed before. Nests as a
    // savepoint inside an open transaction.
    class Transaction
    {
    public:
        explicit Transaction(Connection &connection);
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        ~Transaction();
        void commit();

    private:
        Connection &connection_;
        bool nested_;
        bool done_ = false;
    };

private:
    friend class Statement;
    Connection(sqlite3 *db, const QString &path, DbFileHeader::FileId fileId);
    static std::shared_ptr<Connection> openPath(const QString &path, bool create);
    sqlite3_stmt *compile(const QString &text) const;
    void release(sqlite3_stmt *stmt, bool cached);

    struct CachedStatement
    {
        sqlite3_stmt *stmt;
        std::list<QString>::iterator age;
    };

    sqlite3 *db_;
    QString path_;
    DbFileHeader::FileId fileId_;
    int headerFd_ = -1;   // the file kept open for reading its header (-1: read it by path)
    int rowCounter_ = -1; // unknown, 0 or 1
    QHash<QString, CachedStatement> cache_;
    QSet<sqlite3_stmt *> busy_; // cached statements handed out and not yet released
    QHash<QString, std::shared_ptr<const Memo>> memos_;
    std::list<QString> ages_; // most recently used first
};
