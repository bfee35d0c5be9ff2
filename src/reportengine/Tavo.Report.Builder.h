#pragma once

// Helpers for layouts written in code: components placed the way a designer
// places them, in millimetres inside their band, with the text style of the
// printout. Each returns a plain component that the caller adds to a band.

#include "reportengine/Tavo.Report.Layout.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <vector>

namespace tavo {

// Position of a component inside its band, in the order report designs list
// them: top, left, width, height (millimetres).
struct ReportPlace {
    double top = 0;
    double left = 0;
    double width = 0;
    double height = 0;
    QRectF rect() const { return QRectF(left, top, width, height); }
    static ReportPlace of(const QRectF& rect) { return {rect.top(), rect.left(), rect.width(), rect.height()}; }
};

struct ReportTextStyle {
    QString family = QStringLiteral("Courier New");
    double size = 8;
    bool bold = true;
    ReportAlign align = ReportAlign::Left;

    ReportTextStyle sized(double points) const;
    ReportTextStyle aligned(ReportAlign alignment) const;
    ReportTextStyle weighted(bool isBold) const;
    ReportTextStyle right() const { return aligned(ReportAlign::Right); }
    ReportTextStyle centre() const { return aligned(ReportAlign::Center); }
};

ReportComponent ReportTextItem(ReportComponentType type, const QString& name, const ReportPlace& at,
                               const ReportTextStyle& style);
ReportComponent ReportLabelItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                const QString& caption);
ReportComponent ReportDataTextItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                   const QString& field, const QString& format = {});
ReportComponent ReportSystemVariableItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                         ReportSystemVariable variable, const QString& prefix = {});
// A data text adding up `field` over its band's rows.
ReportComponent ReportSumItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                              const QString& field, const QString& format = {});
// A text a rule of the layout computes from `field`.
ReportComponent ReportComputedItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                   const QString& field, const QString& rule);
// One paragraph with merged fields, e.g. "<<POV_ID>> |<<POV_DESCRICAO>>".
ReportComponent ReportMergedTextItem(const QString& name, const ReportPlace& at, const ReportTextStyle& style,
                                     const QString& text, bool grows);
// A text that wraps inside its box and makes its band taller.
ReportComponent ReportWrapped(ReportComponent c);
ReportComponent ReportLineItem(const QString& name, const ReportPlace& at, double weight = 0.75,
                               ReportLineStyle style = ReportLineStyle::Solid);
// A stretched, centred picture showing `png` unless replaced before printing.
ReportComponent ReportPictureItem(const QString& name, const ReportPlace& at, const QByteArray& png);
// A box, filled with `fill` when it is valid, framed when `border` is on.
ReportComponent ReportShapeItem(const QString& name, const ReportPlace& at, const QColor& fill, bool border);

// A band of `height` millimetres holding `components`.
ReportBand ReportBandOf(const QString& name, double height, std::vector<ReportComponent> components = {});

// The 68 mm roll of the receipt printer: custom paper of the given height,
// a 57 mm column and the margins the printer templates are designed with
// (top 1, bottom 1, left 5, right 6).
ReportPageSetup ReceiptRollPage(const QString& documentName, double height);

} // namespace tavo
