#pragma once

#include <QString>

#include <functional>
#include <optional>

class DataControl;

namespace claim {

// Writes the field names of the control's recordset as the header row and ALL its rows from A2
// (whatever its current row; the current row is left where it was), then asks for a file name:
// chooseFileName() returns none when the user cancels (nothing written, no error). The file is
// the chosen name + ".xlsx", unless the name already ends in ".xlsx" (any case). A save that
// fails (read-only folder, a directory of that name, disk full…) throws StorageError with a
// readable Chinese message naming the file and the reason; nothing half-written is left under
// the chosen name. progress(done, total) is called as rows are written, before the question.
void ExportToExcel(DataControl &control,
                   const std::function<std::optional<QString>()> &chooseFileName,
                   const std::function<void(int, int)> &progress = {});

// The file an export writes for a chosen name: the name + ".xlsx" unless it already ends so.
QString excelFileName(const QString &chosen);

} // namespace claim
