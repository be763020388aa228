#pragma once

class DataControl;
class Host;
class QWidget;

// Exports every row of the control's recordset to an .xlsx workbook that the user names in the
// save dialog; a progress dialog shows while many rows are written, and goes before the dialog.
// A workbook already there under the name the export writes is replaced only when the dialog or
// the user said so ("文件 … 已存在，要替换吗？", No by default). A failed save throws the
// StorageError of the export.
void exportRows(Host &host, QWidget *owner, DataControl &control);
