/*
 * Builds the report layouts for sold tickets, box tickets and their receipts, turns a sale's or
 * box's print row into the one-row report data those layouts read, and stores the two ticket
 * layouts as JSON templates in the IMPRESSAO table. SeedImpressaoTemplates writes the layouts
 * built here only when no template of that name is stored, so a template edited and saved later is
 * kept. At print time, LoadImpressaoTemplate reads the stored template back. AjustarCabecalho
 * picks the logo picture or the header text, AjustarCortesia shows or hides the name line, and the
 * page margins are set before rendering. The receipts are not stored here; RenderComprovante
 * renders whatever layout it is handed, such as one from BuildRBComprovante.
 */
#include "sales/Tavo.PDV.Venda.Layouts.h"

#include "reportengine/Tavo.Report.Builder.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.ProgramFolder.h"
#include "framework/Tavo.RecordSet.h"
#include "reportengine/Tavo.Report.Format.h"
#include "reportengine/Tavo.Report.Json.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "store/Tavo.PDV.Database.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavo {

namespace {

// Every sale printout: a 68 mm roll, Courier New, the printer's margins.
ReportPageSetup rollPage(const QString& documentName, double height) { return ReceiptRollPage(documentName, height); }

// The receipt printer's text: bold Courier New of `size` points.
ReportComponent text(ReportComponentType type, const QString& name, double left, double top, double width,
                     double height, double size, ReportAlign align = ReportAlign::Left)
{
    // Every text item of these layouts goes through this one style, so only the size and alignment
    // differ between them.
    return ReportTextItem(type, name, {top, left, width, height}, ReportTextStyle{}.sized(size).aligned(align));
}

ReportComponent label(const QString& name, double left, double top, double width, double height, double size,
                      const QString& caption, ReportAlign align = ReportAlign::Left)
{
    return ReportLabelItem(name, {top, left, width, height}, ReportTextStyle{}.sized(size).aligned(align), caption);
}

ReportComponent dataText(const QString& name, double left, double top, double width, double height, double size,
                         const QString& field, const QString& format = {})
{
    return ReportDataTextItem(name, {top, left, width, height}, ReportTextStyle{}.sized(size), field, format);
}

ReportComponent line(const QString& name, double left, double top, double width, double height,
                     ReportLineStyle style, double weight)
{
    return ReportLineItem(name, {top, left, width, height}, weight, style);
}

// The cut mark between tickets: dotted, three designer pixels wide (2.25 points).
constexpr double CutLineWeight = 2.25;

// Marks the item so that text longer than its width wraps onto further lines.
ReportComponent wrapped(ReportComponent c) { return ReportWrapped(std::move(c)); }

// The receipts' amount column: right-aligned up to the column's edge, wide
// enough for a seven-digit amount ("1.234.567,89").
constexpr double ReceiptAmountLeft = 33.5;
constexpr double ReceiptAmountWidth = 23.0;

ReportParagraph para(const QString& textWithFields, double size, ReportAlign align = ReportAlign::Left)
{
    return ReportParagraph{textWithFields, size, true, align};
}

// Header of the ticket and box ticket: default picture, header text, web
// address and the kind of document.
void addTicketHeader(ReportBand& band, const QString& webAddress, const QString& pictureName,
                     const QString& richTextName, const QString& kind)
{
    ReportComponent picture;
    picture.type = ReportComponentType::Picture;
    picture.name = pictureName;
    picture.rect = QRectF(0, 0, 43.758, 20.000);
    picture.pictureMode = ReportPictureMode::Stretch;
    picture.centred = true;
    picture.picture = DefaultHeaderLogo();
    band.components.push_back(picture);

    // A long header text wraps whole, pushing the lines below it down.
    ReportComponent header = text(ReportComponentType::RichText, richTextName, 0, 1.588, 41.926, 16.933, 18);
    header.paragraphs = {para(QStringLiteral("<<ORG_CABECALHO>>"), 18, ReportAlign::Center)};
    header.grows = true;
    band.components.push_back(header);

    band.components.push_back(label(QStringLiteral("Label1"), 0, 19.844, 43.758, 3.704, 8, webAddress, ReportAlign::Center));
    band.components.push_back(label(QStringLiteral("Label21"), 0, 24.606, 43.758, 4.763, 12, kind, ReportAlign::Center));
}

// The opening of the ticket body: event name, start and end, then a blank paragraph. The <<FIELD>>
// markers are filled from the copy's data row.
std::vector<ReportParagraph> ticketBodyStart()
{
    return {para(QStringLiteral("<<EVE_NOME>>"), 12),
            para(QStringLiteral("De : <<EVE_DT_INICIO>> <<EVE_HR_INICIO>>"), 8),
            para(QStringLiteral("Até: <<EVE_DT_FIM>> <<EVE_HR_FIM>>"), 8),
            para(QString(), 9)};
}

std::vector<ReportParagraph> ticketBodyVenue()
{
    return {para(QString(), 9),
            para(QStringLiteral("Local: <<EVE_LOCAL>>"), 10),
            para(QStringLiteral("Endereço: <<EVE_ENDERECO>>, <<EVE_ENDNRO>>, <<EVE_CIDADE>> (<<EVE_UF>>)"), 8),
            para(QString(), 9)};
}

// The closing block shared by both tickets: the event's information text, ending with an empty
// justified paragraph.
std::vector<ReportParagraph> ticketBodyEnd()
{
    return {para(QString(), 7),
            para(QStringLiteral("Informações:"), 7),
            para(QStringLiteral("<<EVE_DESCRICAO>>"), 7),
            para(QString(), 8, ReportAlign::Justify)};
}

// The ticket-like layouts: detail of height 0, one group per copy on a new page.
ReportLayout ticketShell(const QString& name, const QString& documentName, double headerHeight, double footerHeight)
{
    // Every row of the data is one copy. The data builders give each copy ID 1, so a copy forms
    // one group, opened on a page of its own. The detail band is 0 high, so all that prints is in
    // the group's header and footer.
    ReportLayout l;
    l.name = name;
    l.page = rollPage(documentName, 180);
    l.detail.name = QStringLiteral("DetailBand1");
    l.detail.height = 0;
    ReportGroup g;
    g.name = QStringLiteral("Group1");
    g.field = QStringLiteral("ID");
    g.newPage = true;
    g.header.name = QStringLiteral("GroupHeaderBand1");
    g.header.height = headerHeight;
    g.header.grows = true;
    g.footer.name = QStringLiteral("GroupFooterBand1");
    g.footer.height = footerHeight;
    g.footer.grows = true;
    l.groups.push_back(std::move(g));
    return l;
}

// Title and detail of the three receipts; `descriptionWidth` etc. differ for boxes.
ReportLayout receiptShell(const QString& name, const QString& webAddress, double eventLeft, double eventTop)
{
    // The receipt is 80 mm of paper at most before RenderComprovante cuts it. The summary's height
    // is left to each caller.
    ReportLayout l;
    l.name = name;
    l.page = rollPage(QStringLiteral("Comprovante"), 80);
    l.title.name = QStringLiteral("TitleBand1");
    l.title.height = 28.575;
    l.title.components.push_back(label(QStringLiteral("Label1"), 0.529, 2.936, 45.508, 3.704, 8, webAddress));
    l.title.components.push_back(
        label(QStringLiteral("LblPrincipal"), 0.529, 7.144, 45.590, 4.233, 9, QStringLiteral("Comprovante de Venda")));
    ReportComponent printed = text(ReportComponentType::SystemVariable, QStringLiteral("SystemVariable1"), 0.529,
                                   11.906, 45.590, 4.234, 9);
    printed.variable = ReportSystemVariable::PrintDateTime;
    l.title.components.push_back(printed);
    // A long event name wraps; the column captions move down with it.
    l.title.components.push_back(wrapped(
        dataText(QStringLiteral("DBText5"), eventLeft, eventTop, 45.508, 4.498, 9, QStringLiteral("EVE_NOME"))));
    l.detail.name = QStringLiteral("DetailBand1");
    // One receipt line for each line of the receipt's data.
    l.detail.height = 5.027;
    l.summary.name = QStringLiteral("SummaryBand1");
    return l;
}

void addReceiptTotal(ReportLayout& l, const QString& field)
{
    l.summary.components.push_back(
        line(QStringLiteral("LineTotal"), 0, 0.848, 57.150, 1.058, ReportLineStyle::Solid, 0.75));
    l.summary.components.push_back(label(QStringLiteral("LblValorTotal"), 0.529, 1.642, 29.104, 4.233, 9,
                                         QStringLiteral("R$ Valor Total:"), ReportAlign::Right));
    // The width 33.5 + 23 - 30.163 = 26.337 puts the total's right edge at 56.5, the same edge as
    // the amount column above it, so totals and amounts line up.
    ReportComponent sum = dataText(QStringLiteral("DBCalcTotal"), 30.163, 1.642, ReceiptAmountLeft + ReceiptAmountWidth - 30.163,
                                   4.498, 9, field, QStringLiteral("#,0.00"));
    // The sum runs over every detail row of `field`, for example each ING_VALOR line of the ticket
    // receipt.
    sum.aggregate = ReportAggregate::Sum;
    sum.align = ReportAlign::Right;
    l.summary.components.push_back(sum);
}

ReportLayout ticketReceipt(const QString& name, const QString& webAddress, double eventLeft, double eventTop)
{
    ReportLayout l = receiptShell(name, webAddress, eventLeft, eventTop);
    // Columns: the ticket type (wrapping), the quantity and the amount, both
    // right-aligned, so that a long name or a seven-digit amount never runs
    // into the next column.
    l.title.components.push_back(label(QStringLiteral("Label3"), 0.529, 21.879, 26.5, 4.233, 9, QStringLiteral("Ingresso")));
    // The quantity column spans 27.4 to 33.0, ending just before the amount column starts at 33.5.
    l.title.components.push_back(
        label(QStringLiteral("Label4"), 27.4, 21.893, 5.6, 4.234, 9, QStringLiteral("Qtd"), ReportAlign::Right));
    l.title.components.push_back(label(QStringLiteral("Label5"), ReceiptAmountLeft, 21.960, ReceiptAmountWidth, 4.234, 9,
                                       QStringLiteral("R$"), ReportAlign::Right));
    l.title.components.push_back(line(QStringLiteral("Line1"), 0.529, 26.392, 56.621, 1.058, ReportLineStyle::Solid, 0.75));
    l.detail.components.push_back(
        wrapped(dataText(QStringLiteral("DBText2"), 0.679, 0.106, 26.3, 3.969, 8, QStringLiteral("ING_DESCRICAO"))));
    ReportComponent qtde = dataText(QStringLiteral("DBText3"), 27.4, 0.106, 5.6, 3.969, 8, QStringLiteral("ING_QTDE"));
    qtde.align = ReportAlign::Right;
    l.detail.components.push_back(qtde);
    ReportComponent valor = dataText(QStringLiteral("DBText4"), ReceiptAmountLeft, 0.106, ReceiptAmountWidth, 3.969, 9,
                                     QStringLiteral("ING_VALOR"), QStringLiteral("#,0.00"));
    valor.align = ReportAlign::Right;
    l.detail.components.push_back(valor);
    addReceiptTotal(l, QStringLiteral("ING_VALOR"));
    return l;
}

// A field of a print row, its name matched without regard to case.
QVariant fieldOf(const QVariantMap& row, const QString& field)
{
    // This is a linear scan, so when two keys differ only in case, the first one in the map's key
    // order is returned. No match gives an invalid QVariant.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// The fields of `fields` found in `source`, by name.
QVariantMap printFields(const QStringList& fields, const QVariantMap& source)
{
    // The keys come out spelled as in `fields`, not as in `source`, so the layouts' <<FIELD>>
    // markers always find them. Absent fields are left out of the row, not set to null.
    QVariantMap row;
    for (const QString& f : fields) {
        const QVariant value = fieldOf(source, f);
        if (value.isValid())
            row.insert(f, value);
    }
    return row;
}

// The print queries give dates, times and moments as their stored texts; the
// layouts print them in the short Brazilian forms only when they get them as
// dates and times. A text that does not read as one prints as it stands.
void toDatesAndTimes(QVariantMap& row, const QStringList& dates, const QStringList& times, const QStringList& moments)
{
    // Each value is read from this copy, taken before any conversion, so a field's reading never
    // depends on an earlier replacement within the same call.
    const TTavoRow stored(row);
    auto convert = [&row, &stored](const QStringList& fields, auto read) {
        for (const QString& f : fields) {
            // Fields that are absent or stored as null are left as they are.
            if (!row.contains(f) || stored.IsNull(f))
                continue;
            const QVariant typed = read(f);
            // A value that cannot be read as a date or time keeps its original text instead of
            // becoming null.
            if (typed.isValid() && !typed.isNull())
                row.insert(f, typed);
        }
    };
    convert(dates, [&stored](const QString& f) {
        const QDate d = stored.AsDate(f);
        return d.isValid() ? QVariant(d) : QVariant();
    });
    convert(times, [&stored](const QString& f) {
        const QTime t = stored.AsTime(f);
        return t.isValid() ? QVariant(t) : QVariant();
    });
    convert(moments, [&stored](const QString& f) {
        const QDateTime m = stored.AsDateTime(f);
        return m.isValid() ? QVariant(m) : QVariant();
    });
}

const QStringList EventDates{QStringLiteral("EVE_DT_INICIO"), QStringLiteral("EVE_DT_FIM")};
const QStringList EventTimes{QStringLiteral("EVE_HR_INICIO"), QStringLiteral("EVE_HR_FIM")};

} // namespace


// The columns of a ticket copy's one-row data. A field of the print row that is not listed here
// never reaches the layout.
QStringList ImpressaoFields()
{
    return {QStringLiteral("ID"), QStringLiteral("EVE_ID"), QStringLiteral("EVE_DT_INICIO"), QStringLiteral("EVE_HR_INICIO"),
            QStringLiteral("EVE_DESCRICAO"), QStringLiteral("EVE_NOME"), QStringLiteral("EVE_LOCAL"), QStringLiteral("EVE_CEP"),
            QStringLiteral("EVE_ENDERECO"), QStringLiteral("EVE_BAIRRO"), QStringLiteral("EVE_COMPLEMENTO"),
            QStringLiteral("EVE_CIDADE"), QStringLiteral("EVE_ENDNRO"), QStringLiteral("EVE_UF"), QStringLiteral("POV_ID"),
            QStringLiteral("POV_DESCRICAO"), QStringLiteral("ING_ID"), QStringLiteral("ING_DESCRICAO"),
            QStringLiteral("ING_TIPO"), QStringLiteral("VEN_ID"), QStringLiteral("VEN_EAN"), QStringLiteral("VEN_DTHR"),
            QStringLiteral("VEN_VALOR"), QStringLiteral("VEN_TIPO"), QStringLiteral("ORG_NOME"),
            QStringLiteral("ORG_CABECALHO"), QStringLiteral("EVE_DT_FIM"), QStringLiteral("EVE_HR_FIM"),
            QStringLiteral("IVI_DESCRICAO"), QStringLiteral("IVI_NUMERO"), QStringLiteral("ORG_LOGO_CABECALHO"),
            QStringLiteral("ING_DESCRICAO_IMPRESSAO"), QStringLiteral("VENDA_VALOR_DESCRICAO")};
}

// The columns of a ticket receipt line. They include the promoter fields that only the promoter
// receipt prints.
QStringList ComprovanteFields()
{
    return {QStringLiteral("EVE_NOME"), QStringLiteral("ING_ID"), QStringLiteral("ING_DESCRICAO"),
            QStringLiteral("ING_TIPO"), QStringLiteral("ING_QTDE"), QStringLiteral("ING_VALOR"),
            QStringLiteral("VEN_PROMOTER_CPF"), QStringLiteral("VEN_PROMOTER_NOME"), QStringLiteral("VEN_PROMOTER_FONE"),
            QStringLiteral("VEN_PROMOTER_EMAIL")};
}

// The columns of a box copy's one-row data. POV_ID and POV_DESCRICAO are always taken from
// BuildImpressaoCamaroteData's arguments.
QStringList ImpressaoCamaroteFields()
{
    return {QStringLiteral("ID"), QStringLiteral("POV_ID"), QStringLiteral("POV_DESCRICAO"), QStringLiteral("EVE_ID"),
            QStringLiteral("EVE_DT_INICIO"), QStringLiteral("EVE_HR_INICIO"), QStringLiteral("EVE_DT_FIM"),
            QStringLiteral("EVE_HR_FIM"), QStringLiteral("EVE_DESCRICAO"), QStringLiteral("EVE_NOME"),
            QStringLiteral("EVE_LOCAL"), QStringLiteral("EVE_CEP"), QStringLiteral("EVE_ENDERECO"), QStringLiteral("EVE_BAIRRO"),
            QStringLiteral("EVE_COMPLEMENTO"), QStringLiteral("EVE_CIDADE"), QStringLiteral("EVE_ENDNRO"),
            QStringLiteral("EVE_UF"), QStringLiteral("ORG_NOME"), QStringLiteral("ORG_CABECALHO"),
            QStringLiteral("ORG_LOGO_CABECALHO"), QStringLiteral("CAM_ID"), QStringLiteral("CAM_NUMERO"),
            QStringLiteral("CAM_DESCRICAO"), QStringLiteral("CAM_VALOR"), QStringLiteral("CAM_VENDA_DATAHORA"),
            QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("CAM_VENDA_CPF"), QStringLiteral("CAM_VENDA_EMAIL"),
            QStringLiteral("CAM_VENDA_TELEFONE"), QStringLiteral("CAI_ID"), QStringLiteral("CAI_NUMERO"),
            QStringLiteral("CAI_DESCRICAO"), QStringLiteral("CAI_VALOR"), QStringLiteral("VENDA_VALOR"),
            QStringLiteral("VENDA_DESCRICAO"), QStringLiteral("VENDA_VALOR_DESCRICAO")};
}

// The columns of a box receipt line: the box and its amount.
QStringList ComprovanteCamaroteFields()
{
    return {QStringLiteral("EVE_NOME"), QStringLiteral("CAM_ID"), QStringLiteral("CAM_NUMERO"),
            QStringLiteral("CAM_DESCRICAO"), QStringLiteral("CAM_VALOR")};
}


ReportLayout BuildRBImpressao(const QString& webAddress)
{
    // The group header starts 66.146 high and grows with the header text and the body. The footer
    // starts at 7.938 and holds the name line and the cut mark.
    ReportLayout l = ticketShell(QStringLiteral("RBImpressao"), QStringLiteral("Ingresso"), 66.146, 7.938);
    ReportBand& header = l.groups[0].header;
    // ImgLogo and RtLogo overlap at the top of the header. AjustarCabecalho later shows only one
    // of them.
    addTicketHeader(header, webAddress, QStringLiteral("ImgLogo"), QStringLiteral("RtLogo"), QStringLiteral("***INGRESSO***"));
    // The body starts at 29.857, just below the kind label, which ends at 24.606 + 4.763 = 29.369.
    // Because it grows, a long description or venue pushes the footer down without overlapping it.
    ReportComponent body = text(ReportComponentType::RichText, QStringLiteral("RichText1"), 0, 29.857, 43.758, 34.925, 8);
    body.grows = true;
    body.paragraphs = ticketBodyStart();
    body.paragraphs.push_back(para(QStringLiteral("<<ING_DESCRICAO_IMPRESSAO>>"), 15));
    body.paragraphs.push_back(para(QStringLiteral("<<ING_TIPO>>"), 12));
    body.paragraphs.push_back(para(QStringLiteral("<<VENDA_VALOR_DESCRICAO>>"), 14));
    for (auto& p : ticketBodyVenue())
        body.paragraphs.push_back(p);
    body.paragraphs.push_back(para(
        QStringLiteral("PDV:<<POV_ID>>|Evento:<<EVE_ID>>|Ingresso:<<ING_ID>>|ID:<<VEN_ID>>|Data&Hora:<<VEN_DTHR>>"), 7));
    for (auto& p : ticketBodyEnd())
        body.paragraphs.push_back(p);
    header.components.push_back(body);

    ReportBand& footer = l.groups[0].footer;
    // The name line for a named courtesy copy. AjustarCortesia decides, at print time, whether it
    // shows.
    footer.components.push_back(
        label(QStringLiteral("LblCortesia"), 0, 0.529, 52.917, 4.071, 10, QStringLiteral("NOME:____________________")));
    footer.components.push_back(line(QStringLiteral("Line1"), 0, 5.959, 51.899, 1.588, ReportLineStyle::Dotted, CutLineWeight));
    return l;
}

ReportLayout BuildRBImpressaoQrCode(const QString& webAddress)
{
    // Starts from the plain ticket and changes only its name and its footer, so both ticket
    // layouts keep the same header and body.
    ReportLayout l = BuildRBImpressao(webAddress);
    l.name = QStringLiteral("RBImpressaoQrCode");
    // The code opens the footer: a 20 mm square centred over the cut line,
    // with blank paper around it (a reader needs about four modules of quiet
    // zone), and its digits below for a door without a reader.
    constexpr double Side = 20.0;
    constexpr double Width = 51.899;
    constexpr double Shift = 32.0;
    ReportBand& footer = l.groups[0].footer;
    // Each existing footer item moves down 32. The name line goes from 0.529 to 32.529 and the cut
    // mark from 5.959 to 37.959, and the footer grows from 7.938 to 39.938.
    for (ReportComponent& c : footer.components)
        c.rect.translate(0, Shift);
    footer.height += Shift;

    ReportComponent qr;
    qr.type = ReportComponentType::Barcode;
    qr.name = QStringLiteral("QrIngresso");
    qr.field = QStringLiteral("VEN_EAN");
    qr.symbology = ReportSymbology::QrCode;
    // The code is centred across the 51.899 width: its left edge is at (51.899 - 20) / 2 =
    // 15.9495. It runs from 3 to 23, which leaves room above the digits at 27.5.
    qr.rect = QRectF((Width - Side) / 2, 3, Side, Side);
    ReportComponent digits = dataText(QStringLiteral("DBCodigoIngresso"), 0, 27.5, Width, 3.704, 8,
                                      QStringLiteral("VEN_EAN"));
    digits.align = ReportAlign::Center;
    // Placed before the moved items, so the footer's items stay in order from top to bottom.
    footer.components.insert(footer.components.begin(), {qr, digits});
    return l;
}

ReportLayout BuildRBComprovante(const QString& webAddress)
{
    // Only the event name's position and the summary height separate this receipt from the
    // promoter one.
    ReportLayout l = ticketReceipt(QStringLiteral("RBComprovante"), webAddress, 0.622, 16.609);
    // Just high enough for the total line and the total.
    l.summary.height = 7.144;
    return l;
}

ReportLayout BuildRBComprovantePromoter(const QString& webAddress)
{
    ReportLayout l = ticketReceipt(QStringLiteral("RBComprovantePromoter"), webAddress, 0.529, 16.566);
    // The summary holds the total, the signature caption at 7.144, the signature line at 23.117,
    // and the four promoter fields about 4.3 apart below it.
    l.summary.height = 41.275;
    l.summary.components.push_back(label(QStringLiteral("LblPromoterAssinatura"), 0.611, 7.144, 53.120, 4.233, 9,
                                         QStringLiteral("PROMOTER ASSINATURA"), ReportAlign::Center));
    l.summary.components.push_back(
        line(QStringLiteral("LineAssinatura"), 0.529, 23.117, 53.324, 0.814, ReportLineStyle::Solid, 0.75));
    const struct {
        const char* name;
        const char* field;
        double top;
    } promoter[] = {{"DBPromoterNome", "VEN_PROMOTER_NOME", 23.798},
                    {"DBPromoterCpf", "VEN_PROMOTER_CPF", 28.091},
                    {"DBPromoterFone", "VEN_PROMOTER_FONE", 32.384},
                    {"DBPromoterEmail", "VEN_PROMOTER_EMAIL", 36.618}};
    // A long name or e-mail wraps, pushing the lines below it down.
    for (const auto& p : promoter) {
        ReportComponent c = wrapped(
            dataText(QString::fromLatin1(p.name), 0.529, p.top, 53.181, 3.969, 8, QString::fromLatin1(p.field)));
        c.align = ReportAlign::Center;
        l.summary.components.push_back(c);
    }
    return l;
}

ReportLayout BuildRBCamaroteImpressao(const QString& webAddress)
{
    // The same structure as the ticket, with a slightly taller header (67.733) and a footer
    // holding only the cut mark.
    ReportLayout l = ticketShell(QStringLiteral("RBCamaroteImpressao"), QStringLiteral("Camarote"), 67.733, 5.292);
    ReportBand& header = l.groups[0].header;
    addTicketHeader(header, webAddress, QStringLiteral("ImgCamaroteLogo"), QStringLiteral("RtCamaroteLogo"),
                    QStringLiteral("***CAMAROTE***"));
    // The body starts at 30.737. It carries the box number, its sale description and the buyer's
    // name in place of the ticket type.
    ReportComponent body = text(ReportComponentType::RichText, QStringLiteral("RichText1"), 0, 30.737, 43.758, 34.925, 8);
    body.grows = true;
    body.paragraphs = ticketBodyStart();
    body.paragraphs.push_back(para(QStringLiteral("Nro. <<CAM_NUMERO>>"), 15));
    body.paragraphs.push_back(para(QStringLiteral("<<VENDA_DESCRICAO>>"), 15));
    body.paragraphs.push_back(para(QStringLiteral("Nome:<<CAM_VENDA_NOME>>"), 11));
    body.paragraphs.push_back(para(QStringLiteral("<<VENDA_VALOR_DESCRICAO>>"), 14));
    for (auto& p : ticketBodyVenue())
        body.paragraphs.push_back(p);
    body.paragraphs.push_back(
        para(QStringLiteral("PDV:<<POV_ID>>|Evento:<<EVE_ID>>|Camarote:<<CAM_ID>>|Data&Hora:<<CAM_VENDA_DATAHORA>>"), 7));
    for (auto& p : ticketBodyEnd())
        body.paragraphs.push_back(p);
    header.components.push_back(body);
    l.groups[0].footer.components.push_back(
        line(QStringLiteral("Line1"), 0, 3.704, 50.000, 1.588, ReportLineStyle::Dotted, CutLineWeight));
    return l;
}

ReportLayout BuildRBComprovanteCamarote(const QString& webAddress)
{
    // Shares the title and detail of the ticket receipts, but has no quantity column. The box name
    // gets a 31.5-wide column instead, ending before the amount starts at 33.5.
    ReportLayout l = receiptShell(QStringLiteral("RBComprovanteCamarote"), webAddress, 0.622, 16.609);
    l.title.components.push_back(label(QStringLiteral("Label3"), 0.529, 21.960, 31.5, 4.234, 9, QStringLiteral("Camarote")));
    l.title.components.push_back(label(QStringLiteral("Label5"), ReceiptAmountLeft, 21.960, ReceiptAmountWidth, 4.234, 9,
                                       QStringLiteral("R$"), ReportAlign::Right));
    l.title.components.push_back(line(QStringLiteral("Line1"), 0.529, 26.392, 56.621, 1.058, ReportLineStyle::Solid, 0.75));
    // A box's name longer than its column wraps below itself instead of
    // running over the amount.
    l.detail.components.push_back(
        wrapped(dataText(QStringLiteral("DBText2"), 0.679, 0.106, 31.3, 3.969, 8, QStringLiteral("CAM_DESCRICAO"))));
    ReportComponent valor = dataText(QStringLiteral("DBText4"), ReceiptAmountLeft, 0.106, ReceiptAmountWidth, 3.969, 9,
                                     QStringLiteral("CAM_VALOR"), QStringLiteral("#,0.00"));
    valor.align = ReportAlign::Right;
    l.detail.components.push_back(valor);
    addReceiptTotal(l, QStringLiteral("CAM_VALOR"));
    l.summary.height = 7.144;
    return l;
}

QString VendaValorDescricao(Currency value)
{
    // Zero or a negative value gives an empty text, so a courtesy copy prints no value line. Any
    // positive value gets the "R$ " prefix.
    if (value <= Currency())
        return {};
    return QStringLiteral("R$ ") + VendaValorTexto(value);
}

QString VendaValorTexto(Currency value)
{
    // The value is rounded to cents first, then formatted with "#,0.00", the same pattern the
    // receipts use for their amounts.
    return formatNumber(value.roundedToCents().toPlainText(), QStringLiteral("#,0.00"));
}

ReportData BuildImpressaoData(const QVariantMap& printRow)
{
    // Builds the one-row data a ticket copy renders from. Only the fields of ImpressaoFields are
    // kept, matched without regard to case.
    ReportData data(ImpressaoFields());
    QVariantMap row = printFields(data.fields(), printRow);
    // Always 1, whatever the print row holds, so the copy forms the single group that ticketShell
    // puts on a page of its own.
    row.insert(QStringLiteral("ID"), 1);
    toDatesAndTimes(row, EventDates, EventTimes, {QStringLiteral("VEN_DTHR")});
    // The copy's value in its display form, as a template bound to it prints it.
    const QVariant value = row.value(QStringLiteral("VEN_VALOR"));
    if (!value.isNull())
        row.insert(QStringLiteral("VEN_VALOR"), VendaValorTexto(Currency::fromVariant(value)));
    // Always set, even when the value is zero, in which case it is an empty text. A template's
    // <<VENDA_VALOR_DESCRICAO>> marker then prints nothing, not a stale value.
    row.insert(QStringLiteral("VENDA_VALOR_DESCRICAO"), VendaValorDescricao(Currency::fromVariant(value)));
    data.addRow(row);
    return data;
}

ReportData BuildImpressaoCamaroteData(const QVariantMap& boxRow, qint64 povId, const QString& povDescricao,
                                      bool esconderValor)
{
    ReportData data(ImpressaoCamaroteFields());
    // VENDA_VALOR is left as it was read. Only the description line derived from it is added.
    QVariantMap row = printFields(data.fields(), boxRow);
    row.insert(QStringLiteral("ID"), 1);
    // The point-of-sale comes from the arguments and overrides whatever the box row holds.
    row.insert(QStringLiteral("POV_ID"), povId);
    row.insert(QStringLiteral("POV_DESCRICAO"), povDescricao);
    toDatesAndTimes(row, EventDates, EventTimes, {QStringLiteral("CAM_VENDA_DATAHORA")});
    const QVariant value = row.value(QStringLiteral("VENDA_VALOR"));
    // With esconderValor set, the description is empty even for a positive value, so the box
    // ticket prints no amount.
    row.insert(QStringLiteral("VENDA_VALOR_DESCRICAO"),
               esconderValor ? QString() : VendaValorDescricao(Currency::fromVariant(value)));
    data.addRow(row);
    return data;
}

ReportData SampleImpressaoData()
{
    // A fixed row that goes through the same builder as a real copy, so it gets the same ID, date,
    // time and value conversions. It has no logo or header text.
    return BuildImpressaoData({{QStringLiteral("EVE_ID"), 2},
                               {QStringLiteral("EVE_NOME"), QStringLiteral("Evento de Exemplo")},
                               {QStringLiteral("EVE_DT_INICIO"), QDate(2026, 12, 31)},
                               {QStringLiteral("EVE_HR_INICIO"), QTime(22, 0)},
                               {QStringLiteral("EVE_DT_FIM"), QDate(2027, 1, 1)},
                               {QStringLiteral("EVE_HR_FIM"), QTime(6, 0)},
                               {QStringLiteral("EVE_DESCRICAO"), QStringLiteral("Texto de informações do evento.")},
                               {QStringLiteral("EVE_LOCAL"), QStringLiteral("Local do Evento")},
                               {QStringLiteral("EVE_ENDERECO"), QStringLiteral("Rua do Exemplo")},
                               {QStringLiteral("EVE_ENDNRO"), QStringLiteral("100")},
                               {QStringLiteral("EVE_CIDADE"), QStringLiteral("Cidade")},
                               {QStringLiteral("EVE_UF"), QStringLiteral("SP")},
                               {QStringLiteral("POV_ID"), 1},
                               {QStringLiteral("POV_DESCRICAO"), QStringLiteral("Ponto de Venda")},
                               {QStringLiteral("ING_ID"), 3},
                               {QStringLiteral("ING_DESCRICAO"), QStringLiteral("Pista")},
                               {QStringLiteral("ING_DESCRICAO_IMPRESSAO"), QStringLiteral("Pista")},
                               {QStringLiteral("ING_TIPO"), QStringLiteral("Inteira")},
                               {QStringLiteral("VEN_ID"), 4},
                               {QStringLiteral("VEN_EAN"), QStringLiteral("13241767225600")},
                               {QStringLiteral("VEN_DTHR"), QDateTime(QDate(2026, 12, 1), QTime(10, 30))},
                               {QStringLiteral("VEN_VALOR"), QStringLiteral("150.00")},
                               {QStringLiteral("VEN_TIPO"), QStringLiteral("Normal")},
                               {QStringLiteral("ORG_NOME"), QStringLiteral("Organizador")},
                               {QStringLiteral("IVI_NUMERO"), 1}});
}

ReportData SampleImpressaoCamaroteData()
{
    // The box counterpart of the fixed row, built with point-of-sale 1 and the value shown.
    return BuildImpressaoCamaroteData({{QStringLiteral("EVE_ID"), 2},
                                       {QStringLiteral("EVE_NOME"), QStringLiteral("Evento de Exemplo")},
                                       {QStringLiteral("EVE_DT_INICIO"), QDate(2026, 12, 31)},
                                       {QStringLiteral("EVE_HR_INICIO"), QTime(22, 0)},
                                       {QStringLiteral("EVE_LOCAL"), QStringLiteral("Local do Evento")},
                                       {QStringLiteral("CAM_ID"), 7},
                                       {QStringLiteral("CAM_NUMERO"), QStringLiteral("12")},
                                       {QStringLiteral("CAM_DESCRICAO"), QStringLiteral("Camarote")},
                                       {QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("Nome do Cliente")},
                                       {QStringLiteral("CAM_VENDA_DATAHORA"), QDateTime(QDate(2026, 12, 1), QTime(10, 30))},
                                       {QStringLiteral("VENDA_DESCRICAO"), QStringLiteral("Camarote")},
                                       {QStringLiteral("VENDA_VALOR"), QStringLiteral("2500.00")}},
                                      1, QStringLiteral("Ponto de Venda"), false);
}

void AjustarCabecalho(ReportLayout& layout, const QByteArray& logo, const QString& cabecalho,
                      const QString& richTextName, const QString& pictureName)
{
    // The picture printed is the file's content as read back, not `logo` itself. It stays empty
    // when the file cannot be read.
    QByteArray picture;
    if (!logo.isEmpty()) {
        const QString path = ProgramFolder::file(LogoOrganizadorFile);
        // An old logo file that cannot be removed stops the print with an error, rather than
        // printing an old logo.
        if (QFile::exists(path) && !QFile::remove(path))
            throw ETavoReportException(
                QStringLiteral("Não foi possível substituir o arquivo de logotipo \"%1\".").arg(path));
        QFile file(path);
        // The file is opened with the private files' mode. A short write counts as a failure, the
        // same as a failed open.
        if (!file.open(QIODevice::WriteOnly, privatefiles::FileMode) || file.write(logo) != logo.size())
            throw ETavoReportException(
                QStringLiteral("Não foi possível gravar o arquivo de logotipo \"%1\": %2").arg(path, file.errorString()));
        file.close();
        QFile back(path);
        if (back.open(QIODevice::ReadOnly))
            picture = back.readAll();
        // Bytes that do not decode as an image are logged and dropped. The copy then prints as if
        // no logo had been given, falling to the header text or the picture.
        if (QImage::fromData(picture).isNull()) {
            Logger().Error(QStringLiteral("O logotipo do organizador não é uma imagem válida; impresso sem ele."));
            picture.clear();
        }
    }
    // Three cases, in this order. A valid logo shows as the picture, replacing the header text.
    // With no logo and a blank header, the layout's own picture shows. Otherwise the header text
    // shows and the picture is hidden.
    if (!picture.isEmpty()) {
        layout.setVisible(richTextName, false);
        layout.setPicture(pictureName, picture);
        layout.setVisible(pictureName, true);
    } else if (cabecalho.trimmed().isEmpty()) {
        layout.setVisible(richTextName, false);
        layout.setVisible(pictureName, true);
    } else {
        layout.setVisible(richTextName, true);
        layout.setVisible(pictureName, false);
        // Templates stored before the header grew print it whole as well.
        if (ReportComponent* header = layout.component(richTextName))
            header->grows = true;
    }
}

void AjustarCortesia(ReportLayout& layout, bool cortesiaNominal, Currency valor)
{
    // Without a named courtesy, the line keeps the visibility stored in the template. With one, it
    // shows only for a zero value: a copy of value 0 gets the name line, a copy of 150.00 does
    // not.
    if (cortesiaNominal)
        layout.setVisible(QStringLiteral("LblCortesia"), valor.isZero());
}


RenderedReport RenderImpressaoCopy(const ReportData& impressao, Currency valor, bool cortesiaNominal,
                                   const ReportMargins& margins, const QDateTime& printedAt)
{
    // The template is read from the database for every copy, so a template saved between two
    // copies applies to the second one. A missing template throws here, before anything is
    // rendered.
    ReportLayout layout = LoadImpressaoTemplate(ImpressaoIngressoTemplate);
    // The logo and header text come from the data's first row, which is the copy's only row.
    AjustarCabecalho(layout, impressao.value(0, QStringLiteral("ORG_LOGO_CABECALHO")).toByteArray(),
                     impressao.value(0, QStringLiteral("ORG_CABECALHO")).toString());
    AjustarCortesia(layout, cortesiaNominal, valor);
    // The terminal's margins replace those stored in the template.
    layout.page.margins = margins;
    return ReportRenderer::render(layout, impressao, printedAt);
}

RenderedReport RenderComprovante(ReportLayout layout, const ReportData& lines, const ReportMargins& margins,
                                 const QDateTime& printedAt)
{
    // Laid out on a long piece of roll, then cut after the total, never
    // shorter than the receipt's own paper.
    const double paper = layout.page.height;
    // For an 80 mm receipt, the page becomes the larger of 80 and RollLayoutHeight. The rendered
    // receipt is then cut after its content, but no shorter than 80.
    layout.page.margins = margins;
    layout.page.height = std::max(paper, RollLayoutHeight);
    RenderedReport receipt = ReportRenderer::render(layout, lines, printedAt);
    receipt.cutAtContent(paper);
    return receipt;
}

RenderedReport RenderImpressaoCopy(const QVariantMap& printRow, bool cortesiaNominal, const ReportMargins& margins,
                                   const QDateTime& printedAt)
{
    // The value for AjustarCortesia is read from the raw print row, not from the data's VEN_VALOR,
    // which BuildImpressaoData has already turned into display text.
    return RenderImpressaoCopy(BuildImpressaoData(printRow),
                               Currency::fromVariant(fieldOf(printRow, QStringLiteral("VEN_VALOR"))), cortesiaNominal,
                               margins, printedAt);
}

RenderedReport RenderImpressaoCamaroteCopy(const QVariantMap& boxRow, qint64 povId, const QString& povDescricao,
                                           bool esconderValor, const ReportMargins& margins, const QDateTime& printedAt)
{
    return RenderImpressaoCamaroteCopy(BuildImpressaoCamaroteData(boxRow, povId, povDescricao, esconderValor), margins,
                                       printedAt);
}

RenderedReport RenderImpressaoCamaroteCopy(const ReportData& data, const ReportMargins& margins,
                                           const QDateTime& printedAt)
{
    // Unlike the ticket copy, the box copy gets no courtesy adjustment: only its header and
    // margins change.
    ReportLayout layout = LoadImpressaoTemplate(ImpressaoCamaroteTemplate);
    // The box layout's own component names are passed in, so that the box ticket's logo and header
    // text are the ones adjusted.
    AjustarCabecalho(layout, data.value(0, QStringLiteral("ORG_LOGO_CABECALHO")).toByteArray(),
                     data.value(0, QStringLiteral("ORG_CABECALHO")).toString(), QStringLiteral("RtCamaroteLogo"),
                     QStringLiteral("ImgCamaroteLogo"));
    layout.page.margins = margins;
    return ReportRenderer::render(layout, data, printedAt);
}

std::optional<QByteArray> TPDVImpressaoDAO::FindTemplate(const QString& nome)
{
    // When several rows share the name, the first one returned is used.
    const auto rows = TPDVDatabase::Connection().rows(
        QStringLiteral("SELECT IMP_TEMPLATE FROM IMPRESSAO WHERE IMP_NOME = ?"), {nome});
    if (rows.empty())
        return std::nullopt;
    const QVariant content = rows.front().value(QStringLiteral("IMP_TEMPLATE"));
    // The template is returned as bytes whether the column holds a blob or text. Text is encoded
    // as UTF-8.
    return content.typeId() == QMetaType::QByteArray ? content.toByteArray() : content.toString().toUtf8();
}

void TPDVImpressaoDAO::SaveTemplate(const QString& nome, const QByteArray& content)
{
    sql::Connection& connection = TPDVDatabase::Connection();
    sql::Transaction transaction(connection);
    // Replacing is done as a delete then an insert, both in one transaction that is committed only
    // after the insert, so the name ends up with exactly one row.
    connection.exec(QStringLiteral("DELETE FROM IMPRESSAO WHERE IMP_NOME = ?"), {nome});
    connection.exec(QStringLiteral("INSERT INTO IMPRESSAO (IMP_NOME, IMP_TEMPLATE) VALUES (?, ?)"), {nome, content});
    transaction.commit();
}

bool TPDVImpressaoDAO::DeleteTemplate(const QString& nome)
{
    // True only when at least one row was deleted. False for a name that was never stored.
    return TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM IMPRESSAO WHERE IMP_NOME = ?"), {nome}) > 0;
}

void SeedImpressaoTemplates(const QString& webAddress)
{
    // Only the two ticket templates are stored. The receipts are always built in code.
    TPDVImpressaoDAO dao;
    if (!dao.FindTemplate(ImpressaoIngressoTemplate))
        dao.SaveTemplate(ImpressaoIngressoTemplate, layoutToJson(BuildRBImpressao(webAddress)));
    if (!dao.FindTemplate(ImpressaoCamaroteTemplate))
        dao.SaveTemplate(ImpressaoCamaroteTemplate, layoutToJson(BuildRBCamaroteImpressao(webAddress)));
}

ReportLayout LoadImpressaoTemplate(const QString& nome)
{
    // Throws when the template is missing, and when it cannot be read. The read error's message is
    // kept, prefixed with the template's name.
    const std::optional<QByteArray> stored = TPDVImpressaoDAO().FindTemplate(nome);
    if (!stored)
        throw ETavoReportTemplateException(
            QStringLiteral("O modelo de impressão \"%1\" não está gravado neste terminal.").arg(nome));
    try {
        return layoutFromJson(*stored);
    } catch (const ETavoReportTemplateException& e) {
        throw ETavoReportTemplateException(QStringLiteral("O modelo de impressão \"%1\" não pôde ser usado. %2")
                                               .arg(nome, e.message()));
    }
}

void SaveImpressaoTemplate(const QString& nome, const ReportLayout& layout)
{
    // An invalid layout throws here and nothing is written.
    layout.validate();
    TPDVImpressaoDAO().SaveTemplate(nome, layoutToJson(layout));
}

void SaveImpressaoTemplateJson(const QString& nome, const QByteArray& json)
{
    layoutFromJson(json);  // refuses, with its message, what would not print
    // The bytes stored are the JSON exactly as given, not a re-serialization of the parsed layout.
    TPDVImpressaoDAO().SaveTemplate(nome, json);
}

bool RestaurarImpressao(const QString& nome)
{
    // After this, LoadImpressaoTemplate throws for the name until SeedImpressaoTemplates runs
    // again. Seeding then finds the name missing and stores the layout built in code.
    return TPDVImpressaoDAO().DeleteTemplate(nome);
}

} // namespace tavo
