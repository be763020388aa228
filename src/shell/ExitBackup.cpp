#include "ExitBackup.h"

#include "BackupCopy.h"
#include "Compaction.h"
#include "Connection.h"
#include "Guarded.h"
#include "ProgramFiles.h"
#include "Recordset.h"
#include "StorageError.h"
#include "claim.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The backup folder from the first row of 设置表; none when there is no row, the value is
// Null or it is empty text.
std::optional<QString> storedFolder()
{
    try {
        const QVariant folder = claim::rs().value(u"路径"_s);
        if (folder.isValid() && !folder.toString().isEmpty())
            return folder.toString();
    } catch (const StorageError &) {
        // No row: never set.
    }
    return std::nullopt;
}

} // namespace

ExitBackup::Result ExitBackup::run()
{
    std::optional<QString> folder;
    if (!guardedOrEnd(host_, [&] { folder = readFolderAndCompact(); }))
        return Result::Ended;

    if (!folder)
        return ask(u"未设置默认备份路径，无法备份！要前往设置吗？"_s);
    try {
        BackupCopy::make(ProgramFiles::mainDb(host_), *folder, BackupCopy::baseNameAt(host_.now()));
    } catch (const StorageError &error) {
        if (!QFileInfo(*folder).isDir())
            return ask(u"备份路径 "_s + *folder + u" 不存在，要重新设置吗？"_s);
        // A folder that is there but takes no backup (full, read-only) says why.
        return ask(u"无法备份到 "_s + *folder + u"："_s + error.reason() + u"。要重新设置吗？"_s);
    }
    host_.endProgram();
    return Result::Ended;
}

// Reads the folder and compacts the database. A failure to open the file at all is fatal (it
// goes on to the caller); a failed compaction leaves the file as it was and is only reported.
std::optional<QString> ExitBackup::readFolderAndCompact()
{
    const QString db = ProgramFiles::mainDb(host_);
    std::optional<QString> folder;
    std::shared_ptr<Connection> source;
    claim::withUnlocked(db, [&] {
        claim::OpenRecordset(db, u"设置表"_s);
        folder = storedFolder();
        claim::CloseRecordset();
        // The compaction reads through a connection opened now; the file is locked again
        // before the compaction starts, so it is locked whatever moment the program stops.
        source = Connection::openFile(db);
    });
    try {
        Compaction::compactAndReplace(*source, db, ProgramFiles::compactDb(host_));
    } catch (const StorageError &error) {
        host_.tell(u"数据库压缩失败，数据库文件保持原样：\n"_s + error.message());
    }
    return folder;
}

ExitBackup::Result ExitBackup::ask(const QString &question)
{
    if (host_.ask(question, QString(), Host::Buttons::YesNo) == Host::Answer::Yes)
        return Result::StayOpen;
    host_.endProgram();
    return Result::Ended;
}

void ExitBackup::recoverAtStart(Host &host)
{
    const QString report =
        Compaction::recover(ProgramFiles::mainDb(host), ProgramFiles::compactDb(host));
    if (!report.isEmpty())
        host.tell(report);
}
