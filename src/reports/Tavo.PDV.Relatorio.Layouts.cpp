/*
 * Builds the report layouts for sales, cash and boxes, each in an A4 version and a receipt-roll
 * version. Every component is placed by a rectangle in millimetres from the page margin. Each
 * Build function starts from the a4Layout or rollLayout page shell and declares Column values. The
 * captions, detail fields and totals all take their left and width from those columns, so they
 * line up. It then adds group bands keyed on a field, a detail band and, where present, a summary.
 * The Rel*Fields lists name the columns each report's data carries. AjustarPeriodo fills or hides
 * the period captions, and RenderRelatorio applies it, sets roll margins and renders.
 */
#include "reports/Tavo.PDV.Relatorio.Layouts.h"

#include "reportengine/Tavo.Report.Builder.h"

#include "config/Tavo.PDV.Impressao.Estilo.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tavo {

namespace {

// The 210 mm page minus two 6.35 mm margins gives 197.3 mm. Full-width components and the last
// column of each A4 table end at this width.
constexpr double A4Width = 210 - 2 * 6.35;  // between the margins
constexpr double RollWidth = 57;           // the printable column of the 68 mm roll

// A number format with thousands grouping and two decimals, used for every money amount.
const QString Amount = QStringLiteral("#,0.00");
// The same grouping without decimals, used for quantities.
const QString Count = QStringLiteral("#,0");

using TextStyle = ReportTextStyle;

// Every A4 text is Arial and left-aligned. Callers change alignment afterwards with right(),
// centre() or aligned().
TextStyle a4(double size, bool bold = false) { return {QStringLiteral("Arial"), size, bold, ReportAlign::Left}; }
// Every roll text is bold Courier New at the given size, left-aligned unless a caller changes it.
TextStyle roll(double size) { return {QStringLiteral("Courier New"), size, true, ReportAlign::Left}; }

// Places read as designers list them, from a rectangle (left, top, width, height).
ReportComponent label(const QString& name, QRectF rect, const TextStyle& style, const QString& caption)
{
    return ReportLabelItem(name, ReportPlace::of(rect), style, caption);
}

ReportComponent field(const QString& name, QRectF rect, const TextStyle& style, const QString& fieldName,
                      const QString& format = {})
{
    return ReportDataTextItem(name, ReportPlace::of(rect), style, fieldName, format);
}

// Used on data fields whose text may need more lines than the rectangle's height.
ReportComponent wrapped(ReportComponent c) { return ReportWrapped(std::move(c)); }

// Used in footers and summaries to show the amount of a field under its column, in the given
// format.
ReportComponent sum(const QString& name, QRectF rect, const TextStyle& style, const QString& fieldName,
                    const QString& format)
{
    return ReportSumItem(name, ReportPlace::of(rect), style, fieldName, format);
}

// Shows the field through the named rule. The rule must exist in the layout's rules, as
// TipoMovimento, Sinal and the Rotulo rules do.
ReportComponent computed(const QString& name, QRectF rect, const TextStyle& style, const QString& fieldName,
                         const QString& rule)
{
    return ReportComputedItem(name, ReportPlace::of(rect), style, fieldName, rule);
}

ReportComponent variable(const QString& name, QRectF rect, const TextStyle& style, ReportSystemVariable v)
{
    return ReportSystemVariableItem(name, ReportPlace::of(rect), style, v);
}

ReportComponent merged(const QString& name, QRectF rect, const TextStyle& style, const QString& text, bool grows)
{
    return ReportMergedTextItem(name, ReportPlace::of(rect), style, text, grows);
}

ReportComponent line(const QString& name, double left, double top, double width)
{
    // Unlike the QRectF helpers, the rectangle here is given as top before left. The height is
    // fixed at 0.5 mm.
    return ReportLineItem(name, {top, left, width, 0.5});
}

ReportComponent shade(const QString& name, QRectF rect)
{
    // A light grey (225, 225, 225) shape behind captions, such as the column caption row and the
    // promoter block.
    return ReportShapeItem(name, ReportPlace::of(rect), QColor(225, 225, 225), false);
}

ReportBand band(const QString& name, double height, std::vector<ReportComponent> components = {})
{
    return ReportBandOf(name, height, std::move(components));
}

ReportGroup group(const QString& name, const QString& fieldName, bool keepTogether, bool newPage,
                  bool reprintHeader = false)
{
    // Header and footer names come from the group name, so "GrupoPromoter" gives
    // "GrupoPromoterHeader" and "GrupoPromoterFooter". Builders reuse these names when they
    // replace the bands. captionByPromoter then finds the footer caption as "Lbl" plus that footer
    // name.
    ReportGroup g;
    g.reprintHeader = reprintHeader;
    g.name = name;
    g.field = fieldName;
    g.keepTogether = keepTogether;
    g.newPage = newPage;
    g.header.name = name + QStringLiteral("Header");
    g.footer.name = name + QStringLiteral("Footer");
    return g;
}

// A column of a table: its caption and where it stands.
struct Column {
    // Left and width in millimetres from the left margin. Caption, detail field and total of one
    // column all read them.
    const char* caption;
    double left;
    double width;
    ReportAlign align = ReportAlign::Left;
};

// Caption, then the amounts of a footer or summary, each under its column.
struct Total {
    // column is a reference, so the Column must outlive the Total. Each builder declares its
    // Columns as locals before the Totals that use them.
    const char* name;
    const char* fieldName;
    const Column& column;
    QString format;
};

// ------------------------------------------------------------------ A4 pages

ReportLayout a4Layout(const QString& name, const QString& title)
{
    // Page shell shared by the three A4 reports: A4 paper, 6.35 mm margins, and fixed-height page
    // header and footer.
    ReportLayout l;
    l.name = name;
    l.page.documentName = title;
    l.page.paper = ReportPaper::A4;
    l.page.width = 210;
    l.page.height = 297;
    l.page.margins = {6.35, 6.35, 6.35, 6.35};

    // Header contents: printing date and time at the left, page N of M at the right, and the
    // centred title. Below them come the point of sale as a merged text, then the period caption.
    // The period text here is only placeholder text, which AjustarPeriodo replaces or hides before
    // rendering.
    l.pageHeader = band(QStringLiteral("PageHeaderBand1"), 27,
                        {variable(QStringLiteral("SysDataHora"), {0, 0, 60, 4.5}, a4(8), ReportSystemVariable::PrintDateTime),
                         variable(QStringLiteral("SysPagina"), {A4Width - 60, 0, 60, 4.5}, a4(8).right(),
                                  ReportSystemVariable::PageNOfM),
                         label(QStringLiteral("LblTitulo"), {0, 5, A4Width, 7}, a4(14, true).centre(), title),
                         label(QStringLiteral("LblPontoVenda"), {0, 13.5, 30, 5}, a4(10, true),
                               QStringLiteral("Ponto de Venda:")),
                         merged(QStringLiteral("RtPontoVenda"), {30, 13.5, A4Width - 30, 5}, a4(10),
                                QStringLiteral("<<POV_ID>> - <<POV_DESCRICAO>>"), false),
                         label(RelatorioPeriodoLabel, {0, 19, A4Width, 5}, a4(10),
                               QStringLiteral("Período: 00/00/0000 00:00:00 até 00/00/0000 00:00:00")),
                         line(QStringLiteral("LinePageHeader"), 0, 25.5, A4Width)});
    // The header keeps its 27 mm, so the rule at 25.5 mm stays at the bottom of the band.
    l.pageHeader.grows = false;

    // The footer repeats the title at the left and the page N of M at the right, under a rule.
    l.pageFooter = band(QStringLiteral("PageFooterBand1"), 8,
                        {line(QStringLiteral("LinePageFooter"), 0, 1, A4Width),
                         label(QStringLiteral("LblRodape"), {0, 2.5, 130, 4.5}, a4(8), title),
                         variable(QStringLiteral("SysRodapePagina"), {A4Width - 60, 2.5, 60, 4.5}, a4(8).right(),
                                  ReportSystemVariable::PageNOfM)});
    l.pageFooter.grows = false;
    return l;
}

// "Evento:" with name and place, then the shaded row of column captions.
ReportBand a4EventHeader(const QString& name, const std::vector<Column>& columns)
{
    // A long name and venue take a second line; the captions move down with it.
    ReportBand b = band(name, 13,
                        {label(QStringLiteral("LblEvento"), {0, 1, 16, 5}, a4(10, true), QStringLiteral("Evento:")),
                         merged(QStringLiteral("RtEvento"), {16, 1, A4Width - 16, 5}, a4(10, true),
                                QStringLiteral("<<EVE_NOME>> - <<EVE_LOCAL>>"), true),
                         shade(QStringLiteral("ShpColunas"), {0, 6.8, A4Width, 5.4})});
    // Captions are numbered LblColuna1, LblColuna2 and so on, in the order the columns are passed.
    int n = 0;
    for (const Column& c : columns)
        b.components.push_back(label(QStringLiteral("LblColuna%1").arg(++n), {c.left, 7, c.width, 5},
                                     a4(9, true).aligned(c.align), QString::fromUtf8(c.caption)));
    return b;
}

// A line over the amounts, the caption right-aligned before the first one.
ReportBand a4Totals(const QString& name, const QString& caption, const std::vector<Total>& totals)
{
    // totals must not be empty, since the first total fixes where the line and caption start. For
    // the sales quantity column at 129 mm, the line runs from 129 to 197.3 mm. The 79 mm caption
    // spans 49 to 128 mm, right-aligned against the first amount.
    const double first = totals.front().column.left;
    ReportBand b = band(name, 8,
                        {line(QStringLiteral("Line") + name, first, 0.5, A4Width - first),
                         label(QStringLiteral("Lbl") + name, {first - 80, 1.5, 79, 5}, a4(9, true).right(), caption)});
    for (const Total& t : totals)
        b.components.push_back(sum(QString::fromLatin1(t.name), {t.column.left, 1.5, t.column.width, 5},
                                   a4(9, true).right(), QString::fromLatin1(t.fieldName), t.format));
    return b;
}

// ------------------------------------------------------------------ receipt roll

ReportLayout rollLayout(const QString& name, const QString& documentName, const QString& webAddress,
                        const QString& title)
{
    // Roll page: 68 mm wide, RollLayoutHeight tall, and a single column RollWidth wide. The
    // content is cut after rendering, so the page height only bounds it.
    ReportLayout l;
    l.name = name;
    l.page.documentName = documentName;
    l.page.paper = ReportPaper::Custom;
    l.page.width = 68;
    l.page.height = RollLayoutHeight;
    l.page.margins = {1, 1, 5, 6};
    l.page.columnWidth = RollWidth;

    ReportComponent logo;
    logo.type = ReportComponentType::Picture;
    logo.name = QStringLiteral("ImgLogo");
    // Centres the 43.8 mm logo in the 57 mm column: (57 - 43.8) / 2 = 6.6 mm from the left.
    logo.rect = QRectF((RollWidth - 43.8) / 2, 0, 43.8, 18.6);
    logo.pictureMode = ReportPictureMode::KeepAspect;
    logo.picture = DefaultHeaderLogo();

    // The point of sale comes last, so that a long name can take more lines.
    l.title = band(QStringLiteral("TitleBand1"), 49,
                   {logo,
                    label(QStringLiteral("LblWebSite"), {0, 19.5, RollWidth, 4}, roll(8).centre(), webAddress),
                    label(QStringLiteral("LblTitulo"), {0, 24, RollWidth, 5}, roll(10).centre(), title),
                    label(QStringLiteral("LblDe"), {0, 29.5, 10, 4}, roll(8), QStringLiteral("De :")),
                    label(RelatorioDtHrInicialLabel, {10, 29.5, RollWidth - 10, 4}, roll(8), QString()),
                    label(QStringLiteral("LblAte"), {0, 33.5, 10, 4}, roll(8), QStringLiteral("Até:")),
                    label(RelatorioDtHrFinalLabel, {10, 33.5, RollWidth - 10, 4}, roll(8), QString()),
                    label(QStringLiteral("LblPontoVenda"), {0, 38.5, RollWidth, 4}, roll(9).centre(),
                          QStringLiteral("Ponto de Venda")),
                    merged(QStringLiteral("RtPontoVenda"), {0, 42.5, RollWidth, 4.5}, roll(9).centre(),
                           QStringLiteral("<<POV_ID>> |<<POV_DESCRICAO>>"), true)});
    // De and Até start empty. AjustarPeriodo fills them or hides them along with their captions.
    return l;
}

// A rule, "Evento" and the event's name (as many lines as it takes, the
// captions moving down with it), the column captions.
ReportBand rollEventHeader(const QString& name, const std::vector<Column>& columns)
{
    // The event name sits below the "Evento" caption, over the full roll width.
    ReportComponent eventName =
        wrapped(field(QStringLiteral("DBEveNome"), {0, 5.5, RollWidth, 7.5}, roll(9), QStringLiteral("EVE_NOME")));
    ReportBand b = band(name, 19,
                        {line(QStringLiteral("LineEvento"), 0, 0.5, RollWidth),
                         label(QStringLiteral("LblEvento"), {0, 1.5, RollWidth, 4}, roll(9), QStringLiteral("Evento")),
                         eventName, line(QStringLiteral("LineColunas"), 0, 18.3, RollWidth)});
    // Roll captions share the 13.8 mm row, just above the rule at 18.3 mm.
    int n = 0;
    for (const Column& c : columns)
        b.components.push_back(label(QStringLiteral("LblColuna%1").arg(++n), {c.left, 13.8, c.width, 4},
                                     roll(8).aligned(c.align), QString::fromUtf8(c.caption)));
    return b;
}

ReportBand rollTotals(const QString& name, const QString& caption, const std::vector<Total>& totals)
{
    // The caption fills the space from 0 up to the first amount's left edge. With the sales
    // quantity column at 27.5 mm, "Geral:" gets 27.5 mm.
    ReportBand b = band(name, 5.5,
                        {line(QStringLiteral("Line") + name, 0, 0.3, RollWidth),
                         label(QStringLiteral("Lbl") + name, {0, 1, totals.front().column.left, 4}, roll(8), caption)});
    for (const Total& t : totals)
        b.components.push_back(sum(QString::fromLatin1(t.name), {t.column.left, 1, t.column.width, 4}, roll(8).right(),
                                   QString::fromLatin1(t.fieldName), t.format));
    return b;
}

// A caption of the promoter group's bands that depends on the group: the
// sales of no promoter read `without` (e.g. "Sem promoter") instead of the
// caption over an empty name.
void captionByPromoter(ReportLayout& l, ReportBand& b, const QString& name, const QString& without)
{
    // Every component with the given name is changed, not just the first.
    for (ReportComponent& c : b.components)
        if (c.name == name) {
            // The rule name is "Rotulo" plus the component name. For LblPromoter it is
            // "RotuloLblPromoter", so each caption gets its own rule.
            const QString rule = QStringLiteral("Rotulo") + name;
            // The rule maps an empty promoter name to `without` and any other name to the original
            // caption. It must be built before c.text is cleared, because it takes that caption as
            // its default. With `without` empty, as for CPF and Fone, a sale with no promoter
            // shows no caption at all.
            l.rules.insert(rule, ReportRule{{{QString(), without}}, c.text});
            c.type = ReportComponentType::Computed;
            c.field = QStringLiteral("VEN_PROMOTER_NOME");
            c.rule = rule;
            c.text.clear();
        }
}

QString periodText(const QDateTime& moment)
{
    // Always formats with the Brazilian Portuguese locale as day/month/year and 24-hour time with
    // seconds, whatever the system locale is.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(moment, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

// Includes every field name the two sales layouts bind: ticket and sale columns, promoter name,
// CPF and phone, EVE_NOME and the merged EVE_LOCAL, POV_ID and POV_DESCRICAO.
QStringList RelVendasFields()
{
    return {QStringLiteral("EVE_ID"), QStringLiteral("EVE_NOME"), QStringLiteral("EVE_LOCAL"), QStringLiteral("POV_ID"),
            QStringLiteral("POV_DESCRICAO"), QStringLiteral("ORG_NOME"), QStringLiteral("ING_ID"),
            QStringLiteral("ING_DESCRICAO"), QStringLiteral("ING_TIPO"), QStringLiteral("VEN_TIPO"),
            QStringLiteral("VEN_QDTE"), QStringLiteral("VEN_VALOR"), QStringLiteral("VEN_TOTAL"),
            QStringLiteral("VEN_PROMOTER_CPF"), QStringLiteral("VEN_PROMOTER_NOME"), QStringLiteral("VEN_PROMOTER_FONE"),
            QStringLiteral("VEN_PROMOTER_EMAIL")};
}

// Includes every name the cash layouts bind: CAX_HISTORICO, CAX_TIPO, CAX_DTHR_EXIBIDA, QTDE,
// CAX_VALOR, the control's CAC columns, and CREDITO, DEBITO and SALDO for the control footer sums.
QStringList RelCaixaFields()
{
    return {QStringLiteral("CAC_ID"), QStringLiteral("CAC_USUARIO"), QStringLiteral("CAC_DTHR_ABERTURA"),
            QStringLiteral("CAC_DTHR_FECHAMENTO"), QStringLiteral("EVE_ID"), QStringLiteral("EVE_NOME"),
            QStringLiteral("EVE_LOCAL"), QStringLiteral("POV_ID"), QStringLiteral("POV_DESCRICAO"),
            QStringLiteral("ORG_NOME"), QStringLiteral("CAX_DTHR"), QStringLiteral("CAX_TIPO"),
            QStringLiteral("CAX_VALOR"), QStringLiteral("CAX_HISTORICO"), QStringLiteral("CREDITO"),
            QStringLiteral("DEBITO"), QStringLiteral("SALDO"), QStringLiteral("QTDE"), QStringLiteral("AGRUPADO"),
            QStringLiteral("CAX_DTHR_EXIBIDA")};
}

// Includes every name the box layouts bind. CAM_VENDA_EMAIL is listed even though no layout here
// binds it.
QStringList RelCamarotesFields()
{
    return {QStringLiteral("EVE_ID"), QStringLiteral("EVE_NOME"), QStringLiteral("EVE_LOCAL"), QStringLiteral("POV_ID"),
            QStringLiteral("POV_DESCRICAO"), QStringLiteral("ORG_NOME"), QStringLiteral("CAM_ID"),
            QStringLiteral("CAM_NUMERO"), QStringLiteral("CAM_DESCRICAO"), QStringLiteral("CAM_VALOR"),
            QStringLiteral("CAM_VENDA_DATAHORA"), QStringLiteral("CAM_VENDA_NOME"), QStringLiteral("CAM_VENDA_CPF"),
            QStringLiteral("CAM_VENDA_EMAIL"), QStringLiteral("CAM_VENDA_TELEFONE")};
}

// ------------------------------------------------------------------ sales

ReportLayout BuildRBRelVendas()
{
    // The columns below sit side by side with 1 mm gaps. Ticket spans 1 to 68 and kind 69 to 99.
    // Price spans 100 to 128 and quantity 129 to 145. Value spans 146 to 170, and total runs from
    // 171 to the right edge, 26.3 mm wide.
    ReportLayout l = a4Layout(QStringLiteral("RBRelVendas"), QStringLiteral("Relatório de Vendas do Ponto de Venda"));
    // The ticket type, its kind, and the price it was sold at (Normal, Meia...).
    const Column ingresso{"Ingresso", 1, 67};
    const Column tipoIngresso{"Tipo", 69, 30};
    const Column tipo{"Preço", 100, 28};
    const Column qtde{"Qtde.", 129, 16, ReportAlign::Right};
    const Column valor{"R$ Valor", 146, 24, ReportAlign::Right};
    const Column total{"R$ Total", 171, A4Width - 171, ReportAlign::Right};
    // Grand totals for the summary band: the quantity and total columns.
    const std::vector<Total> totals{{"DBCalcQtde", "VEN_QDTE", qtde, Count}, {"DBCalcTotal", "VEN_TOTAL", total, Amount}};

    // Groups on the promoter's name, keeps each group together, and reprints its header. Sales
    // without a promoter form the group with an empty name.
    ReportGroup promoter = group(QStringLiteral("GrupoPromoter"), QStringLiteral("VEN_PROMOTER_NOME"), true, false, true);
    // The promoter's name on a line of its own (a long name fits), CPF and phone below it.
    promoter.header = band(promoter.header.name, 13,
                           {shade(QStringLiteral("ShpPromoter"), {0, 0.8, A4Width, 11.5}),
                            label(QStringLiteral("LblPromoter"), {1, 1.3, 20, 5}, a4(10, true), QStringLiteral("Promoter:")),
                            field(QStringLiteral("DBPromoterNome"), {21, 1.3, A4Width - 22, 5}, a4(10, true),
                                  QStringLiteral("VEN_PROMOTER_NOME")),
                            label(QStringLiteral("LblPromoterCpf"), {1, 6.8, 10, 5}, a4(9, true), QStringLiteral("CPF:")),
                            field(QStringLiteral("DBPromoterCpf"), {11, 6.8, 40, 5}, a4(9), QStringLiteral("VEN_PROMOTER_CPF")),
                            label(QStringLiteral("LblPromoterFone"), {55, 6.8, 11, 5}, a4(9, true), QStringLiteral("Fone:")),
                            field(QStringLiteral("DBPromoterFone"), {66, 6.8, 50, 5}, a4(9),
                                  QStringLiteral("VEN_PROMOTER_FONE"))});
    // The header stays 13 mm, so the shaded block of 11.5 mm covers both lines.
    promoter.header.grows = false;
    promoter.footer = a4Totals(promoter.footer.name, QStringLiteral("Promoter:"),
                               {{"DBCalcPromoterQtde", "VEN_QDTE", qtde, Count},
                                {"DBCalcPromoterTotal", "VEN_TOTAL", total, Amount}});
    // The footer is set taller than a4Totals' 8 mm.
    promoter.footer.height = 10;
    // The caption replacements must run before the group is copied into l.groups, since that copy
    // would not see later changes. They also add their rules to l.
    captionByPromoter(l, promoter.header, QStringLiteral("LblPromoter"), QStringLiteral("Sem promoter"));
    captionByPromoter(l, promoter.header, QStringLiteral("LblPromoterCpf"), QString());
    captionByPromoter(l, promoter.header, QStringLiteral("LblPromoterFone"), QString());
    // The footer caption's name comes from a4Totals: "Lbl" plus "GrupoPromoterFooter".
    captionByPromoter(l, promoter.footer, QStringLiteral("Lbl") + promoter.footer.name, QStringLiteral("Sem promoter:"));

    // Inside each layout, sales are also grouped by event name, with the event and column captions
    // as the header.
    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), true, false, true);
    evento.header = a4EventHeader(evento.header.name, {ingresso, tipoIngresso, tipo, qtde, valor, total});
    evento.footer = a4Totals(evento.footer.name, QStringLiteral("Evento:"),
                             {{"DBCalcEventoQtde", "VEN_QDTE", qtde, Count},
                              {"DBCalcEventoTotal", "VEN_TOTAL", total, Amount}});
    // The groups are copied by value, so promoter and evento must be finished before this line.
    l.groups = {promoter, evento};

    // Each detail row is 5 mm tall with 4.5 mm fields. Only the ticket description and kind are
    // wrapped, so only they can take more lines.
    l.detail = band(QStringLiteral("DetailBand1"), 5,
                    {wrapped(field(QStringLiteral("DBIngDescricao"), {ingresso.left, 0.3, ingresso.width, 4.5}, a4(9),
                                   QStringLiteral("ING_DESCRICAO"))),
                     wrapped(field(QStringLiteral("DBIngTipo"), {tipoIngresso.left, 0.3, tipoIngresso.width, 4.5}, a4(9),
                                   QStringLiteral("ING_TIPO"))),
                     field(QStringLiteral("DBVenTipo"), {tipo.left, 0.3, tipo.width, 4.5}, a4(9, true), QStringLiteral("VEN_TIPO")),
                     field(QStringLiteral("DBVenQdte"), {qtde.left, 0.3, qtde.width, 4.5}, a4(9).right(),
                           QStringLiteral("VEN_QDTE"), Count),
                     field(QStringLiteral("DBVenValor"), {valor.left, 0.3, valor.width, 4.5}, a4(9).right(),
                           QStringLiteral("VEN_VALOR"), Amount),
                     field(QStringLiteral("DBVenTotal"), {total.left, 0.3, total.width, 4.5}, a4(9).right(),
                           QStringLiteral("VEN_TOTAL"), Amount)});
    // The summary is set taller than a4Totals' 8 mm.
    l.summary = a4Totals(QStringLiteral("SummaryBand1"), QStringLiteral("Geral:"), totals);
    l.summary.height = 10;
    return l;
}

// Roll columns: ticket 0 to 27, quantity 27.5 to 34.5, and total from 35 to 57 (22 mm).
ReportLayout BuildRBRelVendasTermica(const QString& webAddress)
{
    ReportLayout l = rollLayout(QStringLiteral("RBRelVendasTermica"), QStringLiteral("Relatorio de Vendas"), webAddress,
                                QStringLiteral("Relatório de Vendas"));
    // The amount column takes a seven-digit total ("1.234.567,89").
    const Column ingresso{"Ingresso", 0, 27};
    const Column qtde{"Qtd.", 27.5, 7, ReportAlign::Right};
    const Column total{"Total", 35, RollWidth - 35, ReportAlign::Right};

    // On the roll the promoter group neither keeps together nor reprints its header.
    ReportGroup promoter = group(QStringLiteral("GrupoPromoter"), QStringLiteral("VEN_PROMOTER_NOME"), false, false);
    promoter.header = band(promoter.header.name, 9.5,
                           {line(QStringLiteral("LinePromoter"), 0, 0.5, RollWidth),
                            label(QStringLiteral("LblPromoter"), {0, 1.3, RollWidth, 4}, roll(9), QStringLiteral("Promoter")),
                            wrapped(field(QStringLiteral("DBPromoterNome"), {0, 5.3, RollWidth, 4}, roll(8),
                                          QStringLiteral("VEN_PROMOTER_NOME")))});
    promoter.footer = rollTotals(promoter.footer.name, QStringLiteral("Promoter:"),
                                 {{"DBCalcPromoterQtde", "VEN_QDTE", qtde, Count},
                                  {"DBCalcPromoterTotal", "VEN_TOTAL", total, Amount}});
    // Only the name caption and the footer caption depend on the promoter here. The roll header
    // shows no CPF or phone.
    captionByPromoter(l, promoter.header, QStringLiteral("LblPromoter"), QStringLiteral("Sem promoter"));
    captionByPromoter(l, promoter.footer, QStringLiteral("Lbl") + promoter.footer.name, QStringLiteral("Sem promoter:"));

    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), false, false);
    evento.header = rollEventHeader(evento.header.name, {ingresso, qtde, total});
    evento.footer = rollTotals(evento.footer.name, QStringLiteral("Evento:"),
                               {{"DBCalcEventoQtde", "VEN_QDTE", qtde, Count},
                                {"DBCalcEventoTotal", "VEN_TOTAL", total, Amount}});
    l.groups = {promoter, evento};

    // The description field is 0.5 mm narrower than its column, which leaves a gap before the
    // quantity.
    l.detail = band(QStringLiteral("DetailBand1"), 4.2,
                    {wrapped(field(QStringLiteral("DBIngDescricao"), {0, 0.1, ingresso.width - 0.5, 4}, roll(8),
                                   QStringLiteral("ING_DESCRICAO"))),
                     field(QStringLiteral("DBVenQdte"), {qtde.left, 0.1, qtde.width, 4}, roll(8).right(),
                           QStringLiteral("VEN_QDTE"), Count),
                     field(QStringLiteral("DBVenTotal"), {total.left, 0.1, total.width, 4}, roll(8).right(),
                           QStringLiteral("VEN_TOTAL"), Amount)});
    l.summary = rollTotals(QStringLiteral("SummaryBand1"), QStringLiteral("Geral:"),
                           {{"DBCalcQtde", "VEN_QDTE", qtde, Count}, {"DBCalcTotal", "VEN_TOTAL", total, Amount}});
    return l;
}

// Finds the promoter group by its field, not by its name, so it fits both sales layouts. On a
// layout without that group it changes nothing. The grouping stays in place and only its header
// and footer are hidden or shown.
void MostrarBandasPromoter(ReportLayout& layout, bool visible)
{
    for (ReportGroup& g : layout.groups)
        if (g.field == QStringLiteral("VEN_PROMOTER_NOME")) {
            g.header.visible = visible;
            g.footer.visible = visible;
        }
}

// ------------------------------------------------------------------ cash

ReportLayout BuildRBRelCaixa()
{
    ReportLayout l = a4Layout(QStringLiteral("RBRelCaixa"), QStringLiteral("Relatório de Caixa do Ponto de Venda"));
    // Shows CAX_TIPO "1" as CRÉDITO and any other value as DÉBITO.
    l.rules.insert(QStringLiteral("TipoMovimento"),
                   ReportRule{{{QStringLiteral("1"), QStringLiteral("CRÉDITO")}}, QStringLiteral("DÉBITO")});
    // Columns: history 1 to 95, type 96 to 120, date and time 121 to 157, quantity 158 to 172, and
    // value from 173 to the right edge.
    const Column historico{"Histórico", 1, 94};
    const Column tipo{"Tipo", 96, 24};
    const Column dataHora{"Data e Hora", 121, 36};
    const Column qtde{"Qtde.", 158, 14, ReportAlign::Right};
    const Column valor{"R$ Valor Total", 173, A4Width - 173, ReportAlign::Right};

    // Every event and every cash control after the first starts a new page;
    // a control's page repeats its event and the column captions.
    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), false, true, true);
    evento.header = a4EventHeader(evento.header.name, {historico, tipo, dataHora, qtde, valor});

    // Groups on CAC_ID, so each cash control inside an event has its own header and footer.
    ReportGroup controle = group(QStringLiteral("GrupoControle"), QStringLiteral("CAC_ID"), false, true);
    controle.header = band(controle.header.name, 7,
                           {label(QStringLiteral("LblAbertura"), {1, 1, 19, 5}, a4(9, true), QStringLiteral("Abertura:")),
                            field(QStringLiteral("DBAbertura"), {20, 1, 38, 5}, a4(9), QStringLiteral("CAC_DTHR_ABERTURA")),
                            label(QStringLiteral("LblFechamento"), {60, 1, 23, 5}, a4(9, true), QStringLiteral("Fechamento:")),
                            field(QStringLiteral("DBFechamento"), {83, 1, 38, 5}, a4(9), QStringLiteral("CAC_DTHR_FECHAMENTO")),
                            label(QStringLiteral("LblUsuario"), {123, 1, 17, 5}, a4(9, true), QStringLiteral("Usuário:")),
                            wrapped(field(QStringLiteral("DBUsuario"), {140, 1, A4Width - 140, 5}, a4(9),
                                          QStringLiteral("CAC_USUARIO")))});
    // Control footer with the sums of the CREDITO, DEBITO and SALDO fields, side by side.
    controle.footer = band(controle.footer.name, 9,
                           {line(QStringLiteral("LineControle"), 0, 0.5, A4Width),
                            label(QStringLiteral("LblCreditos"), {1, 2, 20, 5}, a4(9, true), QStringLiteral("Créditos:")),
                            sum(QStringLiteral("DBCalcCreditos"), {21, 2, 35, 5}, a4(9, true), QStringLiteral("CREDITO"), Amount),
                            label(QStringLiteral("LblDebitos"), {66, 2, 18, 5}, a4(9, true), QStringLiteral("Débitos:")),
                            sum(QStringLiteral("DBCalcDebitos"), {84, 2, 35, 5}, a4(9, true), QStringLiteral("DEBITO"), Amount),
                            label(QStringLiteral("LblSaldo"), {131, 2, 14, 5}, a4(9, true), QStringLiteral("Saldo:")),
                            sum(QStringLiteral("DBCalcSaldo"), {145, 2, 35, 5}, a4(9, true), QStringLiteral("SALDO"), Amount)});
    l.groups = {evento, controle};

    // The row shows CAX_DTHR_EXIBIDA rather than CAX_DTHR. The type goes through the TipoMovimento
    // rule.
    l.detail = band(QStringLiteral("DetailBand1"), 5,
                    {wrapped(field(QStringLiteral("DBHistorico"), {historico.left, 0.3, historico.width, 4.5}, a4(9),
                                   QStringLiteral("CAX_HISTORICO"))),
                     computed(QStringLiteral("DBTipo"), {tipo.left, 0.3, tipo.width, 4.5}, a4(9), QStringLiteral("CAX_TIPO"),
                              QStringLiteral("TipoMovimento")),
                     field(QStringLiteral("DBDataHora"), {dataHora.left, 0.3, dataHora.width, 4.5}, a4(9),
                           QStringLiteral("CAX_DTHR_EXIBIDA")),
                     field(QStringLiteral("DBQtde"), {qtde.left, 0.3, qtde.width, 4.5}, a4(9).right(), QStringLiteral("QTDE"), Count),
                     field(QStringLiteral("DBValor"), {valor.left, 0.3, valor.width, 4.5}, a4(9).right(),
                           QStringLiteral("CAX_VALOR"), Amount)});
    return l;
}

ReportLayout BuildRBRelCaixaTermica(const QString& webAddress)
{
    ReportLayout l = rollLayout(QStringLiteral("RBRelCaixaTermica"), QStringLiteral("Relatorio de Caixa"), webAddress,
                                QStringLiteral("Relatório de Caixa"));
    // The roll shows only a sign: "+" for CAX_TIPO "1" and "-" for anything else.
    l.rules.insert(QStringLiteral("Sinal"), ReportRule{{{QStringLiteral("1"), QStringLiteral("+")}}, QStringLiteral("-")});
    // Columns: history 0 to 24, centred sign 24.5 to 28.5, quantity 28.5 to 34.5, and total from
    // 35 to 57.
    const Column historico{"Histórico", 0, 24};
    const Column sinal{"+-", 24.5, 4, ReportAlign::Center};
    const Column qtde{"Qtd", 28.5, 6, ReportAlign::Right};
    const Column total{"Total", 35, RollWidth - 35, ReportAlign::Right};

    // The event and its captions head every cash control's cut.
    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), false, false, true);
    evento.header = rollEventHeader(evento.header.name, {historico, sinal, qtde, total});

    // Each cash control after the first is cut off on a page of its own.
    ReportGroup controle = group(QStringLiteral("GrupoControle"), QStringLiteral("CAC_ID"), false, true);
    // A single 8-point style shared by the control bands and the detail band.
    const TextStyle t8 = roll(8);
    // Opening, closing and user sit on three 4 mm rows, because the roll is too narrow to put them
    // side by side.
    controle.header = band(controle.header.name, 13,
                           {label(QStringLiteral("LblAbertura"), {0, 0.5, 19, 4}, t8, QStringLiteral("Abertura")),
                            field(QStringLiteral("DBAbertura"), {19, 0.5, RollWidth - 19, 4}, t8, QStringLiteral("CAC_DTHR_ABERTURA")),
                            label(QStringLiteral("LblFechamento"), {0, 4.5, 19, 4}, t8, QStringLiteral("Fechamento")),
                            field(QStringLiteral("DBFechamento"), {19, 4.5, RollWidth - 19, 4}, t8,
                                  QStringLiteral("CAC_DTHR_FECHAMENTO")),
                            label(QStringLiteral("LblUsuario"), {0, 8.5, 15, 4}, t8, QStringLiteral("Usuário:")),
                            wrapped(field(QStringLiteral("DBUsuario"), {15, 8.5, RollWidth - 15, 4}, t8,
                                          QStringLiteral("CAC_USUARIO")))});
    // A column that exists only to place the footer amounts, from 19 mm to the right edge. Its
    // caption is never drawn.
    const Column valor{"", 19, RollWidth - 19, ReportAlign::Right};
    // Credits, debits and balance stack on rows at 1, 5 and 9 mm, with their captions in the first
    // 19 mm.
    controle.footer = band(controle.footer.name, 13.5,
                           {line(QStringLiteral("LineControle"), 0, 0.3, RollWidth),
                            label(QStringLiteral("LblCreditos"), {0, 1, 19, 4}, t8, QStringLiteral("Créditos")),
                            sum(QStringLiteral("DBCalcCreditos"), {valor.left, 1, valor.width, 4}, t8.right(),
                                QStringLiteral("CREDITO"), Amount),
                            label(QStringLiteral("LblDebitos"), {0, 5, 19, 4}, t8, QStringLiteral("Débitos")),
                            sum(QStringLiteral("DBCalcDebitos"), {valor.left, 5, valor.width, 4}, t8.right(),
                                QStringLiteral("DEBITO"), Amount),
                            label(QStringLiteral("LblSaldo"), {0, 9, 19, 4}, t8, QStringLiteral("Saldo")),
                            sum(QStringLiteral("DBCalcSaldo"), {valor.left, 9, valor.width, 4}, t8.right(),
                                QStringLiteral("SALDO"), Amount)});
    // Both groups are copied by value here, after they are complete.
    l.groups = {evento, controle};

    l.detail = band(QStringLiteral("DetailBand1"), 4.2,
                    {wrapped(field(QStringLiteral("DBHistorico"), {historico.left, 0.1, historico.width, 4}, t8,
                                   QStringLiteral("CAX_HISTORICO"))),
                     computed(QStringLiteral("DBSinal"), {sinal.left, 0.1, sinal.width, 4}, t8.centre(),
                              QStringLiteral("CAX_TIPO"), QStringLiteral("Sinal")),
                     field(QStringLiteral("DBQtde"), {qtde.left, 0.1, qtde.width, 4}, t8.right(), QStringLiteral("QTDE"), Count),
                     field(QStringLiteral("DBValor"), {total.left, 0.1, total.width, 4}, t8.right(),
                           QStringLiteral("CAX_VALOR"), Amount)});
    return l;
}

// ------------------------------------------------------------------ boxes

ReportLayout BuildRBRelCamarotes()
{
    ReportLayout l =
        a4Layout(QStringLiteral("RBRelCamarotes"), QStringLiteral("Relatório de Camarotes do Ponto de Venda"));
    // Columns: box 1 to 45, name 46 to 90, CPF 91 to 117, phone 118 to 142, date of sale 143 to
    // 174, and total from 175 to the right edge.
    const Column camarote{"Camarote", 1, 44};
    const Column nome{"Nome", 46, 44};
    const Column cpf{"CPF", 91, 26};
    const Column telefone{"Telefone", 118, 24};
    const Column dataHora{"Data e Hora Venda", 143, 31};
    const Column total{"R$ Total", 175, A4Width - 175, ReportAlign::Right};

    // Boxes group only by event, with the event kept together and its header reprinted.
    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), true, false, true);
    evento.header = a4EventHeader(evento.header.name, {camarote, nome, cpf, telefone, dataHora, total});
    // A single amount, the CAM_VALOR sum, under the total column.
    evento.footer = a4Totals(evento.footer.name, QStringLiteral("Total de Vendas do Evento:"),
                             {{"DBCalcEventoTotal", "CAM_VALOR", total, Amount}});
    l.groups = {evento};

    // The Camarote column holds two fields: the number in its first 9 mm and the description in
    // the remaining 34 mm, from 11 mm on.
    l.detail = band(QStringLiteral("DetailBand1"), 5,
                    {field(QStringLiteral("DBCamNumero"), {camarote.left, 0.3, 9, 4.5}, a4(9), QStringLiteral("CAM_NUMERO")),
                     // A long box name or buyer's name wraps inside its column.
                     wrapped(field(QStringLiteral("DBCamDescricao"), {camarote.left + 10, 0.3, camarote.width - 10, 4.5},
                                   a4(9), QStringLiteral("CAM_DESCRICAO"))),
                     wrapped(field(QStringLiteral("DBCamVendaNome"), {nome.left, 0.3, nome.width, 4.5}, a4(9),
                                   QStringLiteral("CAM_VENDA_NOME"))),
                     field(QStringLiteral("DBCamVendaCpf"), {cpf.left, 0.3, cpf.width, 4.5}, a4(9),
                           QStringLiteral("CAM_VENDA_CPF")),
                     field(QStringLiteral("DBCamVendaTelefone"), {telefone.left, 0.3, telefone.width, 4.5}, a4(9),
                           QStringLiteral("CAM_VENDA_TELEFONE")),
                     field(QStringLiteral("DBCamVendaDataHora"), {dataHora.left, 0.3, dataHora.width, 4.5}, a4(9),
                           QStringLiteral("CAM_VENDA_DATAHORA")),
                     field(QStringLiteral("DBCamValor"), {total.left, 0.3, total.width, 4.5}, a4(9).right(),
                           QStringLiteral("CAM_VALOR"), Amount)});
    l.summary = a4Totals(QStringLiteral("SummaryBand1"), QStringLiteral("Total Geral de Vendas:"),
                         {{"DBCalcTotal", "CAM_VALOR", total, Amount}});
    l.summary.height = 10;
    return l;
}

ReportLayout BuildRBRelCamarotesTermica(const QString& webAddress)
{
    ReportLayout l = rollLayout(QStringLiteral("RBRelCamarotesTermica"), QStringLiteral("Relatorio de Camarotes"),
                                webAddress, QStringLiteral("Relatório de Camarotes"));
    // Columns: box 0 to 34.5, total from 35 to 57.
    const Column camarote{"Camarote", 0, 34.5};
    const Column total{"Total", 35, RollWidth - 35, ReportAlign::Right};

    ReportGroup evento = group(QStringLiteral("GrupoEvento"), QStringLiteral("EVE_NOME"), false, false);
    evento.header = rollEventHeader(evento.header.name, {camarote, total});
    evento.footer = rollTotals(evento.footer.name, QStringLiteral("Totais"), {{"DBCalcEventoTotal", "CAM_VALOR", total, Amount}});
    l.groups = {evento};

    // The number takes 0 to 8 mm and the description 8.5 to 34 mm (34.5 - 9 = 25.5 mm wide), which
    // leaves 1 mm before the total.
    l.detail = band(QStringLiteral("DetailBand1"), 4.2,
                    {field(QStringLiteral("DBCamNumero"), {0, 0.1, 8, 4}, roll(8), QStringLiteral("CAM_NUMERO")),
                     wrapped(field(QStringLiteral("DBCamDescricao"), {8.5, 0.1, camarote.width - 9, 4}, roll(8),
                                   QStringLiteral("CAM_DESCRICAO"))),
                     field(QStringLiteral("DBCamValor"), {total.left, 0.1, total.width, 4}, roll(8).right(),
                           QStringLiteral("CAM_VALOR"), Amount)});
    l.summary = rollTotals(QStringLiteral("SummaryBand1"), QStringLiteral("Total Geral"),
                           {{"DBCalcTotal", "CAM_VALOR", total, Amount}});
    return l;
}

// ------------------------------------------------------------------ adjustments

void AjustarPeriodo(ReportLayout& layout, const QDateTime& inicio, const QDateTime& fim)
{
    // A period needs both moments valid. If either is invalid, all three period texts are cleared
    // and hidden.
    const bool comPeriodo = inicio.isValid() && fim.isValid();
    // The A4 page header shows the period in one caption as "Período: <start> até <end>".
    layout.setText(RelatorioPeriodoLabel, comPeriodo ? QStringLiteral("Período: %1 até %2")
                                                               .arg(periodText(inicio), periodText(fim))
                                                         : QString());
    // The roll shows the start and end on separate lines, after the De and Até captions.
    layout.setText(RelatorioDtHrInicialLabel, comPeriodo ? periodText(inicio) : QString());
    layout.setText(RelatorioDtHrFinalLabel, comPeriodo ? periodText(fim) : QString());
    // Without a period the receipt's "De :" and "Até:" captions go too.
    for (const QString& name : {RelatorioPeriodoLabel, RelatorioDtHrInicialLabel, RelatorioDtHrFinalLabel,
                                QStringLiteral("LblDe"), QStringLiteral("LblAte")})
        layout.setVisible(name, comPeriodo);
}

// The layout is taken by value, so the period texts and margins set here change only this copy,
// not the caller's layout.
RenderedReport RenderRelatorio(ReportLayout layout, const ReportData& data, bool termica, const QDateTime& inicio,
                               const QDateTime& fim, const ReportMargins& margins, const QDateTime& printedAt)
{
    AjustarPeriodo(layout, inicio, fim);
    // Only roll reports take the given margins. A4 keeps the 6.35 mm set by a4Layout.
    if (termica)
        layout.page.margins = margins;
    // A roll is cut after its content, which needs every line laid out; an A4
    // report lays each page's lines out when the preview shows that page.
    RenderedReport rendered =
        ReportRenderer::render(layout, data, printedAt, termica ? ReportBodies::AtOnce : ReportBodies::WhenShown);
    if (termica)
        rendered.cutAtContent();
    return rendered;
}

} // namespace tavo
