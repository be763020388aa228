#pragma once

#include <QString>

#include <memory>
#include <optional>

class Connection;
class Recordset;

// A data control: a connection text and a record source that Refresh opens as a recordset.
// The caller brackets a refresh on the main database with the unlock and lock of its header.
// The control keeps its connection across refreshes while the file is the same one, but a
// refresh still fails exactly as a new connection would when the file is locked or gone.
class DataControl
{
public:
    void setConnectionString(const QString &text) { connectionString_ = text; }
    const QString &connectionString() const { return connectionString_; }
    // `knownRows`: the number of rows the source has, when the caller has just read it from
    // elsewhere (see Recordset::open); taken by the next refresh only.
    void setRecordSource(const QString &source, std::optional<int> knownRows = std::nullopt)
    {
        recordSource_ = source;
        knownRows_ = knownRows;
    }
    const QString &recordSource() const { return recordSource_; }

    // (Re)opens the recordset for the current record source. A row still pending in the old
    // recordset is saved first.
    void refresh();
    // Opens the connection to the control's file, or keeps the one it has, as a refresh does:
    // for what is read before a record source is set.
    Connection &connect();

    bool isOpen() const { return recordset_ != nullptr; }
    // The recordset of the last refresh; an error before the first.
    Recordset &recordset() const;
    std::shared_ptr<Recordset> sharedRecordset() const { return recordset_; }
    const std::shared_ptr<Connection> &connection() const { return connection_; }

private:
    QString connectionString_;
    QString parsedText_; // the connection string path_ was read from
    QString path_;
    QString recordSource_;
    std::optional<int> knownRows_;
    std::shared_ptr<Connection> connection_;
    std::shared_ptr<Recordset> recordset_;
};
