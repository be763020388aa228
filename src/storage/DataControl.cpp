#include "DataControl.h"

#include "Connection.h"
#include "Recordset.h"
#include "StorageError.h"

using namespace Qt::StringLiterals;

void DataControl::refresh()
{
    if (QStringView(recordSource_).trimmed().isEmpty())
        throw StorageError(u"数据控件没有设置记录源"_s);
    if (parsedText_ != connectionString_ || path_.isEmpty()) {
        path_ = ConnectionText::dataSource(connectionString_);
        parsedText_ = connectionString_;
    }
    const QString &path = path_;
    if (recordset_ && recordset_->isEditPending())
        recordset_->update();
    if (!connection_ || connection_->path() != path || !connection_->checkReopen())
        connection_ = Connection::openFile(path);
    recordset_ = Recordset::open(connection_, recordSource_);
}

Recordset &DataControl::recordset() const
{
    if (!recordset_)
        throw StorageError(u"数据控件尚未打开（没有刷新过）"_s);
    return *recordset_;
}
