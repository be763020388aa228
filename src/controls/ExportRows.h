#pragma once

class DataControl;
class Host;
class QWidget;

// Exports every row of the control's recordset to an .xlsx workbook that the user names in the
// save dialog; a progress dialog shows while many rows are written, and goes before the dialog.
// A failed save throws the StorageError of the export.
void exportRows(Host &host, QWidget *owner, DataControl &control);
