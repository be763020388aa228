#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Workbooks as other spreadsheet tools lay them out, written part by part with minizip's zip
// API, and plain zip files: fixtures for the readers.
namespace XlsxFixture {

// Writes a zip file of the given entries (name, content), deflated. An entry named in
// `declaredSizes` is stored as it is but declares that uncompressed size (in 64-bit zip fields),
// so a small file can claim a part of gigabytes.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
              const QHash<QString, qint64> &declaredSizes = {});

struct Parts
{
    QString sheetData;            // the XML inside <sheetData>
    QString afterSheetData;       // e.g. "<mergeCells>…</mergeCells>"
    QString sheetProlog;          // between the sheet's XML declaration and <worksheet>
    qint64 declaredSheetSize = 0; // when not 0: the size the sheet part claims (see writeZip)
    QStringList sharedStrings;    // the inner XML of each <si>
    QList<int> cellStyles;        // numFmtId of each cell style (attribute s = index); 0 first
    QList<QPair<int, QString>> numFmts; // custom formats (id, code)
    bool date1904 = false;
};

// An .xlsx with one sheet named "账单" made of the parts (shared strings and styles only when
// given). Relationship ids and part names differ from libxlsxwriter's on purpose.
void writeXlsx(const QString &path, const Parts &parts);

} // namespace XlsxFixture
