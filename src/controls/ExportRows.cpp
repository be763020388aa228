#include "ExportRows.h"

#include "ExcelExport.h"
#include "Host.h"
#include "WorkProgress.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The name chosen in the save dialog, or none when the user cancels. A dialog that added no
// suffix cannot have asked about the file the export writes (the name + ".xlsx"): if that file
// is there, the user is asked here, and No keeps it as it is.
std::optional<QString> chooseWorkbookName(Host &host, QWidget *owner)
{
    const std::optional<QString> chosen =
        host.saveFileName(owner, u"Excel 工作簿 (*.xlsx)"_s, u"xlsx"_s);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    const QString file = claim::excelFileName(*chosen);
    const QFileInfo target(file);
    if (file != *chosen && target.exists() && !target.isDir() &&
        host.ask(u"文件 %1 已存在，要替换吗？"_s.arg(QDir::toNativeSeparators(file)), QString(),
                 Host::Buttons::YesNoDefaultNo) != Host::Answer::Yes)
        return std::nullopt;
    return chosen;
}

} // namespace

void exportRows(Host &host, QWidget *owner, DataControl &control)
{
    WorkProgress progress(host, owner, u"正在准备导出……"_s);
    claim::ExportToExcel(
        control,
        [&] {
            progress.finish();
            return chooseWorkbookName(host, owner);
        },
        std::ref(progress));
}
