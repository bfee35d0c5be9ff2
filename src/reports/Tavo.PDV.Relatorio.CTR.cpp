/*
 * Builds the sales, cash and box reports in memory and shows them in the print preview, and also
 * keeps the event list, the suggested period and the report flags. Each Print method fetches its
 * rows and hands Mostrar four things: whether there are rows, a lambda that empties its table, a
 * lambda that fills the table and turns it into ReportData, and a lambda that picks the layout.
 * Mostrar runs them in that order, then renders the report and previews it. The Preencher methods
 * group and total rows into m_relVendas, m_relCaixa and m_relCamarotes. The Rel*Data methods read
 * only those tables, so a filler must run before its data call.
 */
#include "reports/Tavo.PDV.Relatorio.CTR.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Logger.h"
#include "reportengine/Tavo.Report.Output.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "reports/Tavo.PDV.Relatorio.Layouts.h"
#include "config/Tavo.PDV.Impressao.Estilo.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"

#include <QHash>
#include <algorithm>

namespace tavo {

// The texts and log line of one report.
struct TPDVRelatorioTextos {
    const char* nenhum;    // no rows to report
    const char* falha;     // rows found, table still empty
    TLogPrefix log;        // the name its failures are logged under
    const char* operacao;  // and the operation
};

namespace {

// The report controller's lines; the sales report's carry the older name
// "TRelatorioCTR", as they always have.
constexpr TLogPrefix kLogRelatorio("TPDVRelatorioCTR");
constexpr TLogPrefix kLogRelatorioVendas("TRelatorioCTR");

// The zero moment of the stored dates: what an empty date counts as.
QDateTime zeroDate() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// An invalid moment becomes a null value, so its field prints empty instead of showing a bogus
// date.
QVariant orNull(const QDateTime& moment) { return moment.isValid() ? QVariant(moment) : QVariant(); }

// A control's moment, empty when it is not later than the zero date (no
// control, or a control still open).
QDateTime controlMoment(const TTavoRow& row, const QString& column)
{
    // A moment equal to the zero date counts as empty too, because the test below is strictly
    // later: a stored 1899-12-30 00:00 gives an invalid QDateTime.
    const QDateTime moment = row.AsDateTime(column);
    return moment.isValid() && moment > zeroDate() ? moment : QDateTime();
}

// Copies the six columns that every report line shares. Box lines use it on each row; cash lines
// use it only when the event or the point changes.
void copiarEventoEPonto(TRelEventoPontoVenda& linha, const TTavoRow& row)
{
    linha.EVE_ID = row.AsInt64(QStringLiteral("EVE_ID"));
    linha.EVE_NOME = row.AsString(QStringLiteral("EVE_NOME"));
    linha.EVE_LOCAL = row.AsString(QStringLiteral("EVE_LOCAL"));
    linha.POV_ID = row.AsInt64(QStringLiteral("POV_ID"));
    linha.POV_DESCRICAO = row.AsString(QStringLiteral("POV_DESCRICAO"));
    linha.ORG_NOME = row.AsString(QStringLiteral("ORG_NOME"));
}

// Key of a table line made of several values.
QString key(const QStringList& parts) { return parts.join(QChar(0x1f)); }

// What puts two sales on one line of the sales report: the event, the
// ticket, the price kind and the unit value (in cents, as printed) and, on a
// promoter point, the promoter.
struct LinhaDeVendas {
    qint64 evento = 0;
    qint64 ingresso = 0;
    QString tipo;
    // Compared in whole cents, so values that print alike fall on one line.
    std::int64_t valor = 0;
    // The promoter fields stay empty off a promoter point, so sales that are otherwise equal share
    // a line whatever their promoter.
    QString promoterCpf;
    QString promoterNome;
    // The defaulted equality compares all six fields, and QHash needs it beside qHash to tell keys
    // apart.
    bool operator==(const LinhaDeVendas&) const = default;
};

// QHash finds this overload by argument-dependent lookup. It hashes exactly the fields that
// operator== compares, so equal keys always hash equal.
size_t qHash(const LinhaDeVendas& k, size_t seed = 0)
{
    return qHashMulti(seed, k.evento, k.ingresso, k.tipo, k.valor, k.promoterCpf, k.promoterNome);
}

// Only the sales report logs under the older prefix; the cash and box reports use kLogRelatorio.
const TPDVRelatorioTextos Vendas{
    "Nenhuma venda foi localizada para impressão do relatório!",
    "Não foi possível carregar as vendas para impressão do relatório!",
    kLogRelatorioVendas, "PrintVendasImpressasByEventoAndPeriodo"};
const TPDVRelatorioTextos Caixas{
    "Nenhum lançamento de caixa foi localizado para impressão do relatório!",
    "Não foi possível carregar os lançamentos de caixa para impressão do relatório!",
    kLogRelatorio, "PrintCaixasImpressasByEvento"};
const TPDVRelatorioTextos Camarotes{
    "Nenhuma venda de camarote foi localizada para impressão do relatório!",
    "Não foi possível carregar as vendas de camarotes para impressão do relatório!",
    kLogRelatorio, "PrintCamarotesVendidosByEvento"};
} // namespace

TPDVRelatorioCTR::TPDVRelatorioCTR()
    : m_vendaBC(std::make_unique<TPDVVendaBC>()),
      m_caixaBC(std::make_unique<TPDVCaixaBC>()),
      m_relatorioDAO(std::make_unique<TPDVRelatorioDAO>())
{
    // The event list is filtered at once, so Evento() has rows as soon as the screen opens.
    m_relatorioDAO->FilterEventosRelatorio();
}

TPDVRelatorioCTR::~TPDVRelatorioCTR() = default;

TTavoRecordSet& TPDVRelatorioCTR::Evento() { return m_relatorioDAO->Evento(); }

void TPDVRelatorioCTR::AbrirEventos() { m_relatorioDAO->FilterEventosRelatorio(); }

// With the list closed, UltimoControleDoEvento finds no active list, and the suggested period
// falls back to today.
void TPDVRelatorioCTR::FecharEventos() { m_relatorioDAO->Evento().Close(); }

void TPDVRelatorioCTR::RemoverEventoDosRelatorios(qint64 pEventoId)
{
    // The filter is run again after the update, so the list reread no longer holds the removed
    // event.
    m_relatorioDAO->UpdateEventoForaDosRelatorios(pEventoId);
    m_relatorioDAO->FilterEventosRelatorio();
}

// ------------------------------------------------------------------ reports

void TPDVRelatorioCTR::Mostrar(const TPDVRelatorioTextos& relatorio, bool semLinhas, const std::function<void()>& esvaziar,
                               const std::function<ReportData()>& preencher,
                               const std::function<ReportLayout(bool termica)>& layout, const QDateTime& inicio,
                               const QDateTime& fim)
{
    // This check sits outside the try, so the "no rows" message is neither logged nor wrapped, and
    // the table is left as it was.
    if (semLinhas)
        throw EPDVRelatorioCTRException(QString::fromUtf8(relatorio.nenhum));
    try {
        // The table is emptied first because the fillers append: without this step, lines from the
        // previous report would print again. Grouping indexes would still work, but old lines
        // would be mixed in.
        esvaziar();
        const ReportData data = preencher();
        // Rows were fetched, but the filler produced no data lines.
        if (data.isEmpty())
            throw EPDVRelatorioCTRException(QString::fromUtf8(relatorio.falha));
        const TPDVConfig& config = TPDVConfig::Instance();
        // One setting picks three things together: the layout, the printer and the margins.
        const bool termica = config.RelatoriosNaTermica();
        // The A4 layouts print on the default printer.
        const QString printer = termica ? config.Printer() : QString();
        const ReportMargins margins = termica ? ImpressaoMargins() : ReportMargins{};
        // The layout lambda runs only here, after preencher. The sales report depends on that
        // order, because its layout reads comPromoter, which the filler sets.
        ReportOutput::current().preview(
            RenderRelatorio(layout(termica), data, termica, inicio, fim, margins, Clock::now()), printer);
    } catch (const std::exception& e) {
        // This also catches the "falha" exception thrown inside the try. That one is logged and
        // raised again with the same message. Emptying here leaves no half-filled table behind for
        // RelVendas() and the other getters.
        esvaziar();
        Logger().Error(relatorio.log(relatorio.operacao) + messageOf(e));
        throw EPDVRelatorioCTRException(messageOf(e));
    }
}

void TPDVRelatorioCTR::PrintVendasImpressasByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial,
                                                    qint64 pEventoId)
{
    // The persistence call takes the start moment before the end moment, the reverse of this
    // method's parameters.
    const auto vendas = m_vendaBC->GetPersistence().FindVendasImpressasByEvento(pEventoId, pDtHrInicial, pDtHrFinal);
    // Captured by reference in both lambdas: the filler writes it and the layout lambda reads it
    // afterwards.
    bool comPromoter = false;
    Mostrar(
        Vendas, vendas.empty(), [this] { m_relVendas.clear(); },
        [&] {
            comPromoter = PreencherRelVendas(vendas);
            return RelVendasData();
        },
        [&](bool termica) {
            ReportLayout l = termica ? BuildRBRelVendasTermica(ImpressaoWebAddress()) : BuildRBRelVendas();
            // Receives whether any line has both a promoter CPF and a promoter name.
            MostrarBandasPromoter(l, comPromoter);
            return l;
        },
        pDtHrInicial, pDtHrFinal);
}

void TPDVRelatorioCTR::PrintCaixasImpressasByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial,
                                                    qint64 pEventoId)
{
    const auto lancamentos =
        m_caixaBC->GetPersistence().FindCaixasImpressasByEvento(pEventoId, pDtHrInicial, pDtHrFinal);
    Mostrar(
        Caixas, lancamentos.empty(), [this] { m_relCaixa.clear(); },
        [&] {
            PreencherRelCaixa(lancamentos);
            return RelCaixaData();
        },
        [](bool termica) { return termica ? BuildRBRelCaixaTermica(ImpressaoWebAddress()) : BuildRBRelCaixa(); },
        pDtHrInicial, pDtHrFinal);
}

void TPDVRelatorioCTR::PrintCamarotesVendidosByEvento(const QDateTime& pDtHrFinal, const QDateTime& pDtHrInicial,
                                                      qint64 pEventoId)
{
    const auto camarotes =
        m_vendaBC->GetPersistence().FindCamarotesVendidosByEvento(pEventoId, pDtHrInicial, pDtHrFinal);
    Mostrar(
        Camarotes, camarotes.empty(), [this] { m_relCamarotes.clear(); },
        [&] {
            PreencherRelCamarotes(camarotes);
            return RelCamarotesData();
        },
        [](bool termica) {
            return termica ? BuildRBRelCamarotesTermica(ImpressaoWebAddress()) : BuildRBRelCamarotes();
        },
        pDtHrInicial, pDtHrFinal);
}

// ------------------------------------------------------------------ tables

bool TPDVRelatorioCTR::PreencherRelVendas(const std::vector<TTavoRow>& vendas)
{
    // On a promoter point a line also belongs to one promoter: the report
    // groups by promoter, so two promoters' sales never share a line.
    const bool pontoPromoter = PontoVendaBC().IsPromoter();
    bool comPromoter = false;
    QHash<LinhaDeVendas, std::size_t> linhas;
    // This return is required because front() below needs at least one row.
    if (vendas.empty())
        return comPromoter;
    // The columns read on every row, looked up once: the rows share them.
    const TTavoRow& primeira = vendas.front();
    // The column positions are taken from the first row and used for every row, so all rows must
    // share one column order.
    const int colValor = primeira.Position(QStringLiteral("VEN_VALOR"));
    const int colEvento = primeira.Position(QStringLiteral("EVE_ID"));
    const int colIngresso = primeira.Position(QStringLiteral("ING_ID"));
    const int colTipo = primeira.Position(QStringLiteral("VEN_TIPO"));
    const int colPonto = primeira.Position(QStringLiteral("POV_ID"));
    const int colPontoDescricao = primeira.Position(QStringLiteral("POV_DESCRICAO"));
    const int colPromoterCpf = primeira.Position(QStringLiteral("VEN_PROMOTER_CPF"));
    const int colPromoterNome = primeira.Position(QStringLiteral("VEN_PROMOTER_NOME"));
    const int colPromoterFone = primeira.Position(QStringLiteral("VEN_PROMOTER_FONE"));
    const int colPromoterEmail = primeira.Position(QStringLiteral("VEN_PROMOTER_EMAIL"));
    for (const TTavoRow& venda : vendas) {
        const Currency valor = Currency::fromVariant(venda.At(colValor));
        LinhaDeVendas k{venda.At(colEvento).toLongLong(), venda.At(colIngresso).toLongLong(),
                        venda.At(colTipo).toString(), valor.cents(), {}, {}};
        if (pontoPromoter) {
            k.promoterCpf = venda.At(colPromoterCpf).toString();
            k.promoterNome = venda.At(colPromoterNome).toString();
        }
        TRelVendasRow* linha;
        // A matching key points to an existing line by index. Indexes are kept instead of pointers
        // because emplace_back may reallocate m_relVendas.
        if (const auto found = linhas.constFind(k); found != linhas.cend()) {
            linha = &m_relVendas[*found];
            linha->VEN_QDTE += 1;
            linha->VEN_TOTAL += valor;
        } else {
            // The index is stored before emplace_back, so it is the new line's index, the old
            // size.
            linhas.insert(k, m_relVendas.size());
            linha = &m_relVendas.emplace_back();
            linha->VEN_QDTE = 1;
            linha->VEN_TOTAL = valor;
        }
        // What the line's key decides (the event and its organizer, the
        // ticket, the kind, the promoter) is read when the line starts; the
        // point of sale and the promoter's contact are the line's last sale's.
        if (linha->VEN_QDTE == 1) {
            // With three sales of 10.00 on one key, the line is set up on the first sale (quantity
            // 1, total 10.00) and then grows to quantity 2 with 20.00 and quantity 3 with 30.00.
            // These fields are written only on the first sale.
            linha->VEN_VALOR = valor;
            linha->VEN_TIPO = k.tipo;
            linha->EVE_ID = k.evento;
            linha->EVE_NOME = venda.AsString(QStringLiteral("EVE_NOME"));
            linha->EVE_LOCAL = venda.AsString(QStringLiteral("EVE_LOCAL"));
            linha->ORG_NOME = venda.AsString(QStringLiteral("ORG_NOME"));
            linha->ING_DESCRICAO = venda.AsString(QStringLiteral("ING_DESCRICAO"));
            linha->ING_TIPO = venda.AsString(QStringLiteral("ING_TIPO"));
            linha->ING_ID = k.ingresso;
            if (pontoPromoter) {
                linha->VEN_PROMOTER_CPF = k.promoterCpf;
                linha->VEN_PROMOTER_NOME = k.promoterNome;
                // This is true only when both the CPF and the name are non-blank after trimming.
                // Once true, it stays true for the rest of the loop.
                comPromoter = comPromoter || (!linha->VEN_PROMOTER_CPF.trimmed().isEmpty()
                                              && !linha->VEN_PROMOTER_NOME.trimmed().isEmpty());
            }
        }
        // This is written on every sale, so the last sale of a line wins.
        linha->POV_ID = venda.At(colPonto).toLongLong();
        linha->POV_DESCRICAO = venda.At(colPontoDescricao).toString();
        if (pontoPromoter) {
            linha->VEN_PROMOTER_FONE = venda.At(colPromoterFone).toString();
            linha->VEN_PROMOTER_EMAIL = venda.At(colPromoterEmail).toString();
        }
    }
    // The order is promoter name, event name, ticket description and price kind, each compared
    // case-insensitively. Off a promoter point the promoter names are all empty, so that first key
    // ties. Lines that tie on every key keep the order in which they first appeared.
    std::stable_sort(m_relVendas.begin(), m_relVendas.end(), [](const TRelVendasRow& a, const TRelVendasRow& b) {
        for (const auto& [x, y] : {std::pair{&a.VEN_PROMOTER_NOME, &b.VEN_PROMOTER_NOME},
                                   std::pair{&a.EVE_NOME, &b.EVE_NOME},
                                   std::pair{&a.ING_DESCRICAO, &b.ING_DESCRICAO}, std::pair{&a.VEN_TIPO, &b.VEN_TIPO}})
            if (const int c = x->compare(*y, Qt::CaseInsensitive); c != 0)
                return c < 0;
        // Returning false for a full tie keeps the ordering strict, as std::stable_sort requires.
        return false;
    });
    return comPromoter;
}

void TPDVRelatorioCTR::PreencherRelCaixa(const std::vector<TTavoRow>& lancamentos)
{
    if (lancamentos.empty())
        return;
    // The credits sales record, per event: only those are added up per cash control.
    const QHash<qint64, QSet<QString>> deVenda = m_relatorioDAO->FindHistoricosDeVendaPorEvento();
    // Maps a grouping key to the index of its line in m_relCaixa. Only movements counted as sale
    // credits get a key.
    QHash<QString, std::size_t> agrupaveis;
    // A cash control's user, opening and closing, read once for its movements.
    struct Controle {
        // Starting at -1 makes the first row read its cash control. Control ids of 0 and above
        // always differ from it.
        qint64 id = -1;
        QString usuario;
        QDateTime abertura;
        QDateTime fechamento;
    } controle;
    TRelEventoPontoVenda eventoEPonto;
    eventoEPonto.EVE_ID = -1;  // none read yet
    // The columns read on every row, looked up once: the rows share them.
    const TTavoRow& primeiro = lancamentos.front();
    const int colEvento = primeiro.Position(QStringLiteral("EVE_ID"));
    const int colControle = primeiro.Position(QStringLiteral("CAC_ID"));
    const int colTipo = primeiro.Position(QStringLiteral("CAX_TIPO"));
    const int colHistorico = primeiro.Position(QStringLiteral("CAX_HISTORICO"));
    const int colPonto = primeiro.Position(QStringLiteral("POV_ID"));
    for (const TTavoRow& lancamento : lancamentos) {
        const qint64 eveId = lancamento.At(colEvento).toLongLong();
        const qint64 cacId = lancamento.At(colControle).toLongLong();
        const int tipo = static_cast<int>(lancamento.At(colTipo).toLongLong());
        const QString historico = lancamento.At(colHistorico).toString();
        const Currency valor = lancamento.AsCurrency(QStringLiteral("CAX_VALOR"));
        // An event missing from deVenda gives an empty set, so its movements are never grouped.
        const bool agrupavel = deVenda.value(eveId).contains(historico);

        TRelCaixaRow* linha = nullptr;
        if (agrupavel) {
            // The key joins event, cash control, type and history. The 0x1f separator keeps a
            // split such as "1","23" apart from "12","3".
            const QString k = key({QString::number(eveId), QString::number(cacId), QString::number(tipo), historico});
            if (const auto found = agrupaveis.constFind(k); found != agrupaveis.cend()) {
                linha = &m_relCaixa[*found];
                linha->QTDE += 1;
                // AGRUPADO becomes true only when a second movement joins the line. QTDE starts at
                // 1 by default, so the second movement makes it 2.
                linha->AGRUPADO = true;
            } else {
                // The stored index is the size before the emplace_back below, which is the new
                // line's index.
                agrupaveis.insert(k, m_relCaixa.size());
            }
        }
        if (!linha)
            linha = &m_relCaixa.emplace_back();
        // The control's texts are read again whenever the id differs from the previous row's. Rows
        // of one control in a row are read once, and interleaved controls are simply read again.
        if (cacId != controle.id) {
            controle = {cacId, lancamento.AsString(QStringLiteral("CAC_USUARIO")),
                        controlMoment(lancamento, QStringLiteral("CAC_DTHR_ABERTURA")),
                        controlMoment(lancamento, QStringLiteral("CAC_DTHR_FECHAMENTO"))};
        }
        // The event's and point's texts follow from their ids: read once
        // for the movements of one event at one point.
        const qint64 povId = lancamento.At(colPonto).toLongLong();
        // An event or a point that differs from the cached one refreshes the cache. Rows of one
        // event at one point share a single copy.
        if (eveId != eventoEPonto.EVE_ID || povId != eventoEPonto.POV_ID)
            copiarEventoEPonto(eventoEPonto, lancamento);
        // Assigns only the base part of the line, leaving the cash fields untouched.
        static_cast<TRelEventoPontoVenda&>(*linha) = eventoEPonto;
        linha->CAX_TIPO = tipo;
        linha->CAX_HISTORICO = historico;
        linha->CAC_ID = cacId;
        linha->CAC_USUARIO = controle.usuario;
        // This is overwritten on every movement, so a grouped line holds its last movement's
        // moment.
        linha->CAX_DTHR = lancamento.AsDateTime(QStringLiteral("CAX_DTHR"));
        // The values add up because grouped lines accumulate. A new line starts from a zero
        // Currency.
        linha->CAX_VALOR += valor;
        linha->CAC_DTHR_ABERTURA = controle.abertura;
        linha->CAC_DTHR_FECHAMENTO = controle.fechamento;
        // Type 1 counts as a credit and every other type as a debit. For example, credits of 50
        // and 30 grouped on one line give CAX_VALOR 80, CREDITO 80, DEBITO 0 and SALDO 80.
        if (tipo == 1)
            linha->CREDITO += valor;
        else
            linha->DEBITO += valor;
        // The balance is recomputed after every movement, so it matches the totals so far.
        linha->SALDO = linha->CREDITO - linha->DEBITO;
    }
    // The most recent event and cash control first (often already so: one
    // event, one cash control).
    const auto maisRecente = [](const TRelCaixaRow& a, const TRelCaixaRow& b) {
        // Orders lines by event id, highest first, and by cash control id, highest first, within
        // one event.
        return a.EVE_ID != b.EVE_ID ? a.EVE_ID > b.EVE_ID : a.CAC_ID > b.CAC_ID;
    };
    // The is_sorted check skips the sort when the order is already right. The stable sort keeps
    // the movements of one control in the order they were fetched.
    if (!std::is_sorted(m_relCaixa.begin(), m_relCaixa.end(), maisRecente))
        std::stable_sort(m_relCaixa.begin(), m_relCaixa.end(), maisRecente);
}

void TPDVRelatorioCTR::PreencherRelCamarotes(const std::vector<TTavoRow>& camarotes)
{
    // Box lines are neither grouped nor sorted: one line per row, in the order the rows were
    // fetched.
    for (const TTavoRow& c : camarotes) {
        TRelCamarotesRow& linha = m_relCamarotes.emplace_back();
        copiarEventoEPonto(linha, c);
        linha.CAM_ID = c.AsInt64(QStringLiteral("CAM_ID"));
        // The box number keeps the column's own value type instead of being turned into text.
        linha.CAM_NUMERO = c.Value(QStringLiteral("CAM_NUMERO"));
        linha.CAM_DESCRICAO = c.AsString(QStringLiteral("CAM_DESCRICAO"));
        linha.CAM_VALOR = c.AsCurrency(QStringLiteral("CAM_VALOR"));
        linha.CAM_VENDA_DATAHORA = c.AsDateTime(QStringLiteral("CAM_VENDA_DATAHORA"));
        linha.CAM_VENDA_NOME = c.AsString(QStringLiteral("CAM_VENDA_NOME"));
        linha.CAM_VENDA_CPF = c.AsString(QStringLiteral("CAM_VENDA_CPF"));
        linha.CAM_VENDA_EMAIL = c.AsString(QStringLiteral("CAM_VENDA_EMAIL"));
        linha.CAM_VENDA_TELEFONE = c.AsString(QStringLiteral("CAM_VENDA_TELEFONE"));
    }
}

ReportData TPDVRelatorioCTR::RelVendasData() const
{
    // The argument order must match RelVendasFields(). Money is passed as plain text, as the
    // layouts print it.
    ReportData data(RelVendasFields());
    for (const TRelVendasRow& r : m_relVendas)
        data.addValues(r.EVE_ID, r.EVE_NOME, r.EVE_LOCAL, r.POV_ID, r.POV_DESCRICAO, r.ORG_NOME, r.ING_ID,
                       r.ING_DESCRICAO, r.ING_TIPO, r.VEN_TIPO, r.VEN_QDTE, r.VEN_VALOR.toPlainText(),
                       r.VEN_TOTAL.toPlainText(), r.VEN_PROMOTER_CPF, r.VEN_PROMOTER_NOME, r.VEN_PROMOTER_FONE,
                       r.VEN_PROMOTER_EMAIL);
    return data;
}

ReportData TPDVRelatorioCTR::RelCaixaData() const
{
    ReportData data(RelCaixaFields());
    data.reserve(static_cast<int>(m_relCaixa.size()));
    // The zero text is formatted once and reused on every line.
    const QString zero = Currency().toPlainText();
    for (const TRelCaixaRow& r : m_relCaixa) {
        // A line counts as grouped for printing only when at least two movements were joined on
        // it.
        const bool linhaAgrupada = r.AGRUPADO && r.QTDE > 1;
        // A line's credit, debit and balance are mostly its value or zero.
        const QString valor = r.CAX_VALOR.toPlainText();
        const auto texto = [&](const Currency& c) {
            // Reuses a string already formatted where it can. On a credit line of 80, CREDITO
            // equals CAX_VALOR and takes its text, DEBITO is zero and takes the zero text, and
            // SALDO equals CAX_VALOR again.
            return c == r.CAX_VALOR ? valor : c.isZero() ? zero : c.toPlainText();
        };
        // A control id of 0 goes in as null, so it prints empty. The last field leaves the moment
        // null on lines grouped from several movements, because their moment is only the last
        // movement's.
        data.addValues(r.CAC_ID > 0 ? QVariant(r.CAC_ID) : QVariant(), r.CAC_USUARIO, orNull(r.CAC_DTHR_ABERTURA),
                       orNull(r.CAC_DTHR_FECHAMENTO), r.EVE_ID, r.EVE_NOME, r.EVE_LOCAL, r.POV_ID, r.POV_DESCRICAO,
                       r.ORG_NOME, orNull(r.CAX_DTHR), r.CAX_TIPO, valor, r.CAX_HISTORICO, texto(r.CREDITO),
                       texto(r.DEBITO), texto(r.SALDO), r.QTDE, r.AGRUPADO,
                       linhaAgrupada ? QVariant() : orNull(r.CAX_DTHR));
    }
    return data;
}

ReportData TPDVRelatorioCTR::RelCamarotesData() const
{
    ReportData data(RelCamarotesFields());
    // The argument order must match RelCamarotesFields(). The box value goes in as plain text.
    for (const TRelCamarotesRow& r : m_relCamarotes)
        data.addValues(r.EVE_ID, r.EVE_NOME, r.EVE_LOCAL, r.POV_ID, r.POV_DESCRICAO, r.ORG_NOME, r.CAM_ID,
                       r.CAM_NUMERO, r.CAM_DESCRICAO, r.CAM_VALOR.toPlainText(), orNull(r.CAM_VENDA_DATAHORA),
                       r.CAM_VENDA_NOME, r.CAM_VENDA_CPF, r.CAM_VENDA_EMAIL, r.CAM_VENDA_TELEFONE);
    return data;
}

// ------------------------------------------------------------------ period

std::optional<TTavoRow> TPDVRelatorioCTR::UltimoControleDoEvento()
{
    TTavoRecordSet& evento = m_relatorioDAO->Evento();
    // These guards keep Current() from being called on a closed or empty list, or on a list with
    // no current row.
    if (!evento.Active() || evento.IsEmpty() || !evento.HasCurrent())
        return std::nullopt;
    TTavoRecordSet& controle = m_caixaBC->GetPersistence().Controle();
    // Filters the Controle record set of the persistence layer to this point of sale and the
    // current event. The result is then read from that same record set.
    m_caixaBC->GetPersistence().FilterLastControle(PontoVendaBC().Id(),
                                                   evento.Current().AsInt64(QStringLiteral("EVE_ID")));
    if (!controle.HasCurrent())
        return std::nullopt;
    return controle.Current();
}

QDateTime TPDVRelatorioCTR::GetCashDataHoraInicial()
{
    if (const auto controle = UltimoControleDoEvento())
        return controle->AsDateTime(QStringLiteral("CAC_DTHR_ABERTURA"));
    // With no cash control found, the period starts at 00:00:01 today.
    return QDateTime(Clock::today(), QTime(0, 0, 1));
}

QDateTime TPDVRelatorioCTR::GetCashDataHoraFinal()
{
    // A control that is still open has a null closing, so the period then ends at 23:59:59 today.
    if (const auto controle = UltimoControleDoEvento(); controle && !controle->IsNull(QStringLiteral("CAC_DTHR_FECHAMENTO")))
        return controle->AsDateTime(QStringLiteral("CAC_DTHR_FECHAMENTO"));
    return QDateTime(Clock::today(), QTime(23, 59, 59));
}

// ------------------------------------------------------------------ report flags

void TPDVRelatorioCTR::RemoverCaixasFechados()
{
    try {
        // When no cash control is open, the current moment is used, so only what is recorded from
        // now on stays in the reports.
        const QDateTime momento = m_relatorioDAO->FindAberturaUltimoControleAberto().value_or(Clock::now());
        m_relatorioDAO->UpdateRelatoriosAPartirDe(momento);
    } catch (const std::exception& e) {
        Logger().Error(kLogRelatorio("RemoverCaixasFechados") + messageOf(e));
        // Raised again unchanged after logging, keeping its original type, unlike Mostrar, which
        // wraps its failures.
        throw;
    }
}

// Does exactly what RemoverCaixasFechados does.
void TPDVRelatorioCTR::RestaurarCaixaAtual() { RemoverCaixasFechados(); }

void TPDVRelatorioCTR::RestaurarUltimoCaixaFechado()
{
    try {
        const std::optional<TPeriodoControle> controle = m_relatorioDAO->FindUltimoControleFechado();
        // When no cash control has been closed, the period runs from the zero date to now, so
        // everything recorded up to now stays in the reports.
        m_relatorioDAO->UpdateRelatoriosNoPeriodo(controle ? controle->abertura : zeroDate(),
                                                  controle ? controle->fechamento : Clock::now());
    } catch (const std::exception& e) {
        Logger().Error(kLogRelatorio("RestaurarUltimoCaixaFechado") + messageOf(e));
        throw;
    }
}

} // namespace tavo
