/*
 * Turns placements and text styles into ReportComponent, ReportBand and ReportPageSetup values for
 * layouts built in code. ReportTextItem is the common base: it copies the ReportPlace rectangle
 * and the style's family, size, bold and alignment. The label, data, system-variable, computed and
 * merged-text helpers each call it and then set their own fields. ReportTextStyle's modifiers
 * return copies, so one base style can be chained into variants, and no helper keeps state between
 * calls.
 */
#include "reportengine/Tavo.Report.Builder.h"

namespace tavo {

// Changes only the copy: `base.sized(10).right()` gives a 10-point right-aligned style while
// `base` keeps its 8 points and left alignment.
ReportTextStyle ReportTextStyle::sized(double points) const
{
    ReportTextStyle s = *this;
    s.size = points;
    return s;
}

ReportTextStyle ReportTextStyle::aligned(ReportAlign alignment) const
{
    ReportTextStyle s = *this;
    s.align = alignment;
    return s;
}

ReportTextStyle ReportTextStyle::weighted(bool isBold) const
{
    ReportTextStyle s = *this;
    s.bold = isBold;
    return s;
}

// Only family, size, bold and align come from the style. Every other font and component property
// keeps the default of ReportComponent.
ReportComponent ReportTextItem(ReportComponentType type, const QString& name, const ReportPlace& at,
                               const ReportTextStyle& style)
{
    ReportComponent c;
    c.type = type;
    c.name = name;
    c.rect = at.rect();
    c.font.family = style.family;
    c.font.size = style.size;
    c.font.bold = style.bold;
    c.align = style.align;
    return c;
}

ReportComponent ReportLabelItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                const QString& caption)
{
    ReportComponent c = ReportTextItem(ReportComponentType::Label, name, at, style);
    c.text = caption;
    return c;
}

ReportComponent ReportDataTextItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                   const QString& field, const QString& format)
{
    ReportComponent c = ReportTextItem(ReportComponentType::DataText, name, at, style);
    c.field = field;
    c.format = format;
    return c;
}

ReportComponent ReportSystemVariableItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                         ReportSystemVariable variable, const QString& prefix)
{
    ReportComponent c = ReportTextItem(ReportComponentType::SystemVariable, name, at, style);
    c.variable = variable;
    // The prefix is kept in `text`, the property the JSON writer emits as "text" for system
    // variables.
    c.text = prefix;
    return c;
}

ReportComponent ReportSumItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                              const QString& field, const QString& format)
{
    // Built through ReportDataTextItem, so it stays a DataText with the same field and format;
    // only the aggregate is added.
    ReportComponent c = ReportDataTextItem(name, at, style, field, format);
    c.aggregate = ReportAggregate::Sum;
    return c;
}

ReportComponent ReportComputedItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                   const QString& field, const QString& rule)
{
    ReportComponent c = ReportTextItem(ReportComponentType::Computed, name, at, style);
    c.field = field;
    c.rule = rule;
    return c;
}

ReportComponent ReportMergedTextItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                     const QString& text, bool grows)
{
    ReportComponent c = ReportTextItem(ReportComponentType::RichText, name, at, style);
    // The single paragraph repeats the style's size, bold and alignment, so the paragraph and the
    // component font agree.
    c.paragraphs = {ReportParagraph{text, style.size, style.bold, style.align}};
    c.grows = grows;
    return c;
}

ReportComponent ReportWrapped(ReportComponent c)
{
    // Takes the component by value and returns the changed copy, so it can wrap any builder call,
    // e.g. ReportWrapped(ReportLabelItem(...)).
    c.wordWrap = true;
    c.grows = true;
    return c;
}

ReportBand ReportBandOf(const QString& name, double height, std::vector<ReportComponent> components)
{
    ReportBand b;
    b.name = name;
    b.height = height;
    b.components = std::move(components);
    return b;
}

ReportComponent ReportLineItem(const QString& name, const ReportPlace& at, double weight, ReportLineStyle style)
{
    ReportComponent c;
    c.type = ReportComponentType::Line;
    c.name = name;
    c.rect = at.rect();
    c.weight = weight;
    c.lineStyle = style;
    return c;
}

ReportComponent ReportPictureItem(const QString& name, const ReportPlace& at, const QByteArray& png)
{
    ReportComponent c;
    c.type = ReportComponentType::Picture;
    c.name = name;
    c.rect = at.rect();
    // Stretch mode and centring are fixed here. A caller that wants another mode changes them on
    // the returned component.
    c.pictureMode = ReportPictureMode::Stretch;
    c.centred = true;
    c.picture = png;
    return c;
}

ReportComponent ReportShapeItem(const QString& name, const ReportPlace& at, const QColor& fill, bool border)
{
    ReportComponent c;
    c.type = ReportComponentType::Shape;
    c.name = name;
    c.rect = at.rect();
    c.fill = fill;
    c.border = border;
    return c;
}

// With a left margin of 5 and a right margin of 6, the 57 mm column fills the 68 mm roll exactly
// (5 + 57 + 6 = 68).
ReportPageSetup ReceiptRollPage(const QString& documentName, double height)
{
    ReportPageSetup p;
    p.documentName = documentName;
    p.paper = ReportPaper::Custom;
    p.width = 68;
    p.height = height;
    p.margins = {1, 1, 5, 6};
    p.columnWidth = 57;
    return p;
}

} // namespace tavo
