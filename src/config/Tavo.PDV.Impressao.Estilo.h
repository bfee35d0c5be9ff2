#pragma once

// The terminal's print house style, shared by every printout: the web
// address under the header, the default header picture and the receipt
// printer's margins and roll.

#include "reportengine/Tavo.Report.Layout.h"

#include <QByteArray>
#include <QString>

namespace tavo {

// Roll printouts whose length follows their content (receipts, receipt-printer
// reports) are laid out on pages this long, then cut after their content.
inline constexpr double RollLayoutHeight = 297;
// Web address printed under the header when the configuration gives none.
inline const QString DefaultWebAddress = QStringLiteral("www.tavo.com.br");

// The web address printed under the header: PDV.WebSite, or the default when
// it is empty or the settings cannot be read.
QString ImpressaoWebAddress();

// The default header picture of the ticket templates: a 250 x 106 PNG with transparency.
QByteArray DefaultHeaderLogo();

// Margins of the receipt printer from the settings (PDV.MargemTopo, PDV.MargemBase,
// PDV.MargemEsquerda, PDV.MargemDireita, whole millimetres).
ReportMargins ImpressaoMargins();

} // namespace tavo
