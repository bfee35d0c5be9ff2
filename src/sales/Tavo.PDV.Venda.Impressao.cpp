#include "sales/Tavo.PDV.Venda.Impressao.h"

#include "config/Tavo.PDV.Config.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.Logger.h"
#include "reportengine/Tavo.Report.Output.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "store/Tavo.PDV.Reimpressao.BC.h"
#include "store/Tavo.PDV.Venda.BC.h"

#include <algorithm>
#include <optional>

namespace tavo {

namespace {

// Printing was the sale controller's: its lines keep the names they always
// had, the controller's ("TPDVVendaCTR") and, for the copy's callback, the
// sale controller's older one ("TVendaCTR").
const TLogPrefix kLogImpressao("TPDVVendaCTR");
const TLogPrefix kLogCopia("TVendaCTR");

QVariant moneyValue(Currency value) { return QVariant::fromValue(value); }

std::vector<TTavoField> fieldsNamed(const QStringList& names)
{
    std::vector<TTavoField> list;
    for (const QString& name : names)
        list.push_back({name});
    return list;
}

// A receipt: its lines by `idField` ascending, printed on `layout` with the
// printer's margins; nothing for no lines.
void PrintReceipt(const TTavoMemTable& table, const QString& idField, const QString& valueField,
                  const QStringList& fields, ReportLayout layout, const QString& printer, const ReportMargins& margins)
{
    if (table.IsEmpty())
        return;
    std::vector<TTavoRow> lines = table.Rows();
    std::stable_sort(lines.begin(), lines.end(),
                     [&idField](const TTavoRow& a, const TTavoRow& b) { return a.AsInt64(idField) < b.AsInt64(idField); });
    ReportData data(fields);
    for (const TTavoRow& line : lines) {
        QVariantMap values = line.Values();
        // Amounts reach the layout as plain decimals, which "#,0.00" formats and sums exactly.
        values.insert(valueField, line.AsCurrency(valueField).roundedToCents().toPlainText());
        data.addRow(values);
    }
    ReportOutput::current().print(RenderComprovante(std::move(layout), data, margins, Clock::now()), printer);
}

} // namespace

TPDVImpressaoVendas::TPDVImpressaoVendas()
    : m_vendaBC(std::make_unique<TPDVVendaBC>()),
      m_reimpressaoBC(std::make_unique<TPDVReimpressaoBC>()),
      m_comprovante(QStringLiteral("Comprovante"), fieldsNamed(ComprovanteFields())),
      m_comprovanteCamarote(QStringLiteral("ComprovanteCamarote"), fieldsNamed(ComprovanteCamaroteFields())),
      m_impressao(ImpressaoFields()),
      m_impressaoCamarote(ImpressaoCamaroteFields())
{
}

TPDVImpressaoVendas::~TPDVImpressaoVendas() = default;

void TPDVImpressaoVendas::Imprimir(const QList<qint64>& ids) { ImpressaoInterna(false, ids); }

void TPDVImpressaoVendas::ReImprimir(const QList<qint64>& ids) { ImpressaoInterna(true, ids); }

void TPDVImpressaoVendas::ImpressaoInterna(bool reimpressao, const QList<qint64>& ids)
{
    try {
        // A template restored to the built-in one is stored again first.
        SeedImpressaoTemplates(ImpressaoWebAddress());
        TPDVVendaDAO& dao = m_vendaBC->GetPersistence();
        // Copies left waiting on a print job (a crash, a print given up on)
        // are settled first, so that none of them is printed twice.
        AcertarImpressoes();
        const std::vector<TTavoRow> rows = ids.isEmpty() ? dao.FindVendasNaoImpressas() : dao.FindUltimasVendasByIds(ids);
        const auto jaImpressa = [](const TTavoRow& row) { return row.AsString(QStringLiteral("VIA_IMPRESSA")) == u"S"; };
        // A first print leaves out the copies that already came out; a
        // reprint prints every copy.
        if (rows.empty() || (!reimpressao && std::all_of(rows.begin(), rows.end(), jaImpressa)))
            throw EPDVVendaCTRException(QStringLiteral("Nenhuma venda foi localizada para impressão!"));

        const TPDVConfig& config = TPDVConfig::Instance();
        const bool comprovante = config.ImprimeComprovante();
        const bool cortesiaNominal = config.isCortesiaNominal();
        const QString printer = config.Printer();
        const ReportMargins margins = ImpressaoMargins();
        ReportOutput& output = ReportOutput::current();

        m_comprovante.EmptyDataSet();
        m_impressao.clear();
        // Copies this run prints: a first print leaves out the copies that
        // already came out.
        const auto imprime = [&](const TTavoRow& row) { return reimpressao || !jaImpressa(row); };
        // A copy whose job's outcome is unknown is not laid out ahead: the
        // run stops there.
        const auto aguardaTrabalho = [&](const TTavoRow& row) {
            return !jaImpressa(row) && !row.IsNull(QStringLiteral("VVI_TRABALHO"));
        };
        // The Impressao row of a copy, from the stored template loaded anew.
        const auto renderCopy = [&](const TTavoRow& row, const ReportData& impressao) {
            return RenderImpressaoCopy(impressao, row.AsCurrency(QStringLiteral("VEN_VALOR")), cortesiaNominal,
                                       margins, Clock::now());
        };
        // The next copy, laid out and written while the printer prints the
        // one before it. Laid out again in its turn when that failed, so that
        // its failure is raised where it always was.
        std::optional<RenderedReport> adiantada;
        std::size_t adiantadaEm = rows.size();
        bool promoter = false;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TTavoRow& row = rows[i];
            // The copy's own Impressao row: what printing it reads, passed
            // along, never read back from the controller.
            const ReportData impressao = BuildImpressaoData(row.Values());
            m_impressao = impressao;
            // The last copy decides which receipt is printed.
            promoter = !row.AsString(QStringLiteral("VEN_PROMOTER_CPF")).trimmed().isEmpty();
            // The receipt covers the sales being completed, also when their
            // first copy came out in an earlier run.
            if (comprovante && row.AsInt64(QStringLiteral("IVI_NUMERO")) <= 1)
                AdicionarAoComprovante(row, impressao);
            if (!imprime(row))
                continue;
            if (aguardaTrabalho(row))
                throw EPDVVendaCTRException(
                    QStringLiteral("ATENÇÃO! Não foi possível saber se a via %1 do ingresso %2 saiu da impressora "
                                   "\"%3\" (trabalho %4): o serviço de impressão não respondeu. Nada foi impresso "
                                   "de novo; verifique a impressora e tente outra vez.")
                        .arg(row.AsInt64(QStringLiteral("IVI_NUMERO")))
                        .arg(row.AsInt64(QStringLiteral("VEN_ID")))
                        .arg(row.AsString(QStringLiteral("VVI_IMPRESSORA")))
                        .arg(row.AsInt64(QStringLiteral("VVI_TRABALHO"))));
            const RenderedReport copy =
                adiantadaEm == i && adiantada ? *std::move(adiantada) : renderCopy(row, impressao);
            adiantada.reset();
            std::size_t proxima = i + 1;
            while (proxima < rows.size() && !imprime(rows[proxima]))
                ++proxima;
            const auto layOutNext = [&] {
                if (proxima == rows.size() || aguardaTrabalho(rows[proxima]))
                    return;
                try {
                    adiantada = renderCopy(rows[proxima], BuildImpressaoData(rows[proxima].Values()));
                    adiantada->keepPdf();
                    adiantadaEm = proxima;
                } catch (const std::exception&) {
                    adiantada.reset();
                }
            };
            if (jaImpressa(row)) {
                // One job per copy; it returns once the printer has the copy.
                output.print(copy, printer);
                // A reprint is recorded for each copy the printer took again.
                m_reimpressaoBC->GetPersistence().InsertIngressoReimpressao(row.AsInt64(QStringLiteral("ING_ID")),
                                                                            row.AsInt64(QStringLiteral("POV_ID")));
            } else {
                // The copy's job is written down before its document is sent.
                const qint64 venId = row.AsInt64(QStringLiteral("VEN_ID"));
                const qint64 numero = row.AsInt64(QStringLiteral("IVI_NUMERO"));
                output.printWithJob(
                    copy, printer,
                    [&dao, venId, numero](const ReportPrintJob& job) {
                        dao.RegistrarTrabalhoDaVia(venId, numero, job.printer, job.id);
                    },
                    layOutNext);
                ppDetailBand1AfterPrint(venId, numero);
            }
        }
        m_impressao.clear();
        if (comprovante)
            ImprimirComprovante(promoter, printer, margins);
        m_comprovante.EmptyDataSet();
    } catch (const std::exception& e) {
        m_impressao.clear();
        m_comprovante.EmptyDataSet();
        Logger().Error(kLogImpressao("ImpressaoInterna") + messageOf(e));
        throw;
    }
}

int TPDVImpressaoVendas::AcertarImpressoes()
{
    TPDVVendaBC bc;
    TPDVVendaDAO& dao = bc.GetPersistence();
    const std::vector<TTavoRow> vias = dao.FindViasAguardandoTrabalho();
    if (vias.empty())
        return 0;
    ReportOutput& output = ReportOutput::current();
    int naoAcertadas = 0;
    for (const TTavoRow& via : vias) {
        const qint64 venId = via.AsInt64(QStringLiteral("VVI_VEN_ID"));
        const qint64 numero = via.AsInt64(QStringLiteral("VVI_NUMERO"));
        const ReportPrintJob job{via.AsString(QStringLiteral("VVI_IMPRESSORA")),
                                 static_cast<int>(via.AsInt64(QStringLiteral("VVI_TRABALHO")))};
        const QString copia = QStringLiteral("via %1 do ingresso %2, trabalho %3 da impressora \"%4\"")
                                  .arg(numero)
                                  .arg(venId)
                                  .arg(job.id)
                                  .arg(job.printer);
        switch (output.settleJob(job)) {
        case ReportJobOutcome::Printed:
            dao.UpdateViaToImpressa(venId, numero);
            Logger().Info(kLogImpressao("AcertarImpressoes") + QStringLiteral("impressa: ") + copia);
            break;
        case ReportJobOutcome::NotPrinted:
            dao.LiberarViaDoTrabalho(venId, numero);
            Logger().Info(kLogImpressao("AcertarImpressoes") + QStringLiteral("não impressa: ") + copia);
            break;
        case ReportJobOutcome::Unknown:
            ++naoAcertadas;
            Logger().Error(kLogImpressao("AcertarImpressoes") + QStringLiteral("situação desconhecida: ") + copia);
            break;
        }
    }
    return naoAcertadas;
}

int TPDVImpressaoVendas::CountVendasNaoImpressas() { return TPDVVendaBC().GetPersistence().CountVendasNaoImpressas(); }

void TPDVImpressaoVendas::AdicionarAoComprovante(const TTavoRow& printRow, const ReportData& impressao)
{
    const qint64 ingId = printRow.AsInt64(QStringLiteral("ING_ID"));
    const Currency valor = printRow.AsCurrency(QStringLiteral("VEN_VALOR_ORIGINAL"));
    TTavoRow* line = nullptr;
    if (m_comprovante.Locate(QStringLiteral("ING_ID"), ingId)) {
        line = &m_comprovante.Current();
        line->Set(QStringLiteral("ING_QTDE"), line->AsInteger(QStringLiteral("ING_QTDE")) + 1);
        line->Set(QStringLiteral("ING_VALOR"), moneyValue(line->AsCurrency(QStringLiteral("ING_VALOR")) + valor));
    } else {
        line = &m_comprovante.Append();
        line->Set(QStringLiteral("ING_QTDE"), 1);
        line->Set(QStringLiteral("ING_VALOR"), moneyValue(valor));
    }
    line->Set(QStringLiteral("ING_ID"), ingId);
    for (const char* field : {"ING_TIPO", "ING_DESCRICAO", "EVE_NOME"})
        line->Set(QString::fromLatin1(field), impressao.value(0, QString::fromLatin1(field)));
    for (const char* field : {"VEN_PROMOTER_CPF", "VEN_PROMOTER_NOME", "VEN_PROMOTER_FONE", "VEN_PROMOTER_EMAIL"})
        line->Set(QString::fromLatin1(field), printRow.Value(QString::fromLatin1(field)));
}

void TPDVImpressaoVendas::ImprimirComprovante(bool promoter, const QString& printer, const ReportMargins& margins)
{
    const QString web = ImpressaoWebAddress();
    PrintReceipt(m_comprovante, QStringLiteral("ING_ID"), QStringLiteral("ING_VALOR"), ComprovanteFields(),
                 promoter ? BuildRBComprovantePromoter(web) : BuildRBComprovante(web), printer, margins);
}

void TPDVImpressaoVendas::ppDetailBand1AfterPrint(qint64 venId, qint64 numero)
{
    try {
        // The copy, and the sale once its last copy came out.
        m_vendaBC->GetPersistence().UpdateViaToImpressa(venId, numero);
    } catch (const std::exception& e) {
        Logger().Error(kLogCopia("ppDetailBand1AfterPrint") + messageOf(e));
        throw;
    }
}

void TPDVImpressaoVendas::ImprimirCamarotes(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    try {
        SeedImpressaoTemplates(ImpressaoWebAddress());
        std::vector<TTavoRow> rows = m_vendaBC->GetPersistence().FindVendasCamarotesByIds(ids);
        // A voucher is an entry pass: never one for a box that was not sold.
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const TTavoRow& row) { return row.IsNull(QStringLiteral("CAM_VENDA_DATAHORA")); }),
                   rows.end());
        if (rows.empty())
            throw EPDVVendaCTRException(QStringLiteral("Nenhuma venda foi localizada para impressão!"));

        const TPDVConfig& config = TPDVConfig::Instance();
        const bool comprovante = config.ImprimeComprovante();
        const bool esconderValor = config.EscondeValorViasCamarotes();
        const QString printer = config.Printer();
        const ReportMargins margins = ImpressaoMargins();
        const qint64 povId = PontoVendaBC().Id();
        const QString povDescricao = PontoVendaBC().Descricao();
        ReportOutput& output = ReportOutput::current();

        m_impressaoCamarote.clear();
        m_comprovanteCamarote.EmptyDataSet();
        for (const TTavoRow& row : rows) {
            m_impressaoCamarote = BuildImpressaoCamaroteData(row.Values(), povId, povDescricao, esconderValor);
            if (comprovante)
                AdicionarAoComprovanteCamarote(row);
            // One job per voucher; it returns once the printer has it.
            output.print(RenderImpressaoCamaroteCopy(m_impressaoCamarote, margins, Clock::now()), printer);
        }
        m_impressaoCamarote.clear();
        if (comprovante)
            ImprimirComprovanteCamarote(printer, margins);
        m_comprovanteCamarote.EmptyDataSet();
    } catch (const std::exception& e) {
        m_impressaoCamarote.clear();
        m_comprovanteCamarote.EmptyDataSet();
        Logger().Error(kLogImpressao("ImprimirCamarotes") + messageOf(e));
        throw;
    }
}

void TPDVImpressaoVendas::AdicionarAoComprovanteCamarote(const TTavoRow& printRow)
{
    // Each box once, at its price, whatever passes it has or how they are numbered.
    const qint64 camId = printRow.AsInt64(QStringLiteral("CAM_ID"));
    if (m_comprovanteCamarote.Locate(QStringLiteral("CAM_ID"), camId))
        return;
    TTavoRow& line = m_comprovanteCamarote.Append();
    for (const char* field : {"EVE_NOME", "CAM_ID", "CAM_NUMERO", "CAM_DESCRICAO"})
        line.Set(QString::fromLatin1(field), printRow.Value(QString::fromLatin1(field)));
    line.Set(QStringLiteral("CAM_VALOR"), moneyValue(printRow.AsCurrency(QStringLiteral("CAM_VALOR"))));
}

void TPDVImpressaoVendas::ImprimirComprovanteCamarote(const QString& printer, const ReportMargins& margins)
{
    PrintReceipt(m_comprovanteCamarote, QStringLiteral("CAM_ID"), QStringLiteral("CAM_VALOR"),
                 ComprovanteCamaroteFields(), BuildRBComprovanteCamarote(ImpressaoWebAddress()), printer, margins);
}

} // namespace tavo
