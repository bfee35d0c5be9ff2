#pragma once

// A banded report layout held as plain data: page set-up, bands and the
// components placed on them in millimetres. Layouts are built in code (the
// built-in printouts) or read from a stored JSON template, adjusted by name
// before each print, and handed to the renderer together with a data table.

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

namespace tavo {

// Failures of the report engine: a layout that cannot be rendered with the
// data given, a device that cannot be painted on.
TAVO_DECLARE_EXCEPTION(ETavoReportException, Exception);
// A stored template that cannot be read or is not a valid layout.
TAVO_DECLARE_EXCEPTION(ETavoReportTemplateException, ETavoReportException);

enum class ReportPaper { Custom, A4 };
enum class ReportOrientation { Portrait, Landscape };

struct ReportMargins {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    bool operator==(const ReportMargins&) const = default;
};

struct ReportPageSetup {
    QString documentName = QStringLiteral("Report");
    ReportPaper paper = ReportPaper::A4;
    ReportOrientation orientation = ReportOrientation::Portrait;
    // Paper size in millimetres as designed (portrait); for A4 these are 210 x 297.
    double width = 210;
    double height = 297;
    ReportMargins margins{6.35, 6.35, 6.35, 6.35};
    // Width of the printable column; 0 means the whole width between the margins.
    double columnWidth = 0;

    // Paper size as printed (landscape swaps width and height).
    double paperWidth() const;
    double paperHeight() const;
    double bodyWidth() const;
    double bodyHeight() const;
    bool operator==(const ReportPageSetup&) const = default;
};

enum class ReportAlign { Left, Center, Right, Justify };
enum class ReportVAlign { Top, Center, Bottom };

struct ReportFont {
    // Design family name ("Courier New", "Arial"); mapped to an installed face when painted.
    QString family = QStringLiteral("Courier New");
    double size = 8;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const ReportFont&) const = default;
};

// One paragraph of a rich text: its own size, weight and alignment. Field
// values are merged where the text holds <<FIELD>>.
struct ReportParagraph {
    QString text;
    double size = 8;
    bool bold = false;
    ReportAlign align = ReportAlign::Left;
    bool operator==(const ReportParagraph&) const = default;
};

enum class ReportComponentType {
    Label,           // fixed text, changeable by code before printing
    DataText,        // a field of the current row (or its sum/count), formatted
    RichText,        // paragraphs with merged fields, grows downward
    Picture,         // a stored default picture, replaceable before printing
    Line,            // solid, dotted or dashed rule
    Shape,           // shaded and/or framed box
    SystemVariable,  // print date/time, page number, page N of M
    Computed,        // text derived from a field by a named rule of the layout
    Barcode,         // QR code of a field (the ticket code, for instance)
};

enum class ReportAggregate { None, Sum, Count };
enum class ReportSystemVariable { PrintDateTime, PrintDate, PrintTime, PageNumber, PageNOfM, PageCount };
enum class ReportLineStyle { Solid, Dotted, Dashed };
enum class ReportLineOrientation { Horizontal, Vertical };
enum class ReportPictureMode { Stretch, KeepAspect, Center };
enum class ReportSymbology { QrCode };

struct ReportComponent {
    QString name;
    ReportComponentType type = ReportComponentType::Label;
    QRectF rect;  // left, top, width, height in millimetres within the band
    bool visible = true;

    // Texts (label, data text, computed, system variable)
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    ReportVAlign valign = ReportVAlign::Top;
    bool wordWrap = false;
    bool grows = false;       // the box grows downward to fit wrapped text
    QString text;             // label text; prefix for system variables
    QString field;            // data text, computed, barcode
    QString format;           // display format: "#,0.00", "R$ ,0.00;-R$ ,0.00", "dd/MM/yyyy"
    ReportAggregate aggregate = ReportAggregate::None;
    QString rule;             // computed: name of a rule of the layout
    ReportSystemVariable variable = ReportSystemVariable::PrintDateTime;

    // Rich text
    std::vector<ReportParagraph> paragraphs;

    // Picture
    QByteArray picture;       // encoded image (PNG); the default shown unless replaced
    ReportPictureMode pictureMode = ReportPictureMode::Stretch;
    bool centred = true;

    // Line and shape
    ReportLineStyle lineStyle = ReportLineStyle::Solid;
    ReportLineOrientation lineOrientation = ReportLineOrientation::Horizontal;
    double weight = 0.75;     // pen width in points
    QColor fill;              // invalid: no fill
    bool border = false;

    // Barcode
    ReportSymbology symbology = ReportSymbology::QrCode;

    bool operator==(const ReportComponent&) const = default;
};

struct ReportBand {
    QString name;
    double height = 0;   // designed height in millimetres; may be 0
    bool grows = true;   // stretches to the tallest grown component
    bool visible = true;
    std::vector<ReportComponent> components;

    bool isEmpty() const { return height <= 0 && components.empty(); }
    bool operator==(const ReportBand&) const = default;
};

struct ReportGroup {
    QString name;
    QString field;            // rows with the same value of this field form one group
    bool newPage = false;     // every group after the first starts a new page
    bool keepTogether = false;
    bool reprintHeader = false;  // repeat the header on pages the group continues on
    ReportBand header;
    ReportBand footer;
    bool operator==(const ReportGroup&) const = default;
};

// A rule of a computed text: the value's text form is looked up in `cases`;
// a value not listed gives `otherwise`, or the value itself when that is empty.
struct ReportRule {
    QMap<QString, QString> cases;
    QString otherwise;
    bool operator==(const ReportRule&) const = default;
};

class ReportLayout {
public:
    static constexpr int FormatVersion = 1;

    QString name;
    ReportPageSetup page;
    QMap<QString, ReportRule> rules;
    ReportBand title;
    ReportBand pageHeader;
    std::vector<ReportGroup> groups;  // outermost first
    ReportBand detail;
    ReportBand summary;
    ReportBand pageFooter;

    // The component of that name, or nullptr when the layout has none.
    ReportComponent* component(const QString& componentName);
    const ReportComponent* component(const QString& componentName) const;
    // The band of that name (title, group bands, detail...), or nullptr.
    ReportBand* band(const QString& bandName);

    // Adjustments before printing. Each returns false, and changes nothing,
    // when the layout has no component of that name.
    bool setVisible(const QString& componentName, bool visible);
    bool setText(const QString& componentName, const QString& text);
    bool setPicture(const QString& componentName, const QByteArray& encodedImage);

    // Every band in print order of declaration (for validation and editors).
    std::vector<ReportBand*> bands();
    std::vector<const ReportBand*> bands() const;
    // Names of the data fields the layout reads.
    QStringList fieldsUsed() const;

    // Throws ETavoReportTemplateException naming the first problem found.
    void validate() const;

    bool operator==(const ReportLayout&) const = default;
};

// Fields merged into a rich-text paragraph: the names between << and >>.
QStringList mergeFields(const QString& text);

} // namespace tavo
