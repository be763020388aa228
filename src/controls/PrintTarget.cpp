/*
 * Draws reports measured in twips either on a QPrinter or into a list of recorded items.
 * PrinterTarget::begin opens a QPainter, sending PDF output to a new part file beside the chosen
 * name; text, line and newPage draw through it; end checks the job and moves a complete part file
 * over the chosen name, and abort undoes a started job. fail keeps the first failure in error_,
 * and end aborts a job that has any failure recorded. RecordingTarget stores each drawn item with
 * its page.
 */
#include "PrintTarget.h"

#include "FileOps.h"
#include "StorageError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerPoint = 20;
constexpr double kRuleWidth = 10; // twips: half a point

// The report font: its PDF text can be searched and copied as the characters printed (the CJK
// fonts of the system extract some characters as look-alike radicals).
const QString kReportFont = u"WenQuanYi Micro Hei"_s;

// Whether a finished PDF file is complete: its last bytes carry the end-of-file marker.
bool isCompletePdf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return false;
    // Reads at most the last 32 bytes, where the marker ends the file; a file under 16 bytes, or
    // one that cannot be opened, counts as incomplete.
    file.seek(file.size() - std::min<qint64>(file.size(), 32));
    return file.readAll().contains("%%EOF");
}

// A new, empty file beside `target` for the job to write (with the permissions any new file
// gets); "" and the reason when none can be made.
QString newPartFile(const QString &target, QString *error)
{
    const QFileInfo chosen(target);
    // Tries ".name.1.part" up to ".name.99.part" in the target's folder; NewOnly fails when the
    // name exists, so a leftover part file is skipped and never overwritten.
    for (int n = 1; n < 100; ++n) {
        const QString name =
            u"%1/.%2.%3.part"_s.arg(chosen.absolutePath(), chosen.fileName()).arg(n);
        QFile part(name);
        if (part.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // A failed open with no file of that name is no clash but a folder that cannot be written,
        // so more numbers would not help.
        if (!part.exists()) {
            *error = u"打印失败：不能写入文件“%1”（%2）。"_s.arg(QDir::toNativeSeparators(target),
                                                                 part.errorString());
            return QString();
        }
    }
    *error = u"打印失败：不能写入文件“%1”。"_s.arg(QDir::toNativeSeparators(target));
    return QString();
}

} // namespace

void claim::PrintAligned(PrintTarget &target, double x, double y, int fontSize, const QString &text,
                         const QString &alignment)
{
    // Example: x = 6000 and a text 1200 twips wide give 6000 for Left, 4800 for Right and 2400 for
    // Center.
    double left = 0;
    if (alignment == u"Left"_s)
        left = x;
    else if (alignment == u"Right"_s)
        left = x - target.textWidth(text, fontSize);
    else if (alignment == u"Center"_s)
        left = (x - target.textWidth(text, fontSize)) / 2;
    target.text(left, y, fontSize, text);
}

// --- PrinterTarget -------------------------------------------------------------------------

void PrinterTarget::preparePrinter(QPrinter &printer)
{
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

PrinterTarget::PrinterTarget(QPrinter &printer) : printer_(printer)
{
    font_.setFamilies({kReportFont});
}

PrinterTarget::~PrinterTarget()
{
    if (painter_ && painter_->isActive())
        abort();
}

bool PrinterTarget::fail(const QString &reason)
{
    if (error_.isEmpty())
        error_ = reason;
    return false;
}

bool PrinterTarget::begin()
{
    error_.clear();
    // The printer dialog may have changed the paper: the whole of it stays the page.
    printer_.setFullPage(true);
    printer_.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (printer_.outputFormat() == QPrinter::PdfFormat) {
        pdfName_ = printer_.outputFileName();
        if (pdfName_.isEmpty())
            return fail(u"打印失败：没有指定输出文件。"_s);
        const QString part = newPartFile(pdfName_, &error_);
        if (part.isEmpty())
            return false;
        printer_.setOutputFileName(part);
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        // abort runs first so a part file made above is removed and the printer gets the user's
        // file name back.
        abort();
        return fail(
            pdfName_.isEmpty()
                ? u"打印失败：打印机“%1”不能使用。"_s.arg(printer_.printerName())
                : u"打印失败：不能写入文件“%1”。"_s.arg(QDir::toNativeSeparators(pdfName_)));
    }
    // The half-point rule in device pixels: 10 twips at 600 dpi is 10 * 600 / 1440, about 4.2.
    painter_->setPen(QPen(Qt::black, toDevice(kRuleWidth)));
    fontSize_ = 0;
    return true;
}

bool PrinterTarget::end()
{
    if (!painter_ || !painter_->isActive())
        return fail(u"打印失败：打印作业没有开始。"_s);
    // A failure recorded while drawing, such as a page that could not be started, ends the job by
    // aborting it, so it is not printed.
    if (!error_.isEmpty()) {
        abort();
        return false;
    }
    const bool ended = painter_->end();
    if (!ended || printer_.printerState() == QPrinter::Error) {
        abort();
        return fail(u"打印失败：打印作业没有完成。"_s);
    }
    if (pdfName_.isEmpty())
        return true;
    const QString part = printer_.outputFileName();
    printer_.setOutputFileName(pdfName_);
    if (!isCompletePdf(part)) {
        QFile::remove(part);
        return fail(u"打印失败：文件“%1”没有写完整（磁盘可能已满）。"_s.arg(
            QDir::toNativeSeparators(pdfName_)));
    }
    try {
        FileOps::replace(part, pdfName_);
    } catch (const StorageError &error) {
        QFile::remove(part);
        return fail(u"打印失败：%1"_s.arg(error.message()));
    }
    return true;
}

void PrinterTarget::abort()
{
    // Only a job on a system printer is cancelled through the printer; for a PDF the painter is
    // ended and the part file deleted instead.
    if (pdfName_.isEmpty()) {
        if (painter_ && painter_->isActive())
            printer_.abort();
    }
    if (painter_ && painter_->isActive())
        painter_->end();
    if (!pdfName_.isEmpty()) {
        QFile::remove(printer_.outputFileName());
        printer_.setOutputFileName(pdfName_);
    }
}

double PrinterTarget::toDevice(double twips) const
{
    // Example: 1440 twips on a 300 dpi printer is 300 device pixels.
    return twips * printer_.resolution() / kTwipsPerInch;
}

void PrinterTarget::useSize(int pointSize) const
{
    // The font and metrics are rebuilt only when the size changes; they are mutable so the const
    // textWidth can switch sizes.
    if (pointSize == fontSize_)
        return;
    fontSize_ = pointSize;
    font_.setPointSize(pointSize);
    metrics_ = QFontMetricsF(font_, &printer_);
    if (painter_ && painter_->isActive())
        painter_->setFont(font_);
}

double PrinterTarget::pageWidth() const
{
    constexpr double kMillimetresPerInch = 25.4; // millimetres: exact for the usual papers
    // A4 is 210 mm wide: 210 / 25.4 * 1440 = 11905.5 twips, the RecordingTarget default.
    return printer_.pageLayout().fullRect(QPageLayout::Millimeter).width() / kMillimetresPerInch *
           kTwipsPerInch;
}

double PrinterTarget::textWidth(const QString &text, int pointSize) const
{
    useSize(pointSize);
    // The metrics are taken on the printer, so device pixels go back to twips: 600 pixels at 600
    // dpi is 1440.
    return metrics_.horizontalAdvance(text) * kTwipsPerInch / printer_.resolution();
}

void PrinterTarget::text(double x, double y, int pointSize, const QString &text)
{
    useSize(pointSize);
    // drawText places the baseline, so the ascent is added to make y the top of the text.
    painter_->drawText(QPointF(toDevice(x), toDevice(y) + metrics_.ascent()), text);
}

void PrinterTarget::line(double x1, double y1, double x2, double y2)
{
    painter_->drawLine(QPointF(toDevice(x1), toDevice(y1)), QPointF(toDevice(x2), toDevice(y2)));
}

void PrinterTarget::newPage()
{
    if (!printer_.newPage())
        fail(u"打印失败：不能开始新的一页。"_s);
}

// --- RecordingTarget -----------------------------------------------------------------------

double RecordingTarget::textWidth(const QString &text, int pointSize) const
{
    // Example: 5 characters at 10 points are 5 * 10 * 20 = 1000 twips.
    return text.size() * pointSize * kTwipsPerPoint;
}

void RecordingTarget::text(double x, double y, int pointSize, const QString &text)
{
    items_.push_back({Item::Kind::Text, page_, x, y, 0, 0, pointSize, text});
}

void RecordingTarget::line(double x1, double y1, double x2, double y2)
{
    items_.push_back({Item::Kind::Line, page_, x1, y1, x2, y2, 0, QString()});
}
