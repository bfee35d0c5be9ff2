#pragma once

// Lays a layout out over a data table into pages of positioned items (all in
// millimetres from the paper's top-left corner) and paints those pages onto
// any paged device. Laying out happens in two passes: the first places the
// bands and breaks the pages, the second fills in the page numbers and page
// counts. The same layout, data and print moment always give the same pages.

#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"

#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace tavo {

struct RenderedItem {
    enum class Kind { Text, Image, Line, Box, Modules };
    Kind kind = Kind::Text;
    QRectF rect;          // mm on the paper; a text line's box, an image's target, a line's ends (topLeft, bottomRight)
    QString text;
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    double baseline = 0;  // text: mm from the top of the line box to the baseline
    QImage image;         // picture, or the modules of a code
    QColor fill;          // box fill (invalid: none)
    bool border = false;
    double weight = 0.75; // points
    ReportLineStyle lineStyle = ReportLineStyle::Solid;
    // Page number items keep their variable until the second pass writes the text.
    bool pageVariable = false;
    ReportSystemVariable variable = ReportSystemVariable::PageNumber;
    QString prefix;
    QString component;    // name of the component the item comes from
    QString band;         // name of the band it was laid out in
    QRectF bandRect;      // that band's part of this page: the column's width, the band's laid height

    // Where a text's characters actually stand: its line box narrowed to the
    // width the text takes at its alignment (which may pass the component's
    // box when the text does not fit it). Other items: their rectangle.
    QRectF inkRect() const;
};

struct RenderedPage {
    std::vector<RenderedItem> items;
    // The page ended because the next band did not fit on it (not because a
    // group starts on a new page, nor because the report ended).
    bool endedForSpace = false;
    // How far down (mm from the paper's top) the bands above the page footer
    // reached, and how far they could have reached.
    double bodyBottom = 0;
    double bodyLimit = 0;
    // Components whose text did not fit their fixed box: the lines below it were left out.
    QStringList cutTexts;
};

// The detail lines of a report laid out when one of its pages is first
// shown (ReportBodies::WhenShown).
struct RenderedBodies;

class RenderedReport {
public:
    ReportPageSetup page;
    // The pages, broken and numbered. In a report rendered with
    // ReportBodies::WhenShown a page's `items` lack its detail lines: read
    // items() instead.
    std::vector<RenderedPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
    QString documentName() const { return page.documentName; }
    // Every item of one page, in the order they were placed.
    const std::vector<RenderedItem>& items(int pageIndex) const;

    // Texts of one page in the order they were placed (for checks and logs).
    QStringList texts(int pageIndex) const;
    // Every text of every page, joined with line breaks.
    QString allText() const;
    // Names of the components that placed something on the page.
    QStringList componentsOn(int pageIndex) const;
    // A roll printout is cut after its content instead of after a fixed
    // length of paper: the paper becomes as long as the longest page's
    // content and its bottom margin (never longer than laid out, never
    // shorter than `shortest`).
    void cutAtContent(double shortest = 0);

    // Paints one page. The painter's origin must be the paper's top-left
    // corner; the scale is `dotsPerMm`, or the device's resolution when 0.
    void paintPage(QPainter& painter, int pageIndex, double dotsPerMm = 0) const;
    // Sets the device's page size to the layout's paper (no device margins:
    // the layout's margins are in the items) and paints every page.
    void paint(QPagedPaintDevice& device) const;
    // The whole report as a PDF document.
    QByteArray toPdf() const;
    // Writes the PDF now and keeps it: toPdf() and writePdf() then hand it
    // out without painting again (a copy laid out ahead, while the printer
    // prints the one before it). cutAtContent() drops it; other changes to
    // the pages after this are not in it.
    void keepPdf();
    // Writes the PDF to a file; throws ETavoReportException when it cannot.
    void writePdf(const QString& path) const;
    // One page as a picture, `dotsPerMm` pixels per millimetre (previews).
    QImage toImage(int pageIndex, double dotsPerMm) const;

private:
    friend class ReportRenderer;
    std::shared_ptr<RenderedBodies> m_bodies;  // shared by copies; none when laid out at once
    std::shared_ptr<const QByteArray> m_pdf;   // kept by keepPdf()
};

// When a report's detail lines are laid out: all at once (the pages' items
// are complete), or when each page is first shown, painted, printed or read
// through RenderedReport::items(). A preview of a long report shows its
// first page without laying out the lines of the pages after it; the pages
// are broken and counted the same either way.
enum class ReportBodies { AtOnce, WhenShown };

class ReportRenderer {
public:
    // Lays `layout` out over `data`. `printedAt` is the moment the system
    // variables print. Throws ETavoReportTemplateException for an invalid
    // layout and ETavoReportException when the data lacks a field the layout
    // reads (naming component and field).
    static RenderedReport render(const ReportLayout& layout, const ReportData& data, const QDateTime& printedAt,
                                 ReportBodies bodies = ReportBodies::AtOnce);
};

// Installed face that stands in for a design family ("Courier New" ->
// "Liberation Mono", "Arial" and "Tahoma" -> "Liberation Sans").
QString installedFontFamily(const QString& designFamily);
// Fonts are measured and painted in pixels of this many per millimetre, so
// that a size in points maps to whole pixels on every device.
inline constexpr double ReportUnitsPerMm = 1000.0;
// The font used to measure and paint `font` at `size` points (0: the font's own).
QFont reportQFont(const ReportFont& font, double size = 0, bool bold = false);

} // namespace tavo
