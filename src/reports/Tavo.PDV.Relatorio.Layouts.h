#pragma once

// The six report layouts: sales (RBRelVendas), cash (RBRelCaixa) and boxes
// (RBRelCamarotes) as A4 pages, each also as a 68 mm receipt-printer layout
// (RBRelVendasTermica, RBRelCaixaTermica, RBRelCamarotesTermica), and the
// fields of the tables that feed them.

#include "reportengine/Tavo.Report.Layout.h"
#include "reportengine/Tavo.Report.Renderer.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tavo {

// Fields of the report tables, in their order.
QStringList RelVendasFields();
// RelCaixa, plus CAX_DTHR_EXIBIDA: the movement's moment as the A4 layout
// prints it (empty for a line that groups several sale credits).
QStringList RelCaixaFields();
QStringList RelCamarotesFields();

// Names of the components the controller changes before showing a report.
inline const QString RelatorioPeriodoLabel = QStringLiteral("LblPeriodo");          // A4
inline const QString RelatorioDtHrInicialLabel = QStringLiteral("LblDtHrInicial");  // receipt, "De :"
inline const QString RelatorioDtHrFinalLabel = QStringLiteral("LblDtHrFinal");      // receipt, "Até:"

// A4 layouts: A4 paper, 6.35 mm margins, page N of M in the header and footer.
ReportLayout BuildRBRelVendas();
ReportLayout BuildRBRelCaixa();
ReportLayout BuildRBRelCamarotes();

// Receipt-printer layouts: 68 mm roll; `webAddress` is printed under the logo.
ReportLayout BuildRBRelVendasTermica(const QString& webAddress);
ReportLayout BuildRBRelCaixaTermica(const QString& webAddress);
ReportLayout BuildRBRelCamarotesTermica(const QString& webAddress);

// The promoter bands (outer group header and footer) of either sales layout.
void MostrarBandasPromoter(ReportLayout& layout, bool visible);

// The period of a report, written as this system writes a date and time:
// with a period, the A4 label reads "Período: <start> até <end>" and the
// receipt's "De :"/"Até:" values show start and end; without one (either
// moment invalid) the three are emptied and hidden, and the receipt's
// "De :"/"Até:" captions with them.
void AjustarPeriodo(ReportLayout& layout, const QDateTime& inicio, const QDateTime& fim);

// A report as it is shown and printed: the period set, and on the receipt
// printer (`termica`) the printer's margins with the roll cut after the
// last line.
RenderedReport RenderRelatorio(ReportLayout layout, const ReportData& data, bool termica, const QDateTime& inicio,
                               const QDateTime& fim, const ReportMargins& margins, const QDateTime& printedAt);

} // namespace tavo
