#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Workbooks as other spreadsheet tools lay them out, written part by part with minizip's zip
// API, and plain zip files: fixtures for the readers.
namespace XlsxFixture {

// Writes a zip file of the given entries (name, content), deflated.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries);

struct Parts
{
    QString sheetData;         // the XML inside <sheetData>
    QString afterSheetData;    // e.g. "<mergeCells>…</mergeCells>"
    QStringList sharedStrings; // the inner XML of each <si>
    QList<int> cellStyles;     // numFmtId of each cell style (attribute s = index); 0 first
    QList<QPair<int, QString>> numFmts; // custom formats (id, code)
    bool date1904 = false;
};

// An .xlsx with one sheet named "账单" made of the parts (shared strings and styles only when
// given). Relationship ids and part names differ from libxlsxwriter's on purpose.
void writeXlsx(const QString &path, const Parts &parts);

} // namespace XlsxFixture
