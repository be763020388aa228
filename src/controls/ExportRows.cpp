#include "ExportRows.h"

#include "ExcelExport.h"
#include "Host.h"
#include "WorkProgress.h"

using namespace Qt::StringLiterals;

void exportRows(Host &host, QWidget *owner, DataControl &control)
{
    WorkProgress progress(host, owner, u"正在准备导出……"_s);
    claim::ExportToExcel(
        control,
        [&] {
            progress.finish();
            return host.saveFileName(owner);
        },
        std::ref(progress));
}
