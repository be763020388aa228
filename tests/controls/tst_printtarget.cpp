// Printing in twips: the alignment rule of PrintAligned, and jobs on a real QPrinter writing PDF.
#include "PrintTarget.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The alignment rows run against a recording target, and the job rows drive a real high-resolution
// QPrinter that writes a PDF into a temporary folder.
class PrintTargetTest : public QObject
{
    Q_OBJECT

private slots:
    void aligned_data();
    void aligned();
    void pdfJob();
    void pdfJobGivenUp();
    void unwritableFolder();

private:
    // The printer is first prepared as the program prepares it, then sent to a PDF file so that no
    // physical printer is needed.
    static void usePdf(QPrinter &printer, const QString &file)
    {
        PrinterTarget::preparePrinter(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    // Hidden files are listed too, so a temporary file left behind by a job, hidden or not, makes
    // the later comparisons fail.
    static QStringList filesIn(const QString &folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden);
    }
};

void PrintTargetTest::aligned_data()
{
    // The recording target's text is 20 twips per point per character: "￥12.5" at 8 points
    // is 5 × 160 = 800 twips wide.
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("left");
    // With Left alignment the text starts at x itself.
    QTest::newRow("left") << u"Left"_s << 1990.0 << 1990.0;
    // With Right alignment the text ends at x: 5630 − 800 = 4830.
    QTest::newRow("right ends at x") << u"Right"_s << 5630.0 << 4830.0;
    // With Center alignment the text is centred between 0 and x: (11906 − 800) / 2 = 5553.
    QTest::newRow("centre between 0 and x") << u"Center"_s << 11906.0 << 5553.0;
    // Alignment names are matched case-sensitively, so lowercase "right" is unknown and the text
    // goes to 0.
    QTest::newRow("unknown: the left edge") << u"right"_s << 5630.0 << 0.0;
}

void PrintTargetTest::aligned()
{
    QFETCH(QString, alignment);
    QFETCH(double, x);
    QFETCH(double, left);
    RecordingTarget target;
    claim::PrintAligned(target, x, 1600, 8, u"￥12.5"_s, alignment);
    QCOMPARE(target.items().size(), size_t(1));
    const auto &item = target.items().front();
    QCOMPARE(item.x, left);
    QCOMPARE(item.y, 1600.0);
    QCOMPARE(item.pointSize, 8);
    QCOMPARE(item.text, u"￥12.5"_s);
}

void PrintTargetTest::pdfJob()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"报表.pdf"_s);
    QPrinter printer(QPrinter::HighResolution);
    usePdf(printer, file);
    PrinterTarget target(printer);
    // A4 is 210 mm wide: 210 / 25.4 × 1440 ≈ 11905.5 twips.
    QVERIFY(qAbs(target.pageWidth() - 11905.5) < 0.1); // A4, the whole paper: 210 mm
    // Point sizes print at their size: 18 points of text are about a quarter inch high.
    QVERIFY(target.textWidth(u"收支报表"_s, 18) > 4 * 18 * 20 * 0.9);
    QVERIFY(target.begin());
    target.text(1000, 1000, 8, u"第一页"_s);
    target.line(1800, 1395, 10100, 1395);
    target.newPage();
    target.text(1000, 1000, 8, u"第二页"_s);
    QVERIFY2(target.end(), qPrintable(target.errorText()));
    QCOMPARE(filesIn(folder.path()), QStringList{u"报表.pdf"_s}); // no temporary file left
    // Two pages of text and a line make a real PDF, well over 1000 bytes.
    QVERIFY(QFile(file).size() > 1000);
    // The job leaves the printer's output file name as it was set.
    QCOMPARE(printer.outputFileName(), file);
}

void PrintTargetTest::pdfJobGivenUp()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(u"报表.pdf"_s);
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();
    QPrinter printer(QPrinter::HighResolution);
    usePdf(printer, file);
    {
        PrinterTarget target(printer);
        QVERIFY(target.begin());
        target.text(1000, 1000, 8, u"半页"_s);
        target.abort();
    }
    QCOMPARE(filesIn(folder.path()), QStringList{u"报表.pdf"_s});
    // The aborted job neither overwrote nor replaced the earlier file at the output path.
    QCOMPARE(fileBytes(file), QByteArray("an earlier report"));
}

void PrintTargetTest::unwritableFolder()
{
    QPrinter printer(QPrinter::HighResolution);
    // No folder can be created under /proc, so the file cannot be opened.
    usePdf(printer, u"/proc/没有这个目录/报表.pdf"_s);
    PrinterTarget target(printer);
    QVERIFY(!target.begin());
    QVERIFY2(
        target.errorText().startsWith(u"打印失败：不能写入文件“/proc/没有这个目录/报表.pdf”"_s),
        qPrintable(target.errorText()));
    // end after a failed begin also reports failure.
    QVERIFY(!target.end());
}

QTEST_MAIN(PrintTargetTest)
#include "tst_printtarget.moc"
