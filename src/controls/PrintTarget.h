#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPrinter;

// A printed page as the reports see it: positions in twips (1440 to the inch) from the top-left
// corner of the paper, font sizes in points.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;

    // The full width of the paper.
    virtual double pageWidth() const = 0;
    // The width of a text printed in the given size.
    virtual double textWidth(const QString &text, int pointSize) const = 0;
    // Prints a text whose top-left corner is at (x, y).
    virtual void text(double x, double y, int pointSize, const QString &text) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void newPage() = 0;
};

// Prints one text at y, its x read by the alignment: "Left" starts the text at x, "Right" ends it
// at x, "Center" centres it between 0 and x. Any other alignment leaves the horizontal position
// where the previous printed line left it: the left edge of the paper.
namespace claim {
void PrintAligned(PrintTarget &target, double x, double y, int fontSize, const QString &text,
                  const QString &alignment);
}

// Printing on a QPrinter (a printer of the system, or a PDF file) through a QPainter, in the
// report font. The whole paper is the page (no margins), so twips count from its corner. A PDF
// is written under a temporary name and takes its own name only once it is complete, so a
// failed print never leaves a half-written file in the user's name.
class PrinterTarget : public PrintTarget
{
public:
    // Sets the printer up for the whole paper; call before the printer dialog.
    static void preparePrinter(QPrinter &printer);

    explicit PrinterTarget(QPrinter &printer);
    ~PrinterTarget() override;

    // Starts the job; false (with errorText()) when the printer or file cannot be opened.
    bool begin();
    // Ends the job so it is printed; false (with errorText()) when it failed.
    bool end();
    // Gives up a started job: nothing of it is printed or left on disk, where the printer lets.
    void abort();
    QString errorText() const { return error_; }

    double pageWidth() const override;
    double textWidth(const QString &text, int pointSize) const override;
    void text(double x, double y, int pointSize, const QString &text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void newPage() override;

private:
    double toDevice(double twips) const;
    void useSize(int pointSize) const;
    bool fail(const QString &reason);

    QPrinter &printer_;
    std::unique_ptr<QPainter> painter_;
    mutable QFont font_;
    mutable int fontSize_ = 0;
    mutable QFontMetricsF metrics_{QFont()};
    QString pdfName_; // the file the user chose; the job writes pdfName_ + a temporary suffix
    QString error_;
};

// A target that only records what was printed, page by page, for tests and previews. A text is
// as wide as its characters at one em (20 twips per point) each.
class RecordingTarget : public PrintTarget
{
public:
    struct Item
    {
        enum class Kind { Text, Line } kind;
        int page; // from 1
        double x, y;
        double x2, y2; // the line's other end
        int pointSize;
        QString text;
    };

    // The paper is A4 unless said otherwise.
    explicit RecordingTarget(double pageWidth = 11905.5) : pageWidth_(pageWidth) {}

    double pageWidth() const override { return pageWidth_; }
    double textWidth(const QString &text, int pointSize) const override;
    void text(double x, double y, int pointSize, const QString &text) override;
    void line(double x1, double y1, double x2, double y2) override;
    void newPage() override { ++page_; }

    int pageCount() const { return page_; }
    const std::vector<Item> &items() const { return items_; }

private:
    double pageWidth_;
    int page_ = 1;
    std::vector<Item> items_;
};
