#pragma once

// The five printouts of a sale on the 68 mm receipt printer: the ticket
// (RBImpressao), the two sale receipts (RBComprovante, RBComprovantePromoter),
// the box ticket (RBCamaroteImpressao) and the box receipt
// (RBComprovanteCamarote); the print tables that feed them; the changes made
// to a ticket layout before each copy; and the stored, user-editable templates
// of the ticket and box ticket in the table IMPRESSAO.

#include "config/Tavo.PDV.Impressao.Estilo.h"
#include "framework/Tavo.Currency.h"
#include "reportengine/Tavo.Report.Data.h"
#include "reportengine/Tavo.Report.Layout.h"
#include "reportengine/Tavo.Report.Renderer.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace tavo {

// Names of the stored templates.
inline const QString ImpressaoIngressoTemplate = QStringLiteral("INGRESSO_IMPRESSAO");
inline const QString ImpressaoCamaroteTemplate = QStringLiteral("CAMAROTE_IMPRESSAO");
// File the organizer's header logo is written to before it is printed.
inline const QString LogoOrganizadorFile = QStringLiteral("LogoOrganizador.png");

// Fields of the print tables, in their order.
QStringList ImpressaoFields();             // Impressao: the copy being printed
QStringList ComprovanteFields();           // Comprovante: one line per ticket type
QStringList ImpressaoCamaroteFields();     // ImpressaoCamarote: the box copy being printed
QStringList ComprovanteCamaroteFields();   // ComprovanteCamarote: one line per box

// The built-in layouts. `webAddress` is the line printed under the header.
ReportLayout BuildRBImpressao(const QString& webAddress = DefaultWebAddress);
// The ticket with its code (VEN_EAN) as a QR code for the door's reader: the
// built-in ticket, with the code and its digits above the name line. A ready
// choice of the template editor; the stored default stays the built-in ticket.
ReportLayout BuildRBImpressaoQrCode(const QString& webAddress = DefaultWebAddress);
ReportLayout BuildRBComprovante(const QString& webAddress = DefaultWebAddress);
ReportLayout BuildRBComprovantePromoter(const QString& webAddress = DefaultWebAddress);
ReportLayout BuildRBCamaroteImpressao(const QString& webAddress = DefaultWebAddress);
ReportLayout BuildRBComprovanteCamarote(const QString& webAddress = DefaultWebAddress);

// Printed price: empty for 0 or less, else "R$ " and the value in "#,0.00".
QString VendaValorDescricao(Currency value);
// An amount in the display form "#,0.00" ("1.234,56").
QString VendaValorTexto(Currency value);

// The Impressao row of one copy from a sale row in print form: every field of
// the same name is copied, ID is 1, VEN_VALOR takes its display form
// "#,0.00" and VENDA_VALOR_DESCRICAO follows it; the stored texts of the
// event's dates and times and of VEN_DTHR become dates and times, so that
// they print in the short Brazilian forms.
ReportData BuildImpressaoData(const QVariantMap& printRow);
// The ImpressaoCamarote row of one box copy: ID 1, the point of sale given,
// VENDA_VALOR_DESCRICAO from VENDA_VALOR, emptied when `esconderValor` is on;
// dates and times as for the ticket (CAM_VENDA_DATAHORA the moment).
ReportData BuildImpressaoCamaroteData(const QVariantMap& boxRow, qint64 povId, const QString& povDescricao,
                                      bool esconderValor);

// Rows of made-up sales for previews of the ticket and box templates.
ReportData SampleImpressaoData();
ReportData SampleImpressaoCamaroteData();

// Header rule of a ticket or box copy: with no logo, the header text when
// there is one (rich text shown, whole: it grows to as many lines as it
// takes, moving what stands below it), else the template's default
// picture; with a logo, the logo is written to "LogoOrganizador.png" in the
// program's folder (replacing the previous one) and printed in the picture.
// Components missing from the template are left alone. A logo that is not a
// picture prints as if there were none. Raises ETavoReportException when the
// file cannot be written.
void AjustarCabecalho(ReportLayout& layout, const QByteArray& logo, const QString& cabecalho,
                      const QString& richTextName = QStringLiteral("RtLogo"),
                      const QString& pictureName = QStringLiteral("ImgLogo"));
// Courtesy name line: with the switch on, "LblCortesia" shows exactly when the
// copy's value is 0; with it off, the template's own visibility stands.
void AjustarCortesia(ReportLayout& layout, bool cortesiaNominal, Currency valor);

// One ticket copy laid out for printing: the stored "INGRESSO_IMPRESSAO"
// template, the Impressao row built from the sale row in print form, the
// header and courtesy rules, the printer margins. Raises
// ETavoReportTemplateException for a stored template that cannot be used and
// ETavoReportException when the logo cannot be written.
RenderedReport RenderImpressaoCopy(const QVariantMap& printRow, bool cortesiaNominal, const ReportMargins& margins,
                                   const QDateTime& printedAt);
// A receipt as it prints: its lines on the layout with the printer's margins,
// on one piece of roll cut after the total (however many lines it has), at
// least as long as the layout's paper.
RenderedReport RenderComprovante(ReportLayout layout, const ReportData& lines, const ReportMargins& margins,
                                 const QDateTime& printedAt);
// The same from an Impressao row already built, with the copy's value.
RenderedReport RenderImpressaoCopy(const ReportData& impressao, Currency valor, bool cortesiaNominal,
                                   const ReportMargins& margins, const QDateTime& printedAt);
// One box copy from the stored "CAMAROTE_IMPRESSAO" template.
RenderedReport RenderImpressaoCamaroteCopy(const QVariantMap& boxRow, qint64 povId, const QString& povDescricao,
                                           bool esconderValor, const ReportMargins& margins, const QDateTime& printedAt);
// The same from an ImpressaoCamarote row already built.
RenderedReport RenderImpressaoCamaroteCopy(const ReportData& impressaoCamarote, const ReportMargins& margins,
                                           const QDateTime& printedAt);

// The stored templates (table IMPRESSAO, one row per name).
class TPDVImpressaoDAO {
public:
    std::optional<QByteArray> FindTemplate(const QString& nome);
    void SaveTemplate(const QString& nome, const QByteArray& content);
    // True when a row was removed.
    bool DeleteTemplate(const QString& nome);
};

// Saves the built-in ticket and box layouts under their names when no row of
// that name exists (rows already stored, edited or not, are kept).
void SeedImpressaoTemplates(const QString& webAddress = DefaultWebAddress);
// The stored layout of that name. Raises ETavoReportTemplateException naming
// the template and the problem when the row is missing or does not hold a
// valid layout.
ReportLayout LoadImpressaoTemplate(const QString& nome);
// Validates and stores an edited layout under that name.
void SaveImpressaoTemplate(const QString& nome, const ReportLayout& layout);
// Stores an edited template given as JSON text, after checking it reads as a
// valid layout (nothing is stored otherwise).
void SaveImpressaoTemplateJson(const QString& nome, const QByteArray& json);
// Deletes the stored row; the built-in layout is seeded again by the next
// controller. True when there was a row.
bool RestaurarImpressao(const QString& nome);

} // namespace tavo
