// Every printed document, filled with the longest values it meets in real
// use, read back from the engine's own layout result: no text of one field
// over another's, none outside its page or band, none cut at its box, and no
// page left mostly blank before the content that follows it.

#include "cash/Tavo.PDV.Caixa.Layouts.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "reports/Tavo.PDV.Relatorio.Layouts.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"

#include "PdfProbe.h"

#include <QDate>
#include <QTime>
#include <functional>
#include <gtest/gtest.h>

using namespace tavo;

namespace {

using test::PrintedAt;
// The receipt-roll margins set on every document here: the tickets, vouchers, receipts and thermal
// closing assign them directly, and report() hands them to RenderRelatorio for the A4 and thermal
// reports alike. They are the same four values as the narrow ticket in the render tests, where
// content starts 5 mm in from the left and 1 mm down from the top.
const ReportMargins Roll{1, 1, 5, 6};

// The longest values a day at the box office brings.
const QString Evento = QStringLiteral("Festival de Verão da Música Popular Brasileira - Edição 2026");
const QString Local = QStringLiteral("Centro de Convenções e Exposições do Parque Ipê Amarelo Sul");
const QString PontoVenda = QStringLiteral("Bilheteria Principal do Portão Norte - Setor de Atendimento");
const QString Organizador = QStringLiteral("Casa de Shows Ipê Amarelo Entretenimento e Produções Ltda.");
const QString Cabecalho = QStringLiteral("Casa de Shows Ipê Amarelo - Produções Culturais");
const QString Ingresso = QStringLiteral("Pista Premium Open Bar - Segundo Lote");
const QString Camarote = QStringLiteral("Camarote Superior Lateral Esquerdo com Vista para o Palco 12");
const QString Comprador = QStringLiteral("João Carlos de Albuquerque Cavalcanti Pereira da Silva Neto");
const QString Promoter = QStringLiteral("Maria Aparecida dos Santos Nascimento de Oliveira Albuquerque");
const QString Usuario = QStringLiteral("Fernanda Cristina Rodrigues de Almeida");
const QString Valor = QStringLiteral("1234567.89");  // seven digits before the cents
const QString Informacoes = QStringLiteral(
    "Proibida a entrada de menores de 18 anos. Apresente um documento com foto na entrada. Não é permitido entrar "
    "com bebidas, alimentos, objetos cortantes ou guarda-chuvas. Estacionamento no local, pago à parte.");

// ------------------------------------------------------------ the checks

QString where(const RenderedItem& item)
{
    // Names a text in the fault messages by its printed words, the component that produced it and
    // the band it belongs to, so a failing run points straight at the field in the layout.
    return QStringLiteral("\"%1\" (%2, faixa %3)").arg(item.text, item.component, item.band);
}

// Faults of a rendered document, one text each; empty when it prints clean.
QStringList layoutFaults(const RenderedReport& report)
{
    constexpr double Tolerance = 0.05;  // mm: rounding of the font metrics
    constexpr double Overlap = 0.2;     // mm both ways: two texts printed on each other
    QStringList faults;
    // The whole sheet in millimetres, with its origin at the top-left corner, so ink left of zero
    // or right of paperWidth counts as off the paper, whatever the margins are.
    const QRectF paper(0, 0, report.page.paperWidth(), report.page.paperHeight());
    for (int p = 0; p < report.pageCount(); ++p) {
        const RenderedPage& page = report.pages[static_cast<size_t>(p)];
        const QString at = QStringLiteral("página %1: ").arg(p + 1);
        // The engine records, by name, each text it had to cut at the edge of its box; each name
        // becomes one fault for that page.
        for (const QString& name : page.cutTexts)
            faults << at + QStringLiteral("o texto de %1 foi cortado").arg(name);
        // Only texts with visible characters take part in the bounds and overlap checks. Pictures,
        // lines and code modules are never compared, and whitespace-only texts cannot collide with
        // anything.
        std::vector<const RenderedItem*> texts;
        for (const RenderedItem& item : page.items)
            if (item.kind == RenderedItem::Kind::Text && !item.text.trimmed().isEmpty())
                texts.push_back(&item);
        for (const RenderedItem* t : texts) {
            // The checks use the painted extent of the glyphs rather than the component's box, so
            // a box drawn wider than its text is not flagged; only ink that really leaves the
            // paper or band is.
            const QRectF ink = t->inkRect();
            const QString extent = QStringLiteral(" (%1..%2 x %3..%4 mm)")
                                       .arg(ink.left(), 0, 'f', 2)
                                       .arg(ink.right(), 0, 'f', 2)
                                       .arg(ink.top(), 0, 'f', 2)
                                       .arg(ink.bottom(), 0, 'f', 2);
            // The paper is checked first and the band only in the else branch, so a text gives at
            // most one bounds fault. Both rectangles grow by Tolerance on every side: on a 62 mm
            // sheet, ink ending at 62.04 passes and ink ending at 62.06 fails.
            if (!paper.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(ink))
                faults << at + where(*t) + QStringLiteral(" sai do papel") + extent;
            else if (!t->bandRect.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(ink))
                faults << at + where(*t) + QStringLiteral(" sai da sua faixa") + extent;
        }
        // Each unordered pair is compared once, because b starts after a. The cost is quadratic in
        // the number of texts on the page, which stays small for these documents.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = a + 1; b < texts.size(); ++b) {
                // Lines of one text placed once follow each other by construction.
                if (texts[a]->component == texts[b]->component && texts[a]->bandRect == texts[b]->bandRect)
                    continue;
                // The overlap is the intersection of the two ink rectangles; a pair with no common
                // area gives an empty rectangle whose width and height fail the test below.
                const QRectF both = texts[a]->inkRect().intersected(texts[b]->inkRect());
                // Both sides must exceed Overlap, so texts that only touch, or that cross by a
                // sliver because of line spacing, pass. An intersection of 0.3 by 0.1 mm is not a
                // fault, and one of 0.3 by 0.3 mm is.
                if (both.width() > Overlap && both.height() > Overlap)
                    faults << at + where(*texts[a]) + QStringLiteral(" sobre ") + where(*texts[b]);
            }
        // The half-empty-page rule applies only to pages the engine closed for lack of room, and
        // never to the last page, which may legitimately end short. used and room are both
        // measured from the top margin. With a top margin of 1, bodyLimit 179 and bodyBottom 60,
        // used is 59 and room is 178; 59 is under 89, so the page is reported as "59.0 de 178.0 mm
        // usados".
        if (page.endedForSpace && p + 1 < report.pageCount()) {
            const double used = page.bodyBottom - report.page.margins.top;
            const double room = page.bodyLimit - report.page.margins.top;
            if (used < room / 2)
                faults << at + QStringLiteral("%1 de %2 mm usados antes de passar à página seguinte")
                                   .arg(used, 0, 'f', 1)
                                   .arg(room, 0, 'f', 1);
        }
    }
    // An empty list means the document passed every check on every page.
    return faults;
}

// ------------------------------------------------------------ the documents

QVariantMap ticketRow()
{
    // A complete sale row for the ticket data builder, with every text at its longest. The event
    // starts and ends on different days and the times are strings, as the builder receives them.
    // ORG_CABECALHO is overwritten by ticket() and extended by boxTicket().
    return {{QStringLiteral("POV_ID"), qlonglong(12)},
            {QStringLiteral("POV_DESCRICAO"), PontoVenda},
            {QStringLiteral("EVE_ID"), qlonglong(1234)},
            {QStringLiteral("EVE_NOME"), Evento},
            {QStringLiteral("EVE_DT_INICIO"), QStringLiteral("2026-12-31")},
            {QStringLiteral("EVE_HR_INICIO"), QStringLiteral("22:00:00")},
            {QStringLiteral("EVE_DT_FIM"), QStringLiteral("2027-01-01")},
            {QStringLiteral("EVE_HR_FIM"), QStringLiteral("06:00:00")},
            {QStringLiteral("EVE_LOCAL"), Local},
            {QStringLiteral("EVE_ENDERECO"), QStringLiteral("Avenida Presidente Juscelino Kubitschek de Oliveira")},
            {QStringLiteral("EVE_ENDNRO"), QStringLiteral("12345")},
            {QStringLiteral("EVE_CIDADE"), QStringLiteral("São José dos Pinhais")},
            {QStringLiteral("EVE_UF"), QStringLiteral("PR")},
            {QStringLiteral("EVE_DESCRICAO"), Informacoes},
            {QStringLiteral("ING_ID"), qlonglong(5678)},
            {QStringLiteral("ING_DESCRICAO"), Ingresso},
            {QStringLiteral("ING_DESCRICAO_IMPRESSAO"), Ingresso},
            {QStringLiteral("ING_TIPO"), QStringLiteral("Inteira")},
            {QStringLiteral("VEN_ID"), qlonglong(9876543)},
            {QStringLiteral("VEN_EAN"), QStringLiteral("1267812349876543202605201430")},
            {QStringLiteral("VEN_DTHR"), QStringLiteral("2026-05-20 14:29:59.000")},
            {QStringLiteral("VEN_VALOR"), Valor},
            {QStringLiteral("VEN_TIPO"), QStringLiteral("Normal")},
            {QStringLiteral("ORG_NOME"), Organizador},
            {QStringLiteral("ORG_CABECALHO"), Cabecalho},
            {QStringLiteral("IVI_NUMERO"), qlonglong(1)}};
}

// The layout is taken by value, so each call adjusts its own copy of the builder's result. The
// header goes into both the data row and AjustarCabecalho so that both see the same text; the
// IngressoComFiguraPadrao entry passes an empty one. The margins are set after the adjustments, so
// Roll is what gets printed.
RenderedReport ticket(ReportLayout layout, const QString& cabecalho)
{
    QVariantMap row = ticketRow();
    row.insert(QStringLiteral("ORG_CABECALHO"), cabecalho);
    AjustarCabecalho(layout, {}, cabecalho);
    AjustarCortesia(layout, true, Currency());
    layout.page.margins = Roll;
    // A fixed print moment makes every printed timestamp the same on each run, so layout faults do
    // not depend on the clock.
    return ReportRenderer::render(layout, BuildImpressaoData(row), PrintedAt);
}

// The ticket row plus the box fields, with the box description used both as the box and as the
// sale description, both at their longest.
RenderedReport boxTicket()
{
    QVariantMap row = ticketRow();
    row.insert(QStringLiteral("CAM_ID"), qlonglong(4321));
    row.insert(QStringLiteral("CAM_NUMERO"), QStringLiteral("12A"));
    row.insert(QStringLiteral("CAM_DESCRICAO"), Camarote);
    row.insert(QStringLiteral("CAM_VENDA_NOME"), Comprador);
    row.insert(QStringLiteral("CAM_VENDA_DATAHORA"), QStringLiteral("2026-05-20 14:29:59.000"));
    row.insert(QStringLiteral("VENDA_DESCRICAO"), Camarote);
    row.insert(QStringLiteral("VENDA_VALOR"), Valor);
    ReportLayout layout = BuildRBCamaroteImpressao();
    AjustarCabecalho(layout, {}, Cabecalho, QStringLiteral("RtCamaroteLogo"), QStringLiteral("ImgCamaroteLogo"));
    layout.page.margins = Roll;
    // 12 and PontoVenda repeat the POV_ID and POV_DESCRICAO of the row, so the point of sale
    // printed on the voucher matches the data.
    return ReportRenderer::render(layout, BuildImpressaoCamaroteData(row, 12, PontoVenda, false), PrintedAt);
}

// Four receipt lines, one per ticket kind, each with 99 units at the seven-digit value and the
// full promoter contact. The same data serves both layouts; only the chosen builder decides what
// is shown.
RenderedReport receipt(bool withPromoter)
{
    ReportData lines(ComprovanteFields());
    const QString kinds[] = {Ingresso, QStringLiteral("Área VIP Open Bar com Estacionamento Incluso"),
                             QStringLiteral("Meia-Entrada Estudante - Lote Promocional"), QStringLiteral("Cortesia")};
    qlonglong id = 0;
    // ING_ID is incremented before each row, so the lines carry ids 1 to 4.
    for (const QString& kind : kinds)
        lines.addRow(QVariantMap{{QStringLiteral("EVE_NOME"), Evento},
                                 {QStringLiteral("ING_ID"), ++id},
                                 {QStringLiteral("ING_DESCRICAO"), kind},
                                 {QStringLiteral("ING_QTDE"), 99},
                                 {QStringLiteral("ING_VALOR"), Valor},
                                 {QStringLiteral("VEN_PROMOTER_CPF"), QStringLiteral("123.456.789-09")},
                                 {QStringLiteral("VEN_PROMOTER_NOME"), Promoter},
                                 {QStringLiteral("VEN_PROMOTER_FONE"), QStringLiteral("(41) 99999-8888")},
                                 {QStringLiteral("VEN_PROMOTER_EMAIL"),
                                  QStringLiteral("maria.aparecida.nascimento@produtoraipeamarelo.com.br")}});
    return RenderComprovante(withPromoter ? BuildRBComprovantePromoter() : BuildRBComprovante(), lines, Roll, PrintedAt);
}

// Three boxes with the longest description and value, enough to repeat the detail band on one
// receipt.
RenderedReport boxReceipt()
{
    ReportData lines(ComprovanteCamaroteFields());
    for (qlonglong id : {1, 2, 3})
        lines.addRow(QVariantMap{{QStringLiteral("EVE_NOME"), Evento},
                                 {QStringLiteral("CAM_ID"), id},
                                 {QStringLiteral("CAM_NUMERO"), QStringLiteral("12A")},
                                 {QStringLiteral("CAM_DESCRICAO"), Camarote},
                                 {QStringLiteral("CAM_VALOR"), Valor}});
    return RenderComprovante(BuildRBComprovanteCamarote(), lines, Roll, PrintedAt);
}

// The event fields the cash documents print: id, name, place and organiser.
TTavoRow cashEvent()
{
    return TTavoRow(QVariantMap{{QStringLiteral("EVE_ID"), qlonglong(1234)},
                                {QStringLiteral("EVE_NOME"), Evento},
                                {QStringLiteral("EVE_LOCAL"), Local},
                                {QStringLiteral("ORG_NOME"), Organizador}});
}

// The cash receipt is printed as its second copy by setting LblVia before rendering. The amount of
// 123456789 cents is the same 1234567.89 as Valor, written as currency.
RenderedReport cashReceipt()
{
    ReportLayout layout = BuildCaixaRBComprovante(DefaultWebAddress);
    layout.page.margins = Roll;
    layout.setText(QStringLiteral("LblVia"), CaixaSegundaVia);
    return ReportRenderer::render(
        layout,
        BuildComprovanteCaixaData(1234, -1, Currency::fromCents(123456789),
                                  QStringLiteral("SANGRIA PARA O COFRE DA ADMINISTRAÇÃO DO EVENTO"), cashEvent()),
        PrintedAt);
}

// Four closing groups, each with 123456789 cents and 999 units. Groups typed "+" add to creditos
// and all others to debitos, giving 370370367 cents of credits and 123456789 of debits.
TPDVCaixaFechamento closing()
{
    TPDVCaixaFechamento f;
    const struct {
        const char* tipo;
        const char* historico;
    } groups[] = {{"+", "ABERTURA CAIXA: Fernanda Cristina Rodrigues de Almeida"},
                  {"+", "PISTA PREMIUM OPEN BAR - SEGUNDO LOTE (INTEIRA)"},
                  {"+", "ÁREA VIP OPEN BAR COM ESTACIONAMENTO INCLUSO (MEIA)"},
                  {"-", "SANGRIA PARA O COFRE DA ADMINISTRAÇÃO DO EVENTO"}};
    qint64 id = 0;
    for (const auto& g : groups) {
        TPDVCaixaFechamentoGrupo grupo{++id, QString::fromUtf8(g.tipo), QString::fromUtf8(g.historico),
                                       Currency::fromCents(123456789), 999};
        (grupo.TIPO == QStringLiteral("+") ? f.creditos : f.debitos) += grupo.VALOR;
        f.grupos.push_back(grupo);
    }
    return f;
}

// A4 selects the inkjet layout and keeps its own margins; the thermal layout is given Roll. The
// labels are applied to the layout before rendering, because they change the layout, not the data.
RenderedReport cashClosing(bool a4)
{
    const TPDVCaixaFechamento f = closing();
    TPDVCaixaFechamentoRotulos rotulos{QStringLiteral("20/05/2026 08:00:00"), QStringLiteral("20/05/2026 23:59:59"),
                                       QStringLiteral("Usuário: ") + Usuario, 12, PontoVenda};
    ReportLayout layout = a4 ? BuildCaixaRBFechamentoJatoTinta(DefaultWebAddress)
                             : BuildCaixaRBFechamentoNaoFiscal(DefaultWebAddress);
    if (!a4)
        layout.page.margins = Roll;
    AplicarRotulosFechamento(layout, f, rotulos);
    return ReportRenderer::render(layout, BuildFechamentoCaixaData(f, cashEvent()), PrintedAt);
}

// Two events, two promoters (one sale without promoter), several lines each.
ReportData salesTable(bool withPromoters)
{
    // Without promoters only the empty-promoter pass runs: 2 events × 3 sale types gives 6 rows.
    // With promoters the pass repeats for Promoter, giving 12. ING_ID keeps counting across both
    // passes, and a row without a promoter also leaves its CPF and phone empty.
    ReportData data(RelVendasFields());
    const QString promoters[] = {QString(), Promoter};
    const QString events[] = {Evento, QStringLiteral("Noite do Samba de Raiz com Convidados Especiais da Velha Guarda")};
    qlonglong ing = 0;
    for (const QString& promoter : promoters) {
        if (!withPromoters && !promoter.isEmpty())
            continue;
        for (const QString& event : events)
            for (const char* tipo : {"Normal", "Meia", "Cortesia"})
                data.addRow(QVariantMap{{QStringLiteral("EVE_ID"), qlonglong(1)},
                                        {QStringLiteral("EVE_NOME"), event},
                                        {QStringLiteral("EVE_LOCAL"), Local},
                                        {QStringLiteral("POV_ID"), qlonglong(12)},
                                        {QStringLiteral("POV_DESCRICAO"), PontoVenda},
                                        {QStringLiteral("ORG_NOME"), Organizador},
                                        {QStringLiteral("ING_ID"), ++ing},
                                        {QStringLiteral("ING_DESCRICAO"), Ingresso},
                                        {QStringLiteral("ING_TIPO"), QStringLiteral("Inteira Antecipada")},
                                        {QStringLiteral("VEN_TIPO"), QString::fromLatin1(tipo)},
                                        {QStringLiteral("VEN_QDTE"), 999},
                                        {QStringLiteral("VEN_VALOR"), QStringLiteral("12345.67")},
                                        {QStringLiteral("VEN_TOTAL"), Valor},
                                        {QStringLiteral("VEN_PROMOTER_CPF"),
                                         promoter.isEmpty() ? QString() : QStringLiteral("123.456.789-09")},
                                        {QStringLiteral("VEN_PROMOTER_NOME"), promoter},
                                        {QStringLiteral("VEN_PROMOTER_FONE"),
                                         promoter.isEmpty() ? QString() : QStringLiteral("(41) 99999-8888")},
                                        {QStringLiteral("VEN_PROMOTER_EMAIL"), QString()}});
    }
    return data;
}

// Two cash controls, listed as 2 before 1, with three movements each, 6 rows in all. The third
// movement (i == 2) is the debit, with type -1 and a zero credit. The second is marked as grouped
// and has a null displayed time. Closing falls 15 hours after the 08:00 opening.
ReportData cashTable()
{
    ReportData data(RelCaixaFields());
    const QDateTime opened(QDate(2026, 5, 20), QTime(8, 0));
    const QString histories[] = {QStringLiteral("ABERTURA CAIXA: Fernanda Cristina Rodrigues de Almeida"),
                                 QStringLiteral("PISTA PREMIUM OPEN BAR - SEGUNDO LOTE (INTEIRA)"),
                                 QStringLiteral("SANGRIA PARA O COFRE DA ADMINISTRAÇÃO DO EVENTO")};
    for (qlonglong control : {2, 1})
        for (int i = 0; i < 3; ++i)
            data.addRow(QVariantMap{{QStringLiteral("CAC_ID"), control},
                                    {QStringLiteral("CAC_USUARIO"), Usuario},
                                    {QStringLiteral("CAC_DTHR_ABERTURA"), opened},
                                    {QStringLiteral("CAC_DTHR_FECHAMENTO"), opened.addSecs(15 * 3600)},
                                    {QStringLiteral("EVE_ID"), qlonglong(1)},
                                    {QStringLiteral("EVE_NOME"), Evento},
                                    {QStringLiteral("EVE_LOCAL"), Local},
                                    {QStringLiteral("POV_ID"), qlonglong(12)},
                                    {QStringLiteral("POV_DESCRICAO"), PontoVenda},
                                    {QStringLiteral("ORG_NOME"), Organizador},
                                    {QStringLiteral("CAX_DTHR"), opened.addSecs(60 * i)},
                                    {QStringLiteral("CAX_TIPO"), i == 2 ? -1 : 1},
                                    {QStringLiteral("CAX_VALOR"), Valor},
                                    {QStringLiteral("CAX_HISTORICO"), histories[i]},
                                    {QStringLiteral("CREDITO"), i == 2 ? QStringLiteral("0") : Valor},
                                    {QStringLiteral("DEBITO"), i == 2 ? Valor : QStringLiteral("0")},
                                    {QStringLiteral("SALDO"), Valor},
                                    {QStringLiteral("QTDE"), qlonglong(999)},
                                    {QStringLiteral("AGRUPADO"), i == 1},
                                    {QStringLiteral("CAX_DTHR_EXIBIDA"), i == 1 ? QVariant() : QVariant(opened)}});
    return data;
}

// Three sold boxes with every buyer field filled at its longest.
ReportData boxTable()
{
    ReportData data(RelCamarotesFields());
    for (qlonglong id : {1, 2, 3})
        data.addRow(QVariantMap{{QStringLiteral("EVE_ID"), qlonglong(1)},
                                {QStringLiteral("EVE_NOME"), Evento},
                                {QStringLiteral("EVE_LOCAL"), Local},
                                {QStringLiteral("POV_ID"), qlonglong(12)},
                                {QStringLiteral("POV_DESCRICAO"), PontoVenda},
                                {QStringLiteral("ORG_NOME"), Organizador},
                                {QStringLiteral("CAM_ID"), id},
                                {QStringLiteral("CAM_NUMERO"), QStringLiteral("12A")},
                                {QStringLiteral("CAM_DESCRICAO"), Camarote},
                                {QStringLiteral("CAM_VALOR"), Valor},
                                {QStringLiteral("CAM_VENDA_DATAHORA"), QDateTime(QDate(2026, 5, 20), QTime(23, 59, 59))},
                                {QStringLiteral("CAM_VENDA_NOME"), Comprador},
                                {QStringLiteral("CAM_VENDA_CPF"), QStringLiteral("123.456.789-09")},
                                {QStringLiteral("CAM_VENDA_EMAIL"), QStringLiteral("joao.carlos@example.com.br")},
                                {QStringLiteral("CAM_VENDA_TELEFONE"), QStringLiteral("(41) 99999-8888")}});
    return data;
}

// Period bounds printed by the reports called with period true; the others get null date-times.
const QDateTime Inicio(QDate(2026, 5, 20), QTime(0, 0, 1));
const QDateTime Fim(QDate(2026, 5, 20), QTime(23, 59, 59));

// The promoter bands are switched on or off before rendering, and the layout is moved in because
// it is not used again.
RenderedReport report(ReportLayout layout, const ReportData& data, bool termica, bool period, bool promoters = false)
{
    MostrarBandasPromoter(layout, promoters);
    return RenderRelatorio(std::move(layout), data, termica, period ? Inicio : QDateTime(), period ? Fim : QDateTime(),
                           Roll, PrintedAt);
}

// One document to check: name becomes the test name, and render builds the document only when its
// own test runs.
struct Printout {
    const char* name;
    std::function<RenderedReport()> render;
};

// Lets GoogleTest print the parameter by its name in failure output instead of dumping the
// struct's bytes.
void PrintTo(const Printout& p, std::ostream* os) { *os << p.name; }


// Eighteen documents, every builder in tickets, receipts, cash and reports, in each paper form it
// has. Names must be unique and valid as identifiers, because they name the instantiated tests.
const Printout Printouts[] = {
    {"IngressoComCabecalho", [] { return ticket(BuildRBImpressao(DefaultWebAddress), Cabecalho); }},
    {"IngressoComFiguraPadrao", [] { return ticket(BuildRBImpressao(DefaultWebAddress), QString()); }},
    {"IngressoComQrCode", [] { return ticket(BuildRBImpressaoQrCode(DefaultWebAddress), Cabecalho); }},
    {"VoucherDeCamarote", [] { return boxTicket(); }},
    {"Comprovante", [] { return receipt(false); }},
    {"ComprovanteComPromoter", [] { return receipt(true); }},
    {"ComprovanteDeCamarote", [] { return boxReceipt(); }},
    {"ComprovanteDeCaixa", [] { return cashReceipt(); }},
    {"FechamentoDeCaixaNaTermica", [] { return cashClosing(false); }},
    {"FechamentoDeCaixaA4", [] { return cashClosing(true); }},
    {"RelatorioDeVendasA4", [] { return report(BuildRBRelVendas(), salesTable(false), false, true); }},
    {"RelatorioDeVendasA4ComPromoters", [] { return report(BuildRBRelVendas(), salesTable(true), false, false, true); }},
    {"RelatorioDeVendasNaTermica",
     [] { return report(BuildRBRelVendasTermica(DefaultWebAddress), salesTable(false), true, true); }},
    {"RelatorioDeVendasNaTermicaComPromoters",
     [] { return report(BuildRBRelVendasTermica(DefaultWebAddress), salesTable(true), true, false, true); }},
    {"RelatorioDeCaixaA4", [] { return report(BuildRBRelCaixa(), cashTable(), false, true); }},
    {"RelatorioDeCaixaNaTermica", [] { return report(BuildRBRelCaixaTermica(DefaultWebAddress), cashTable(), true, false); }},
    {"RelatorioDeCamarotesA4", [] { return report(BuildRBRelCamarotes(), boxTable(), false, false); }},
    {"RelatorioDeCamarotesNaTermica",
     [] { return report(BuildRBRelCamarotesTermica(DefaultWebAddress), boxTable(), true, true); }},
};

class PrintoutLayout : public ::testing::TestWithParam<Printout> {};

// A document with no pages would pass the fault check vacuously, hence the ASSERT first. Its PDF
// is written only when the variable is set, which keeps normal runs free of external tools; the
// probe's result is discarded.
TEST_P(PrintoutLayout, LongestValuesPrintWithoutOverlapCutOrBlankPage)
{
    const RenderedReport printed = GetParam().render();
    ASSERT_GT(printed.pageCount(), 0);
    // TAVO_KEEP_PDF=<folder> keeps the PDF of each document to look at.
    if (!qEnvironmentVariable("TAVO_KEEP_PDF").isEmpty())
        test::PdfProbe::of(printed);
    const QStringList faults = layoutFaults(printed);
    // All faults appear together, one per line, so a single run shows every problem of the
    // document.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Each instance is named after its Printout, for example
// EveryDocument/PrintoutLayout.LongestValuesPrintWithoutOverlapCutOrBlankPage/Comprovante.
INSTANTIATE_TEST_SUITE_P(EveryDocument, PrintoutLayout, ::testing::ValuesIn(Printouts),
                         [](const ::testing::TestParamInfo<Printout>& printout) { return std::string(printout.param.name); });

} // namespace
