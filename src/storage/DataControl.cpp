/*
 * Refreshes reopen the recordset over a connection that connect keeps while the parsed path is
 * unchanged and the connection passes its reopen check. recordset throws until the first refresh.
 */
#include "DataControl.h"

#include "Connection.h"
#include "Recordset.h"
#include "StorageError.h"

#include <utility>

using namespace Qt::StringLiterals;

void DataControl::refresh()
{
    if (QStringView(recordSource_).trimmed().isEmpty())
        throw StorageError(u"数据控件没有设置记录源"_s);
    if (recordset_ && recordset_->isEditPending())
        recordset_->update();
    connect();
    // knownRows_ is handed over and cleared, so only this refresh uses it.
    recordset_ = Recordset::open(connection_, recordSource_, Recordset::Access::ReadWrite,
                                 std::exchange(knownRows_, std::nullopt));
}

Connection &DataControl::connect()
{
    // The path is parsed again only when the connection text has changed.
    if (parsedText_ != connectionString_ || path_.isEmpty()) {
        path_ = ConnectionText::dataSource(connectionString_);
        parsedText_ = connectionString_;
    }
    if (!connection_ || connection_->path() != path_ || !connection_->checkReopen())
        connection_ = Connection::openFile(path_);
    return *connection_;
}

Recordset &DataControl::recordset() const
{
    if (!recordset_)
        throw StorageError(u"数据控件尚未打开（没有刷新过）"_s);
    return *recordset_;
}
