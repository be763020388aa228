/*
 * Writes zip and xlsx files for the readers' tests. writeXlsx builds each part of a workbook as an
 * XML string, collects them into a list of entries and hands that list to writeZip, which deflates
 * each entry into a new archive through minizip. Parts the caller leaves empty, such as shared
 * strings or styles, are neither written nor named in the workbook's relationships. A declared
 * sheet size makes writeZip store that one part raw and claim the given size in place of the real
 * one.
 */
#include "XlsxFixture.h"

#include <QFile>

#include <stdexcept>

#include <zip.h>

using namespace Qt::StringLiterals;

namespace XlsxFixture {

void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries,
              const QHash<QString, qint64> &declaredSizes)
{
    // Creates a new archive, and the entries are added in the list's order.
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create the zip fixture");
    for (const auto &[name, content] : entries) {
        // The info is zeroed, so no date or file attributes are recorded for the entry.
        zip_fileinfo info = {};
        const QByteArray entry = name.toUtf8();
        // Names found in declaredSizes are stored uncompressed in minizip's raw mode with 64-bit
        // fields. Raw mode counts neither size nor CRC, so its closing call is given the declared
        // size and a crc32 computed here over the real content.
        const bool forged = declaredSizes.contains(name);
        // A forged entry is written raw (stored) so that its sizes can be given on closing.
        const bool written =
            zipOpenNewFileInZip2_64(zip, entry.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    forged ? 0 : Z_DEFLATED, forged ? 0 : Z_DEFAULT_COMPRESSION,
                                    forged, forged) == ZIP_OK &&
            zipWriteInFileInZip(zip, content.constData(), unsigned(content.size())) == ZIP_OK &&
            (forged ? zipCloseFileInZipRaw64(
                          zip, ZPOS64_T(declaredSizes.value(name)),
                          crc32(0, reinterpret_cast<const Bytef *>(content.constData()),
                                uInt(content.size())))
                    : zipCloseFileInZip(zip)) == ZIP_OK;
        // Any step that fails ends the write with an exception.
        if (!written)
            throw std::runtime_error("cannot write the zip fixture");
    }
    zipClose(zip, nullptr);
}

void writeXlsx(const QString &path, const Parts &parts)
{
    const QString ns = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_s;
    const QString rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;
    QList<QPair<QString, QByteArray>> entries;
    // Every part gets the XML declaration and is stored as UTF-8.
    auto add = [&](const QString &name, const QString &xml) {
        entries.append({name, (u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s + xml).toUtf8()});
    };
    // Only a default content type for the xml extension is declared.
    add(u"[Content_Types].xml"_s,
        u"<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        u"<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"_s);
    // The package relationship points at book/main.xml, so a reader must follow it to find the
    // workbook.
    add(u"_rels/.rels"_s,
        u"<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        u"<Relationship Id=\"rId1\" Type=\"%1/officeDocument\" Target=\"book/main.xml\"/>"
        u"</Relationships>"_s.arg(rel));
    // Sheet ids 7 and 8 and the named r:ids do not follow the sheets' positions, so a reader has
    // to resolve sheets through the relationships. date1904 appears only when asked for; otherwise
    // workbookPr is empty.
    add(u"book/main.xml"_s,
        u"<workbook xmlns=\"%1\" xmlns:r=\"%2\"><workbookPr%3/><sheets>"
        u"<sheet name=\"账单\" sheetId=\"7\" r:id=\"rIdSheet\"/>"
        u"<sheet name=\"其他\" sheetId=\"8\" r:id=\"rIdOther\"/></sheets></workbook>"_s.arg(
            ns, rel, parts.date1904 ? u" date1904=\"1\""_s : QString()));
    // The first sheet's target is relative to book/ and the second is absolute from the package
    // root, and both resolve into book/sheets.
    QString rels =
        u"<Relationships "
        u"xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        u"<Relationship Id=\"rIdSheet\" Type=\"%1/worksheet\" Target=\"sheets/first.xml\"/>"
        u"<Relationship Id=\"rIdOther\" Type=\"%1/worksheet\" Target=\"/book/sheets/second.xml\"/>"_s
            .arg(rel);
    if (!parts.sharedStrings.isEmpty()) {
        rels +=
            u"<Relationship Id=\"rIdS\" Type=\"%1/sharedStrings\" Target=\"strings.xml\"/>"_s.arg(
                rel);
        // %2 appears twice and arg fills both, so count and uniqueCount are each the number of
        // strings.
        QString sst = u"<sst xmlns=\"%1\" count=\"%2\" uniqueCount=\"%2\">"_s.arg(ns).arg(
            parts.sharedStrings.size());
        for (const QString &si : parts.sharedStrings)
            sst += u"<si>"_s + si + u"</si>"_s;
        add(u"book/strings.xml"_s, sst + u"</sst>"_s);
    }
    if (!parts.cellStyles.isEmpty()) {
        rels += u"<Relationship Id=\"rIdSt\" Type=\"%1/styles\" Target=\"look.xml\"/>"_s.arg(rel);
        QString styles = u"<styleSheet xmlns=\"%1\">"_s.arg(ns);
        // Custom formats are written only together with cell styles. Their codes are escaped
        // because they can hold quotes or ampersands.
        if (!parts.numFmts.isEmpty()) {
            styles += u"<numFmts count=\"%1\">"_s.arg(parts.numFmts.size());
            for (const auto &[id, code] : parts.numFmts)
                styles += u"<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>"_s.arg(id).arg(
                    code.toHtmlEscaped());
            styles += u"</numFmts>"_s;
        }
        // A cell style list that is not cellXfs comes first: only cellXfs counts for cells.
        styles += u"<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"_s;
        // A style's position in cellXfs is the index a cell gives in s, so cellStyles[0] is style
        // 0.
        styles += u"<cellXfs count=\"%1\">"_s.arg(parts.cellStyles.size());
        for (const int id : parts.cellStyles)
            styles += u"<xf numFmtId=\"%1\" applyNumberFormat=\"1\"/>"_s.arg(id);
        add(u"book/look.xml"_s, styles + u"</cellXfs></styleSheet>"_s);
    }
    // This is written after the optional parts, so their relationships are already in rels.
    add(u"book/_rels/main.xml.rels"_s, rels + u"</Relationships>"_s);
    // The prolog goes between the declaration and worksheet, and afterSheetData goes right after
    // sheetData.
    add(u"book/sheets/first.xml"_s,
        u"%1<worksheet xmlns=\"%2\"><sheetData>%3</sheetData>%4"
        u"</worksheet>"_s.arg(parts.sheetProlog, ns, parts.sheetData, parts.afterSheetData));
    add(u"book/sheets/second.xml"_s,
        u"<worksheet xmlns=\"%1\"><sheetData><row r=\"1\"><c t=\"inlineStr\"><is><t>第二张"
        u"</t></is></c></row></sheetData></worksheet>"_s.arg(ns));
    QHash<QString, qint64> declared;
    // Only the first sheet can claim a size, and 0 leaves every part deflated.
    if (parts.declaredSheetSize)
        declared.insert(u"book/sheets/first.xml"_s, parts.declaredSheetSize);
    writeZip(path, entries, declared);
}

} // namespace XlsxFixture
