/*
 * Builds the three report layouts of the cash book (the movement receipt, the closing report for
 * the receipt roll and the closing report for A4), together with the data rows and label texts fed
 * into them. For a closing, AgruparFechamento folds a list of movements into one line per sign and
 * description and sums credits and debits. AplicarRotulosFechamento then writes those totals, the
 * opening and closing moments formatted by CaixaMomentoText, the user and the point of sale into
 * labels the layouts leave empty. BuildFechamentoCaixaData turns the groups into rows for the
 * detail bands, and the receipt gets a single row from BuildComprovanteCaixaData. Component names
 * and data field names are the only link between these steps, so renaming either side breaks the
 * other.
 */
#include "cash/Tavo.PDV.Caixa.Layouts.h"

#include "reportengine/Tavo.Report.Builder.h"
#include "config/Tavo.PDV.Impressao.Estilo.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace tavo {

namespace {

// Display mask shared by every amount field in the three layouts: grouped thousands and always two
// decimals.
const QString Amount = QStringLiteral("#,0.00");
// The face of buttons and panels, behind the shaded boxes of the A4 report.
const QColor ButtonFace(240, 240, 240);

const ReportTextStyle Roll;  // Courier New bold, the receipt printer's face

// Text style for the A4 report: Arial at the given size. The roll layouts derive theirs from Roll
// instead.
ReportTextStyle a4(double size, bool bold)
{
    ReportTextStyle s;
    s.family = QStringLiteral("Arial");
    s.size = size;
    s.bold = bold;
    return s;
}

// Marks a component so long text wraps onto extra lines; used wherever a long name or description
// would otherwise run into its neighbour.
ReportComponent wrapping(ReportComponent c) { return ReportWrapped(std::move(c)); }

// Changes only the vertical alignment, leaving position, style and field as given.
ReportComponent centredVertically(ReportComponent c)
{
    c.valign = ReportVAlign::Center;
    return c;
}

// The three totals of a closing: a caption and, beside it, the label the
// computed total is written into.
struct TotalLine {
    // Converted with fromUtf8, so accented captions such as Créditos print correctly.
    const char* caption;
    const char* captionName;
    // AplicarRotulosFechamento fills the totals by these value names, so they must match the names
    // in its table.
    const char* valueName;
    // Offset from the band's top, shared by a line's caption and its value.
    double top;
};
struct TotalColumn {
    double left;
    double width;
    ReportTextStyle style;
};

// Adds, for each line, a fixed caption label and an empty value label, both 4.2 high at the line's
// top. Geometry reads {top, left, width, height}. The value labels stay empty until
// AplicarRotulosFechamento fills them.
void addTotals(ReportBand& band, std::initializer_list<TotalLine> lines, const TotalColumn& captions,
               const TotalColumn& values)
{
    for (const TotalLine& line : lines) {
        band.components.push_back(ReportLabelItem(QString::fromLatin1(line.captionName),
                                                  {line.top, captions.left, captions.width, 4.2}, captions.style,
                                                  QString::fromUtf8(line.caption)));
        band.components.push_back(ReportLabelItem(QString::fromLatin1(line.valueName),
                                                  {line.top, values.left, values.width, 4.2}, values.style, QString()));
    }
}

} // namespace

// Movement receipt layout, fed by the single row of BuildComprovanteCaixaData; webAddress is
// printed under the logo.
ReportLayout BuildCaixaRBComprovante(const QString& webAddress)
{
    ReportLayout l;
    l.name = QStringLiteral("RBComprovante");
    l.page = ReceiptRollPage(QStringLiteral("Comprovante"), 105);
    // Rule read by VarTipo: a CAX_TIPO of 1 prints CRÉDITO, and any other value, such as -1, falls
    // to the default DÉBITO.
    l.rules.insert(QStringLiteral("TipoMovimento"),
                   ReportRule{{{QStringLiteral("1"), QStringLiteral("CRÉDITO")}}, QStringLiteral("DÉBITO")});

    ReportBand& title = l.title;
    title.name = QStringLiteral("TitleBand1");
    // The band height matches the bottom of its lowest item: DBOrgNome starts at 40.0 and is 4.5
    // high, 44.5 in all.
    title.height = 44.5;
    title.components = {
        ReportPictureItem(QStringLiteral("ImgLogo"), {0, 0.9, 45.6, 20.0}, DefaultHeaderLogo()),
        ReportLabelItem(QStringLiteral("LblWebSite"), {21.5, 1.1, 45.5, 3.7}, Roll.sized(8), webAddress),
        ReportLabelItem(QStringLiteral("LblComprovante"), {25.7, 1.1, 45.6, 4.2}, Roll.sized(9),
                        QStringLiteral("Comprovante de Caixa")),
        ReportSystemVariableItem(QStringLiteral("SysDataHora"), {30.4, 1.1, 45.6, 4.2}, Roll.sized(9),
                                 ReportSystemVariable::PrintDateTime),
        // Long names wrap; what stands below moves down with them.
        wrapping(ReportDataTextItem(QStringLiteral("DBEveNome"), {35.1, 1.1, 45.5, 4.5}, Roll.sized(9),
                                    QStringLiteral("EVE_NOME"))),
        wrapping(ReportDataTextItem(QStringLiteral("DBOrgNome"), {40.0, 1.1, 45.5, 4.5}, Roll.sized(9),
                                    QStringLiteral("ORG_NOME"))),
    };

    // The description may take more than one line; the amount follows it in
    // the summary, so a long description pushes the amount down instead of
    // printing over it.
    ReportBand& detail = l.detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 26.2;
    // Computed item: it reads CAX_TIPO and maps it through the TipoMovimento rule instead of
    // printing the number.
    ReportComponent tipo = ReportTextItem(ReportComponentType::Computed, QStringLiteral("VarTipo"),
                                          {10.1, 1.1, 45.5, 4.5}, Roll.sized(11));
    tipo.field = QStringLiteral("CAX_TIPO");
    tipo.rule = QStringLiteral("TipoMovimento");
    detail.components = {
        ReportLabelItem(QStringLiteral("LblVia"), {0.3, 1.1, 45.6, 4.2}, Roll.sized(10), CaixaPrimeiraVia),
        ReportLabelItem(QStringLiteral("LblMovimentacao"), {5.0, 1.1, 45.5, 4.2}, Roll.sized(10),
                        QStringLiteral("Movimentação:")),
        tipo,
        ReportLabelItem(QStringLiteral("LblHistorico"), {15.9, 1.1, 45.5, 4.2}, Roll.sized(10),
                        QStringLiteral("Histórico:")),
        wrapping(ReportDataTextItem(QStringLiteral("DBHistorico"), {20.6, 1.1, 45.5, 4.5}, Roll.sized(9),
                                    QStringLiteral("CAX_HISTORICO"))),
    };

    ReportBand& summary = l.summary;
    summary.name = QStringLiteral("SummaryBand1");
    // Room is left below the amount for a signature: a line at 19.0, with its caption centred
    // under it at 20.9.
    summary.height = 25.9;
    summary.components = {
        ReportLabelItem(QStringLiteral("LblValor"), {0.0, 0.9, 45.6, 4.2}, Roll.sized(10), QStringLiteral("R$ Valor:")),
        ReportDataTextItem(QStringLiteral("DBValor"), {4.8, 0.9, 45.6, 4.0}, Roll.sized(12),
                           QStringLiteral("CAX_VALOR"), Amount),
        ReportLineItem(QStringLiteral("LineAssinatura"), {19.0, 0.0, 47.6, 1.3}),
        ReportLabelItem(QStringLiteral("LblAssinatura"), {20.9, 12.7, 21.2, 4.2}, Roll.sized(10).aligned(ReportAlign::Center),
                        QStringLiteral("Assinatura")),
    };
    return l;
}

// Closing report for the receipt roll. The title carries the opening and closing moments, point of
// sale, event and column captions; the detail prints one grouped line per sign and description;
// the summary carries the totals and the user.
ReportLayout BuildCaixaRBFechamentoNaoFiscal(const QString& webAddress)
{
    ReportLayout l;
    l.name = QStringLiteral("RBFechamentoNaoFiscal");
    l.page = ReceiptRollPage(QStringLiteral("TavoPDV-Fechameto"), 180);

    const ReportTextStyle t9 = Roll.sized(9);
    // Rich-text label with one bold, left-aligned, size-9 paragraph and no text yet;
    // AplicarRotulosFechamento later writes the point of sale into it by the name LblPontoVenda.
    ReportComponent pontoVenda =
        ReportTextItem(ReportComponentType::RichText, QStringLiteral("LblPontoVenda"), {45.2, 0.5, 49.3, 7.5}, t9);
    pontoVenda.paragraphs = {ReportParagraph{QString(), 9, true, ReportAlign::Left}};
    pontoVenda.grows = true;  // a long description takes more lines, pushing the event down

    ReportBand& title = l.title;
    title.name = QStringLiteral("TitleBand1");
    title.height = 70.4;
    // The date labels left empty here are filled by name in AplicarRotulosFechamento. The column
    // captions use the same left and width as the detail items, so headings line up with their
    // values.
    title.components = {
        ReportPictureItem(QStringLiteral("ImgLogo"), {0, 0.5, 45.2, 20.0}, DefaultHeaderLogo()),
        ReportLabelItem(QStringLiteral("LblWebSite"), {20.6, 0.5, 49.3, 3.7}, Roll.sized(8), webAddress),
        ReportLabelItem(QStringLiteral("LblAbertura"), {25.7, 0.5, 49.3, 4.2}, t9, QStringLiteral("Abertura do Caixa")),
        ReportLabelItem(QStringLiteral("LblDataHoraAbertura"), {30.7, 0.5, 49.3, 4.2}, t9, QString()),
        ReportLabelItem(QStringLiteral("LblFechamento"), {35.5, 0.5, 49.3, 4.2}, t9, QStringLiteral("Fechamento do Caixa")),
        ReportLabelItem(QStringLiteral("LblDataHoraFechamento"), {40.5, 0.5, 49.3, 4.2}, t9, QString()),
        pontoVenda,
        wrapping(centredVertically(
            ReportDataTextItem(QStringLiteral("DBEveNome"), {53.2, 0.5, 49.3, 4.5}, t9, QStringLiteral("EVE_NOME")))),
        wrapping(centredVertically(
            ReportDataTextItem(QStringLiteral("DBEveLocal"), {58.5, 0.5, 49.3, 4.5}, t9, QStringLiteral("EVE_LOCAL")))),
        ReportLabelItem(QStringLiteral("LblColHistorico"), {64.0, 0.0, 21.2, 4.2}, t9, QStringLiteral("Histórico")),
        ReportLabelItem(QStringLiteral("LblColTipo"), {64.0, 21.8, 3.7, 4.2}, t9, QStringLiteral("+-")),
        ReportLabelItem(QStringLiteral("LblColQtde"), {64.0, 26.1, 6.5, 4.2}, t9, QStringLiteral("Qtd")),
        // The amount column reaches the roll's edge: a seven-digit amount fits.
        ReportLabelItem(QStringLiteral("LblColValor"), {64.0, 32.8, 23.7, 4.2}, t9.aligned(ReportAlign::Right),
                        QStringLiteral("Valor")),
        ReportLineItem(QStringLiteral("LineCabecalho"), {68.6, 0.0, 49.9, 1.1}),
    };

    // A description longer than its column wraps below itself instead of
    // running into the sign, count and amount of its line.
    ReportBand& detail = l.detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 4.2;
    // Detail columns: description from 0 to 21.2, sign at 21.8, count at 26.1, and amount from
    // 32.8 to 56.5, each under its title caption.
    const ReportTextStyle d8 = Roll.sized(8);
    detail.components = {
        wrapping(ReportDataTextItem(QStringLiteral("DBHistorico"), {0.0, 0.0, 21.2, 3.9}, d8, QStringLiteral("HISTORICO"))),
        ReportDataTextItem(QStringLiteral("DBTipo"), {0.0, 21.8, 3.7, 3.9}, d8.aligned(ReportAlign::Center),
                           QStringLiteral("TIPO")),
        ReportDataTextItem(QStringLiteral("DBQtde"), {0.0, 26.1, 6.5, 3.9}, d8, QStringLiteral("QTDE")),
        ReportDataTextItem(QStringLiteral("DBValor"), {0.0, 32.8, 23.7, 3.9}, t9.aligned(ReportAlign::Right),
                           QStringLiteral("VALOR"), Amount),
    };

    ReportBand& summary = l.summary;
    summary.name = QStringLiteral("SummaryBand1");
    summary.height = 22.0;
    // A rule across the top, then the three totals. Captions are right-aligned and end at 22.9,
    // and values begin at 23.1, so each caption sits just left of its amount; the lines are 4.5
    // apart (1.2, 5.7, 10.2).
    summary.components = {ReportLineItem(QStringLiteral("LineTotais"), {0.0, 0.0, 49.9, 1.1})};
    addTotals(summary,
              {{"R$ Créditos:", "LblCreditosTitulo", "LblCreditos", 1.2},
               {"R$ Débitos:", "LblDebitosTitulo", "LblDebitos", 5.7},
               {"R$ Saldo:", "LblSaldoTitulo", "LblSaldo", 10.2}},
              {0.0, 22.9, t9.aligned(ReportAlign::Right)}, {23.1, 25.7, t9});
    // The user line goes under Saldo: that label ends at 10.2 + 4.2 = 14.4, and LblUsuario starts
    // at 15.6.
    summary.components.push_back(wrapping(ReportLabelItem(QStringLiteral("LblUsuario"), {15.6, 0.5, 49.3, 4.2},
                                                          t9.aligned(ReportAlign::Center), QString())));
    return l;
}

// Closing report for A4 paper. It has the same fillable labels under other names (suffix 2 or JT,
// or DtHr), so AplicarRotulosFechamento can fill either layout. The header and footer are page
// bands carrying page numbers.
ReportLayout BuildCaixaRBFechamentoJatoTinta(const QString& webAddress)
{
    ReportLayout l;
    l.name = QStringLiteral("RBFechamentoJatoTinta");
    l.page.documentName = QStringLiteral("Report");
    l.page.paper = ReportPaper::A4;
    l.page.width = 210;
    l.page.height = 297;
    // With 6.35 on each side, the printable width is 210 − 12.7 = 197.3, so the 197.1-wide shaded
    // boxes just fit.
    l.page.margins = {6.35, 6.35, 6.35, 6.35};

    const ReportTextStyle b10 = a4(10, true);
    const ReportTextStyle n10 = a4(10, false);
    const ReportTextStyle b8 = a4(8, true);

    ReportBand& header = l.pageHeader;
    header.name = QStringLiteral("HeaderBand1");
    header.height = 43.1;
    header.grows = true;  // long names take a second line and push the captions down
    // The web address and the opening and closing labels take the centre strip from 46.3 to 151.3,
    // between the logo (0 to 45.0) and the date and page number at 153.7.
    header.components = {
        ReportPictureItem(QStringLiteral("ImgLogo"), {0, 0, 45.0, 20.1}, DefaultHeaderLogo()),
        ReportLabelItem(QStringLiteral("LblWebSite"), {1.1, 46.3, 105.0, 3.7},
                        Roll.sized(8).aligned(ReportAlign::Center), webAddress),
        ReportSystemVariableItem(QStringLiteral("SysDataHora"), {1.1, 153.7, 42.0, 4.2},
                                 b10.aligned(ReportAlign::Right), ReportSystemVariable::PrintDateTime),
        ReportSystemVariableItem(QStringLiteral("SysPagina"), {6.1, 153.7, 42.0, 4.2}, b10.aligned(ReportAlign::Right),
                                 ReportSystemVariable::PageNumber, QStringLiteral("Página: ")),
        ReportLabelItem(QStringLiteral("LblAbertura"), {6.1, 46.3, 105.0, 4.2}, b10.aligned(ReportAlign::Center),
                        QStringLiteral("Abertura do Caixa")),
        ReportLabelItem(QStringLiteral("LblDtHrAbertura"), {10.8, 46.3, 105.0, 4.2}, n10.aligned(ReportAlign::Center),
                        QString()),
        ReportLabelItem(QStringLiteral("LblFechamento"), {15.6, 46.3, 105.0, 4.2}, b10.aligned(ReportAlign::Center),
                        QStringLiteral("Fechamento do Caixa")),
        ReportLabelItem(QStringLiteral("LblDtHrFechamento"), {20.4, 46.3, 105.0, 4.2},
                        n10.aligned(ReportAlign::Center), QString()),
        wrapping(ReportLabelItem(QStringLiteral("LblPontoVenda2"), {26.2, 0.8, 112.7, 4.2}, b10, QString())),
        wrapping(ReportLabelItem(QStringLiteral("LblUsuarioJT"), {26.2, 114.8, 80.4, 4.2}, n10, QString())),
        ReportShapeItem(QStringLiteral("ShpEvento"), {31.0, 0, 197.1, 6.9}, ButtonFace, false),
        ReportLabelItem(QStringLiteral("LblEvento"), {32.3, 0.8, 14.5, 4.2}, b10, QStringLiteral("Evento:")),
        wrapping(ReportDataTextItem(QStringLiteral("DBEveNome"), {32.3, 15.6, 97.9, 4.2}, n10, QStringLiteral("EVE_NOME"))),
        wrapping(ReportDataTextItem(QStringLiteral("DBEveLocal"), {32.3, 114.8, 80.7, 4.2}, n10, QStringLiteral("EVE_LOCAL"))),
        ReportShapeItem(QStringLiteral("ShpColunas"), {37.6, 0, 197.1, 5.6}, QColor(), true),
        ReportLabelItem(QStringLiteral("LblColHistorico"), {38.6, 1.1, 100.0, 3.7}, b8, QStringLiteral("Histórico")),
        ReportLabelItem(QStringLiteral("LblColTipo"), {38.6, 148.7, 7.4, 3.7}, b8, QStringLiteral("Tipo")),
        ReportLabelItem(QStringLiteral("LblColValor"), {38.6, 157.4, 38.1, 3.7}, b8.aligned(ReportAlign::Right),
                        QStringLiteral("R$ Valor")),
    };

    const ReportTextStyle n8 = a4(8, false);
    ReportBand& detail = l.detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.height = 3.4;
    // Columns follow the header captions: description from 1.1 to 147.2, type at 148.7, and amount
    // right-aligned, ending at 195.5.
    detail.components = {
        wrapping(ReportDataTextItem(QStringLiteral("DBHistorico"), {0.0, 1.1, 146.1, 3.4}, n8, QStringLiteral("HISTORICO"))),
        ReportDataTextItem(QStringLiteral("DBTipo"), {0.0, 148.7, 7.4, 3.4}, n8.aligned(ReportAlign::Center),
                           QStringLiteral("TIPO")),
        ReportDataTextItem(QStringLiteral("DBValor"), {0.0, 157.4, 38.1, 3.4}, n8.aligned(ReportAlign::Right),
                           QStringLiteral("VALOR"), Amount),
    };

    ReportBand& footer = l.pageFooter;
    footer.name = QStringLiteral("FooterBand1");
    footer.height = 4.5;
    // The footer keeps a fixed 4.5 height, so its rule and page count never push content.
    footer.grows = false;
    footer.components = {
        ReportLineItem(QStringLiteral("LineRodape"), {0.0, 0.0, 196.8, 0.3}),
        ReportLabelItem(QStringLiteral("LblRodape"), {0.5, 1.1, 120.0, 3.7}, b8,
                        QStringLiteral("Fechamento de Caixa do Ponto de Venda")),
        ReportSystemVariableItem(QStringLiteral("SysPaginas"), {0.6, 176.8, 18.8, 3.7}, b8.aligned(ReportAlign::Right),
                                 ReportSystemVariable::PageNOfM),
    };

    ReportBand& summary = l.summary;
    summary.name = QStringLiteral("SummaryBand1");
    summary.height = 16.4;
    // Shaded box filling the whole 16.4 summary; the totals sit on it at 1.1, 6.1 and 11.1, the
    // last ending at 15.3.
    summary.components = {ReportShapeItem(QStringLiteral("ShpResumo"), {0, 0, 197.1, 16.4}, ButtonFace, false)};
    // Captions are right-aligned and end at 138.1; values start at 140.0 and reach 195.3, near the
    // amount column's edge at 195.5.
    addTotals(summary,
              {{"Créditos:", "LblCreditosTitulo2", "LblCreditos2", 1.1},
               {"Débitos:", "LblDebitosTitulo2", "LblDebitos2", 6.1},
               {"Saldo:", "LblSaldoTitulo2", "LblSaldo2", 11.1}},
              {123.3, 14.8, b10.aligned(ReportAlign::Right)}, {140.0, 55.3, n10});
    return l;
}

// Folds movements into one group per sign and description: QTDE counts rows, VALOR sums CAX_VALOR,
// and ID keeps the CAX_ID of the last row met. Example: credits of 10 Venda (id 5) and 20 Venda
// (id 7) plus a debit of 5 Sangria (id 6) give +Venda 2 × 30 id 7 and -Sangria 1 × 5 id 6. Sorted
// by id, Sangria prints first, with creditos 30 and debitos 5.
TPDVCaixaFechamento AgruparFechamento(const std::vector<TTavoRow>& lancamentos)
{
    TPDVCaixaFechamento out;
    // Group of each (description, sign), as a position in out.grupos.
    QHash<QString, size_t> index;
    for (const TTavoRow& row : lancamentos) {
        const int tipo = row.AsInteger(QStringLiteral("CAX_TIPO"));
        const Currency valor = row.AsCurrency(QStringLiteral("CAX_VALOR"));
        const QString historico = row.AsString(QStringLiteral("CAX_HISTORICO"));
        // Only a tipo of 1 gets '+'; every other value, including -1, gets '-'.
        const QString sinal = tipo == 1 ? QStringLiteral("+") : QStringLiteral("-");
        // The key joins sign and description, so a credit and a debit with the same description
        // stay in separate groups.
        const QString key = sinal + QChar(u'\x1f') + historico;
        auto found = index.find(key);
        if (found == index.end()) {
            // A new key is indexed by the position its group is about to take, which the push_back
            // then fills.
            found = index.insert(key, out.grupos.size());
            out.grupos.push_back({});
        }
        TPDVCaixaFechamentoGrupo& grupo = out.grupos[found.value()];
        grupo.QTDE += 1;
        grupo.VALOR += valor;
        grupo.TIPO = sinal;
        // ID is overwritten on every row, so it ends as the id of the group's last row in input
        // order, not necessarily its largest.
        grupo.ID = row.AsInt64(QStringLiteral("CAX_ID"));
        grupo.HISTORICO = historico;
        // A tipo other than 1 or -1 is still grouped and marked '-', but it is added to neither
        // total.
        if (tipo == 1)
            out.creditos += valor;
        else if (tipo == -1)
            out.debitos += valor;
    }
    // Groups print in order of their last id, not in the order they were first met.
    std::sort(out.grupos.begin(), out.grupos.end(),
              [](const TPDVCaixaFechamentoGrupo& a, const TPDVCaixaFechamentoGrupo& b) { return a.ID < b.ID; });
    return out;
}

// An invalid moment gives empty text. A moment at exactly 00:00 prints the date only, and any
// other prints the date and time to the second, both in Brazilian day/month/year order.
QString CaixaMomentoText(const QDateTime& moment)
{
    if (!moment.isValid())
        return {};
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    if (moment.time() == QTime(0, 0))
        return brazil.toString(moment.date(), QStringLiteral("dd/MM/yyyy"));
    return brazil.toString(moment, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

void AplicarRotulosFechamento(ReportLayout& layout, const TPDVCaixaFechamento& fechamento,
                              const TPDVCaixaFechamentoRotulos& rotulos)
{
    // Each total is prefixed with its sign ('+ ', '- ' or '= ') before the locale-formatted
    // amount; the balance comes from fechamento.saldo().
    const QString creditos = QStringLiteral("+ ") + fechamento.creditos.toLocaleText();
    const QString debitos = QStringLiteral("- ") + fechamento.debitos.toLocaleText();
    const QString saldo = QStringLiteral("= ") + fechamento.saldo().toLocaleText();
    // Each value has one label name in the roll layout and another in the A4 layout; both are
    // written, so a single call serves whichever layout was built.
    const struct {
        const char* thermal;
        const char* a4;
        QString text;
    } labels[] = {
        {"LblDataHoraAbertura", "LblDtHrAbertura", rotulos.abertura},
        {"LblDataHoraFechamento", "LblDtHrFechamento", rotulos.fechamento},
        {"LblUsuario", "LblUsuarioJT", rotulos.usuario},
        {"LblCreditos", "LblCreditos2", creditos},
        {"LblDebitos", "LblDebitos2", debitos},
        {"LblSaldo", "LblSaldo2", saldo},
    };
    for (const auto& label : labels) {
        layout.setText(QString::fromLatin1(label.thermal), label.text);
        layout.setText(QString::fromLatin1(label.a4), label.text);
    }
    // The point of sale is written in two forms: povId 3 with description Loja gives 3-Loja on the
    // roll and Ponto de Venda: 3 - Loja on A4.
    layout.setText(QStringLiteral("LblPontoVenda"),
                   QStringLiteral("%1-%2").arg(rotulos.povId).arg(rotulos.povDescricao));
    layout.setText(QStringLiteral("LblPontoVenda2"),
                   QStringLiteral("Ponto de Venda: %1 - %2").arg(rotulos.povId).arg(rotulos.povDescricao));
}

// Column order of the receipt data; the values in BuildComprovanteCaixaData must follow it
// position by position.
QStringList ComprovanteCaixaFields()
{
    return {QStringLiteral("CAX_EVE_ID"), QStringLiteral("CAX_TIPO"),  QStringLiteral("CAX_VALOR"),
            QStringLiteral("CAX_HISTORICO"), QStringLiteral("EVE_NOME"), QStringLiteral("EVE_LOCAL"),
            QStringLiteral("ORG_NOME")};
}

// Column order of the closing data. BuildFechamentoCaixaData fills rows in this order, and the
// detail bands read HISTORICO, TIPO, QTDE and VALOR by these names.
QStringList FechamentoCaixaFields()
{
    return {QStringLiteral("ID"),       QStringLiteral("TIPO"),     QStringLiteral("HISTORICO"),
            QStringLiteral("VALOR"),    QStringLiteral("QTDE"),     QStringLiteral("EVE_NOME"),
            QStringLiteral("EVE_LOCAL"), QStringLiteral("ORG_NOME")};
}

ReportData BuildComprovanteCaixaData(qint64 eveId, int tipo, Currency valor, const QString& historico,
                                     const TTavoRow& evento)
{
    ReportData data(ComprovanteCaixaFields());
    // A single row. The amount is rounded to cents and passed as plain text, for DBValor to print
    // with the Amount mask.
    data.addRow(QVariantList{eveId, tipo, valor.roundedToCents().toPlainText(), historico,
                             evento.AsString(QStringLiteral("EVE_NOME")), evento.AsString(QStringLiteral("EVE_LOCAL")),
                             evento.AsString(QStringLiteral("ORG_NOME"))});
    return data;
}

ReportData BuildFechamentoCaixaData(const TPDVCaixaFechamento& fechamento, const TTavoRow& evento)
{
    ReportData data(FechamentoCaixaFields());
    const QString nome = evento.AsString(QStringLiteral("EVE_NOME"));
    const QString local = evento.AsString(QStringLiteral("EVE_LOCAL"));
    const QString organizador = evento.AsString(QStringLiteral("ORG_NOME"));
    // One row per group, in the groups' sorted order; no groups means no rows. The event's name,
    // place and organizer repeat on every row, so the title's EVE_NOME and EVE_LOCAL fields can
    // read them.
    for (const TPDVCaixaFechamentoGrupo& g : fechamento.grupos)
        data.addRow(QVariantList{g.ID, g.TIPO, g.HISTORICO, g.VALOR.roundedToCents().toPlainText(), g.QTDE, nome,
                                 local, organizador});
    return data;
}

} // namespace tavo
