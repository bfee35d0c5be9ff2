/*
 * The sale controller behind the sale screens. It keeps three in-memory tables: the sale header,
 * the tickets offered for the current event with their selection flag, and the items chosen for
 * this purchase. A catalog DAO supplies events, tickets, boxes, promoters and print templates. A
 * purchase flows from ticket selection (SelecionarIngresso) to items (CarregarItensDaVenda,
 * quantities), then to Finalizar. Finalizar stores one sale row and one cash credit per unit in a
 * single transaction and returns the new ids. FinalizarImprimirSincronizar wraps that with
 * printing or turnstile spins, classifies any failure and then synchronizes. The foreground runner
 * is process-wide, set once and used for every run.
 */
#include "sales/Tavo.PDV.Venda.CTR.h"

#include "config/Tavo.PDV.Config.h"
#include "config/Tavo.PDV.ImpressaoTemplates.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Cpf.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.KeepResponsive.h"
#include "framework/Tavo.Logger.h"
#include "reportengine/Tavo.Report.Output.h"
#include "reportengine/Tavo.Report.Renderer.h"
#include "sales/Tavo.PDV.Venda.Layouts.h"
#include "store/Tavo.PDV.VendaCamarote.BC.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "store/Tavo.PDV.Venda.Catalogo.DAO.h"
#include "sync/Tavo.PDV.SyncPolicy.h"
#include "turnstile/Tavo.PDV.Catraca.Manager.h"
#include "web/Tavo.Web.HttpClient.h"
#include "web/Tavo.Web.Resource.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>

namespace tavo {


namespace {

// The sale controller's lines carry "TVendaCTR", as they always have.
const TLogPrefix kLogVenda("TVendaCTR");

// Guards foregroundRunner, which every controller instance shares.
std::mutex runnerMutex;
TPDVVendaCTR::ForegroundRunner foregroundRunner;

// Builds a field list that carries only the column names.
std::vector<TTavoField> named(std::initializer_list<const char*> names)
{
    std::vector<TTavoField> list;
    for (const char* name : names)
        list.push_back({QString::fromLatin1(name)});
    return list;
}

std::vector<TTavoField> ingressoVendidoFields()
{
    std::vector<TTavoField> list = named({"ING_ID", "ING_EVE_ID", "ING_DESCRICAO", "ING_TIPO", "ING_VLR_NORMAL",
                                          "ING_VLR_MEIA", "ING_VLR_OUTRO", "ING_SITUACAO", "ING_HR_INICIO",
                                          "ING_DT_INICIO", "ING_DT_FIM", "ING_BILHETERIA", "ING_HR_FIM", "ING_QTDE",
                                          "ING_SELECIONADO", "ING_VLR_VENDA"});
    return list;
}

// Wraps a Currency in a QVariant so it can be stored in a row.
QVariant money(Currency value) { return QVariant::fromValue(value); }

} // namespace

// ------------------------------------------------------------------ creation

TPDVVendaCTR::TPDVVendaCTR()
    : FVenda(QStringLiteral("Venda"), named({"VEN_EVE_ID", "VEN_PRO_ID"}),
             {{QStringLiteral("VEN_EVE_ID"), qlonglong(0)}, {QStringLiteral("VEN_PRO_ID"), qlonglong(0)}}),
      FIngressoVendido(QStringLiteral("IngressoVendido"), ingressoVendidoFields(),
                       {{QStringLiteral("ING_SELECIONADO"), 0}}),
      FVendaItem(QStringLiteral("VendaItem"),
                 named({"VEI_ING_ID", "VEI_DESCRICAO", "VEI_QTDE", "VEI_TIPO", "VEI_VLR_NORMAL", "VEI_VLR_MEIA",
                        "VEI_VLR_OUTRO", "VEI_VLR_VENDA"}),
                 {{QStringLiteral("VEI_TIPO"), QStringLiteral("N/D")},
                  {QStringLiteral("VEI_QTDE"), 1},
                  {QStringLiteral("VEI_VLR_VENDA"), money(Currency())}}),
      FImpressora(std::make_unique<TPDVImpressaoVendas>())
{
    // In the initializer list the tables get defaults. Header ids start at 0 (no event, no
    // promoter), offered tickets start unselected, and items start at quantity 1 with type N/D and
    // sale value zero.
    try {
        FVendaBC = std::make_unique<TPDVVendaBC>();
        FCaixaBC = std::make_unique<TPDVCaixaBC>();
        FVendaBC->GetPersistence().OpenEmpty(QStringLiteral("Venda"));
        FCaixaBC->GetPersistence().OpenEmpty(QStringLiteral("Caixa"));

        FData = std::make_unique<TPDVVendaCatalogoDAO>();
        // Events are read for this point of sale. AbrirDetalhesDoEvento then loads tickets and
        // boxes for the current event, or for id 0 when there is none.
        FData->OpenEvento(PontoVendaBC().Id());
        AbrirDetalhesDoEvento();
        FData->OpenPromoter();

        FData->FetchAll(FData->m_impressaoConfig);
        // Templates are seeded only when either one is missing, then read again so the set
        // includes them.
        if (!FData->HasTemplate(ImpressaoIngressoTemplate) || !FData->HasTemplate(ImpressaoCamaroteTemplate)) {
            SeedImpressaoTemplates(ImpressaoWebAddress());
            FData->FetchAll(FData->m_impressaoConfig);
        }

        // The offered tickets are built from the tickets just opened.
        RefreshIngressosVendidos();
        FValorTotalItensDaVenda = Currency();
    } catch (const std::exception& e) {
        // The failure is logged and rethrown, so the controller is never half-built.
        Logger().Error(kLogVenda("DataModuleCreate") + messageOf(e));
        throw;
    }
}

TPDVVendaCTR::~TPDVVendaCTR()
{
    // The catalog's sets are closed only when the catalog exists; the in-memory tables are emptied
    // in every case.
    if (FData)
        for (TTavoRecordSet* set : {FData->m_evento, FData->m_ingresso, FData->m_camarote, FData->m_promoter,
                                    FData->m_impressaoConfig})
            set->Close();
    for (TTavoMemTable* table :
         {&FVenda, &FIngressoVendido, &FVendaItem})
        table->EmptyDataSet();
}

void TPDVVendaCTR::SetForegroundRunner(ForegroundRunner runner)
{
    // Replacing the runner affects every controller instance.
    std::lock_guard lock(runnerMutex);
    foregroundRunner = std::move(runner);
}

void TPDVVendaCTR::RunForeground(const std::function<void()>& step, const QString& text)
{
    ForegroundRunner runner;
    {
        std::lock_guard lock(runnerMutex);
        // The runner is copied under the lock and run outside it, so a long step does not hold the
        // lock.
        runner = foregroundRunner;
    }
    RunThrough(runner, step, text);
}

// A synchronization after a finished operation failed: what was stored
// stands, what was not sent stays pending.
QString TPDVVendaCTR::FalhaDe(const std::function<void()>& sync)
{
    // Never throws. Success gives an empty string, and any failure gives a message, including a
    // fixed text for non-standard exceptions.
    try {
        sync();
        return {};
    } catch (const std::exception& e) {
        return messageOf(e);
    } catch (...) {
        return QStringLiteral("falha desconhecida.");
    }
}

// An exception of the controller's class with the caught message.
void TPDVVendaCTR::RaiseAsController(const std::exception& e)
{
    // Must be called inside a catch handler. The bare throw rethrows the exception being handled,
    // so an exception that is already of the controller's class keeps its type.
    if (dynamic_cast<const EPDVVendaCTRException*>(&e))
        throw;
    throw EPDVVendaCTRException(messageOf(e));
}

TTavoRecordSet& TPDVVendaCTR::Evento() { return *FData->m_evento; }
TTavoRecordSet& TPDVVendaCTR::Ingresso() { return *FData->m_ingresso; }
TTavoRecordSet& TPDVVendaCTR::Camarote() { return *FData->m_camarote; }
TTavoRecordSet& TPDVVendaCTR::Promoter() { return *FData->m_promoter; }
TTavoRecordSet& TPDVVendaCTR::ImpressaoConfig() { return *FData->m_impressaoConfig; }
void TPDVVendaCTR::RefreshPromoter() { FData->OpenPromoter(); }

TTavoRow& TPDVVendaCTR::VendaHeader()
{
    // With no header it appends one, otherwise it returns the first row, so every caller shares a
    // single header row.
    if (FVenda.IsEmpty())
        return FVenda.Append();
    FVenda.First();
    return FVenda.Current();
}

// ------------------------------------------------------------ the purchase

qint64 TPDVVendaCTR::EventoAtual() const
{
    const TTavoRecordSet& evento = *FData->m_evento;
    // With no current event the result is 0.
    if (!evento.HasCurrent())
        return 0;
    return evento.Rows()[static_cast<size_t>(evento.RecNo())].AsInt64(QStringLiteral("EVE_ID"));
}

void TPDVVendaCTR::AbrirDetalhesDoEvento()
{
    const qint64 eveId = EventoAtual();
    // Which tickets are offered depends on the terminal being a bilheteria and on the current
    // clock.
    FData->OpenIngresso(eveId, PontoVendaBC().IsBilheteria(), Clock::now());
    FData->OpenCamarote(eveId);
}

void TPDVVendaCTR::MoverEvento(int position)
{
    FData->m_evento->SetRecNo(position);
    AbrirDetalhesDoEvento();
}

// Linear search by EVE_ID where the first match wins. When nothing matches, the position is left
// unchanged.
bool TPDVVendaCTR::LocateEvento(qint64 eveId)
{
    const auto& rows = FData->m_evento->Rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].AsInt64(QStringLiteral("EVE_ID")) == eveId) {
            MoverEvento(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

TPDVPrecoVenda PrecoDeVenda(Currency normal, Currency meia, Currency outro)
{
    // A ticket type offers one price: the first positive one.
    if (normal > Currency())
        return {QStringLiteral("Normal"), normal};
    // For example, normal 0, meia 20 and outro 30 give Meia at 20.
    if (meia > Currency())
        return {QStringLiteral("Meia"), meia};
    if (outro > Currency())
        return {QStringLiteral("Outro"), outro};
    // When no price is positive, the ticket is Cortesia at zero.
    return {QStringLiteral("Cortesia"), Currency()};
}

TPDVPrecoVenda PrecoDeVenda(const TTavoRow& ingresso)
{
    return PrecoDeVenda(ingresso.AsCurrency(QStringLiteral("ING_VLR_NORMAL")),
                        ingresso.AsCurrency(QStringLiteral("ING_VLR_MEIA")),
                        ingresso.AsCurrency(QStringLiteral("ING_VLR_OUTRO")));
}

void TPDVVendaCTR::RefreshIngressosVendidos()
{
    // Rebuilt from scratch, so earlier selections are lost.
    FIngressoVendido.EmptyDataSet();
    TTavoRecordSet& ingresso = *FData->m_ingresso;
    for (const TTavoRow& row : ingresso.Rows()) {
        TTavoRow& oferecido = FIngressoVendido.Append();
        FIngressoVendido.CopyFields(row, oferecido);
        // What the screens show as the ticket type's price is what the sale charges.
        oferecido.Set(QStringLiteral("ING_VLR_VENDA"), money(PrecoDeVenda(row).valor));
    }
    // Both cursors go back to the first row.
    ingresso.First();
    FIngressoVendido.First();
}

void TPDVVendaCTR::RefreshEventosAndIngressosAndCamarotes()
{
    const qint64 atual = EventoAtual();
    FData->OpenEvento(PontoVendaBC().Id());
    // The same event stays current if it is still listed; otherwise the first event is used. The
    // offered tickets are rebuilt for the result.
    if (!LocateEvento(atual))
        MoverEvento(0);
    RefreshIngressosVendidos();
}

void TPDVVendaCTR::SelecionarIngresso()
{
    TTavoRow& row = FIngressoVendido.Current();
    // Toggles: 1 becomes 0, and any other value becomes 1.
    row.Set(QStringLiteral("ING_SELECIONADO"), row.AsInteger(QStringLiteral("ING_SELECIONADO")) == 1 ? 0 : 1);
}

void TPDVVendaCTR::RemoverSelecaoDeIngressos()
{
    for (TTavoRow& row : FIngressoVendido.Rows())
        row.Set(QStringLiteral("ING_SELECIONADO"), 0);
    FIngressoVendido.First();
    // The selection, the total and the items are all cleared together.
    FValorTotalItensDaVenda = Currency();
    FVendaItem.EmptyDataSet();
}

void TPDVVendaCTR::CarregarItensDaVenda()
{
    // Rebuilt from the selected tickets, with each item back at quantity 1. The total counts one
    // unit per item, so two tickets at 10 and 15 give 25, and AdicionarQtde or RemoverQtde do not
    // change it.
    FValorTotalItensDaVenda = Currency();
    FVendaItem.EmptyDataSet();
    for (const TTavoRow& ingresso : FIngressoVendido.Rows()) {
        if (ingresso.AsInteger(QStringLiteral("ING_SELECIONADO")) != 1)
            continue;
        const Currency normal = ingresso.AsCurrency(QStringLiteral("ING_VLR_NORMAL"));
        const Currency meia = ingresso.AsCurrency(QStringLiteral("ING_VLR_MEIA"));
        const Currency outro = ingresso.AsCurrency(QStringLiteral("ING_VLR_OUTRO"));
        const auto [tipo, venda] = PrecoDeVenda(normal, meia, outro);
        TTavoRow& item = FVendaItem.Append();
        item.Set(QStringLiteral("VEI_ING_ID"), ingresso.AsInt64(QStringLiteral("ING_ID")));
        item.Set(QStringLiteral("VEI_DESCRICAO"), ingresso.AsString(QStringLiteral("ING_DESCRICAO")));
        item.Set(QStringLiteral("VEI_VLR_NORMAL"), money(normal));
        item.Set(QStringLiteral("VEI_VLR_MEIA"), money(meia));
        item.Set(QStringLiteral("VEI_VLR_OUTRO"), money(outro));
        item.Set(QStringLiteral("VEI_QTDE"), 1);
        item.Set(QStringLiteral("VEI_TIPO"), tipo);
        item.Set(QStringLiteral("VEI_VLR_VENDA"), money(venda));
        FValorTotalItensDaVenda += venda;
    }
    FVendaItem.First();
}

void TPDVVendaCTR::AdicionarQtde()
{
    TTavoRow& item = FVendaItem.Current();
    item.Set(QStringLiteral("VEI_QTDE"), item.AsInteger(QStringLiteral("VEI_QTDE")) + 1);
}

void TPDVVendaCTR::RemoverQtde()
{
    TTavoRow& item = FVendaItem.Current();
    // The quantity never drops below 1.
    item.Set(QStringLiteral("VEI_QTDE"), std::max(1, item.AsInteger(QStringLiteral("VEI_QTDE")) - 1));
}

int TPDVVendaCTR::GetQtdeTotalVendaItem() const
{
    int total = 0;
    for (const TTavoRow& item : FVendaItem.Rows())
        total += item.AsInteger(QStringLiteral("VEI_QTDE"));
    return total;
}

bool TPDVVendaCTR::IsOpenCash()
{
    const qint64 eveId = EventoAtual();
    // With no current event the result is false without asking the cash component.
    return eveId > 0 && FCaixaBC->IsOpenCash(eveId);
}

// ------------------------------------------------------------ finishing

QList<qint64> TPDVVendaCTR::Finalizar()
{
    // With no header or no items, nothing is stored and the list is empty.
    if (FVenda.IsEmpty() || FVendaItem.IsEmpty())
        return {};
    TPDVVendaDAO& vendaDao = FVendaBC->GetPersistence();
    TPDVCaixaDAO& caixaDao = FCaixaBC->GetPersistence();
    try {
        // The sets live as long as the screen; each purchase starts them empty.
        vendaDao.OpenEmpty(&vendaDao.Venda());
        caixaDao.OpenEmpty(&caixaDao.Caixa());

        const TTavoRow& header = FVenda.Rows().front();
        const qint64 eveId = header.AsInt64(QStringLiteral("VEN_EVE_ID"));
        const qint64 proId = header.AsInt64(QStringLiteral("VEN_PRO_ID"));
        const qint64 povId = PontoVendaBC().Id();
        const bool catraca = TPDVConfig::Instance().CatracaIsAtiva();

        // The promoter's registry row as it stands now; none found, empty texts.
        QString promoter[4] = {QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("")};
        // With promoter id 0, or no matching registry row, all four texts stay empty.
        if (proId > 0) {
            for (const TTavoRow& row : FData->m_promoter->Rows()) {
                if (row.AsInt64(QStringLiteral("PRO_ID")) == proId) {
                    promoter[0] = row.AsString(QStringLiteral("PRO_CPF"));
                    promoter[1] = row.AsString(QStringLiteral("PRO_NOME"));
                    promoter[2] = row.AsString(QStringLiteral("PRO_FONE"));
                    promoter[3] = row.AsString(QStringLiteral("PRO_EMAIL"));
                    break;
                }
            }
        }

        // One transaction: either every unit row and its credit is stored, or none is. The new
        // sale ids are returned.
        return RunInTransaction<EPDVVendaCTRException>(vendaDao.Connection(), [&] {
            QList<qint64> ids;
            TTavoRecordSet& venda = vendaDao.Venda();
            // The cash control is looked up once per purchase and reused for every credit.
            const qint64 cacId = caixaDao.FindControleId(povId, eveId);
            const QString controleId = caixaDao.FindControleUUID(povId, eveId);
            for (const TTavoRow& item : FVendaItem.Rows()) {
                const qint64 ingId = item.AsInt64(QStringLiteral("VEI_ING_ID"));
                const QString tipo = item.AsString(QStringLiteral("VEI_TIPO"));
                Currency valor;
                // Only Outro, Meia and Normal pick a price. Any other type, such as Cortesia or
                // N/D, keeps the default Currency.
                if (tipo == QLatin1String("Outro"))
                    valor = item.AsCurrency(QStringLiteral("VEI_VLR_OUTRO"));
                else if (tipo == QLatin1String("Meia"))
                    valor = item.AsCurrency(QStringLiteral("VEI_VLR_MEIA"));
                else if (tipo == QLatin1String("Normal"))
                    valor = item.AsCurrency(QStringLiteral("VEI_VLR_NORMAL"));
                // For example, a "Pista" item of type Meia gets the history "PISTA (MEIA)".
                const QString historico = item.AsString(QStringLiteral("VEI_DESCRICAO")).toUpper() +
                                          QStringLiteral(" (") + tipo.toUpper() + QStringLiteral(")");
                const int quantidade = item.AsInteger(QStringLiteral("VEI_QTDE"));
                // One sale row per unit: an item with quantity 3 yields three rows, three cash
                // credits and three ids.
                for (int unit = 0; unit < quantidade; ++unit) {
                    TTavoRow& row = venda.Insert();
                    // VEN_ID is read right after Insert. It feeds the EAN and the returned list.
                    const qint64 venId = row.AsInt64(QStringLiteral("VEN_ID"));
                    row.Set(QStringLiteral("VEN_POV_ID"), povId);
                    row.Set(QStringLiteral("VEN_ING_ID"), ingId);
                    row.Set(QStringLiteral("VEN_EVE_ID"), eveId);
                    row.Set(QStringLiteral("VEN_TIPO"), tipo);
                    row.Set(QStringLiteral("VEN_EAN"), BuildVendaEan(povId, ingId, eveId, venId, Clock::now()));
                    row.Set(QStringLiteral("VEN_VALOR"), money(valor));
                    FCaixaBC->AddCredito(povId, eveId, valor, historico, cacId, controleId);
                    // In turnstile mode no ticket is printed: the sale counts as handed over.
                    if (catraca)
                        row.Set(QStringLiteral("VEN_IMPRESSA"), QStringLiteral("S"));
                    row.Set(QStringLiteral("VEN_PROMOTER_CPF"), promoter[0]);
                    row.Set(QStringLiteral("VEN_PROMOTER_NOME"), promoter[1]);
                    row.Set(QStringLiteral("VEN_PROMOTER_FONE"), promoter[2]);
                    row.Set(QStringLiteral("VEN_PROMOTER_EMAIL"), promoter[3]);
                    venda.Post();
                    ids << venId;
                }
            }
            return ids;
        });
    } catch (const std::exception& e) {
        // The rows of the rolled-back purchase go from the long-lived sets too.
        try {
            // If emptying the sets fails, they are closed instead.
            vendaDao.OpenEmpty(&vendaDao.Venda());
            caixaDao.OpenEmpty(&caixaDao.Caixa());
        } catch (const std::exception&) {
            vendaDao.Venda().Close();
            caixaDao.Caixa().Close();
        }
        Logger().Error(kLogVenda("Finalizar") + messageOf(e));
        // This always throws, so the catch never falls out of the function.
        RaiseAsController(e);
    }
}

// ------------------------------------------------------------ printing

void TPDVVendaCTR::Imprimir(const QList<qint64>& ids) { FImpressora->Imprimir(ids); }

void TPDVVendaCTR::ReImprimir(const QList<qint64>& ids) { FImpressora->ReImprimir(ids); }

// Static on the printer class, not tied to this controller's printer.
int TPDVVendaCTR::AcertarImpressoes() { return TPDVImpressaoVendas::AcertarImpressoes(); }

int TPDVVendaCTR::CountVendasNaoImpressas() { return TPDVImpressaoVendas::CountVendasNaoImpressas(); }

// ------------------------------------------------------- template maintenance

void TPDVVendaCTR::ConfigurarImpressao(void (IPDVImpressaoTemplates::*configurar)())
{
    // When no designer exists, it throws before seeding, so nothing changes.
    std::unique_ptr<IPDVImpressaoTemplates> designer = TPDVImpressaoTemplates::Create();
    if (!designer)
        throw EPDVVendaCTRException(
            QStringLiteral("ATENÇÃO! A configuração de impressão não está disponível neste terminal."));
    SeedImpressaoTemplates(ImpressaoWebAddress());
    ((*designer).*configurar)();
    FData->FetchAll(FData->m_impressaoConfig);
}

void TPDVVendaCTR::RestaurarImpressao(const QString& nome)
{
    tavo::RestaurarImpressao(nome);
    // Rereads the templates so the restored one is what prints next.
    FData->FetchAll(FData->m_impressaoConfig);
}

void TPDVVendaCTR::ConfigurarImpressaoIngresso()
{
    ConfigurarImpressao(&IPDVImpressaoTemplates::ConfigurarImpressaoIngresso);
}

void TPDVVendaCTR::RestaurarImpressaoIngresso() { RestaurarImpressao(ImpressaoIngressoTemplate); }

void TPDVVendaCTR::ConfigurarImpressaoCamarote()
{
    ConfigurarImpressao(&IPDVImpressaoTemplates::ConfigurarImpressaoCamarote);
}

void TPDVVendaCTR::RestaurarImpressaoCamarote() { RestaurarImpressao(ImpressaoCamaroteTemplate); }

// ------------------------------------------------- the finishing sequence

TPDVFinalizacao TPDVVendaCTR::FinalizarImprimirSincronizar()
{
    // Cleared first, so the failure handling sees only ids stored in this run.
    FUltimasVendas.clear();
    TPDVFinalizacao fim;
    const bool catraca = TPDVConfig::Instance().CatracaIsAtiva();
    try {
        if (catraca) {
            RunForeground(
                [this] {
                    FUltimasVendas = Finalizar();
                    // One turn per ticket stored.
                    if (!FUltimasVendas.isEmpty())
                        TPDVCatracaManager::GetInstance()->AddSpin(static_cast<int>(FUltimasVendas.size()));
                },
                QStringLiteral("Finalizando e enviando a catraca..."));
        } else {
            RunForeground(
                [this] {
                    FUltimasVendas = Finalizar();
                    // Only this purchase is printed; an empty list would print every unprinted sale.
                    if (!FUltimasVendas.isEmpty())
                        Imprimir(FUltimasVendas);
                },
                QStringLiteral("Finalizando e Imprimindo..."));
        }
    } catch (const std::exception& e) {
        fim.registrados = FUltimasVendas;
        fim.motivo = messageOf(e);
        // No ids means nothing was stored (Registro). Otherwise, if not in turnstile mode, with
        // receipts on and every id printed, only the receipt failed (Comprovante, delivered).
        // Anything else is Entrega.
        if (FUltimasVendas.isEmpty()) {
            fim.falha = TPDVFinalizacao::Falha::Registro;
        } else if (!catraca && TPDVConfig::Instance().ImprimeComprovante() && UltimasVendasImpressas()) {
            // Every ticket went to the printer; only the receipt after them failed.
            fim.entregue = true;
            fim.falha = TPDVFinalizacao::Falha::Comprovante;
        } else {
            fim.falha = TPDVFinalizacao::Falha::Entrega;
        }
        return fim;
    }
    fim.registrados = FUltimasVendas;
    fim.entregue = true;
    // Synchronization runs only after full success. Its failure comes back as a message, not an
    // exception.
    fim.sincronizacao = Synchronize();
    return fim;
}

bool TPDVVendaCTR::UltimasVendasImpressas()
{
    // True only when the printed count among this run's ids equals their number; an empty list
    // gives false.
    return !FUltimasVendas.isEmpty()
           && FVendaBC->GetPersistence().CountVendasImpressasByIds(FUltimasVendas) == FUltimasVendas.size();
}

QString TPDVVendaCTR::Synchronize()
{
    // SyncAposOperacao runs through RunForeground, and any failure becomes the returned text.
    return FalhaDe([] { SyncAposOperacao(RunForeground); });
}

} // namespace tavo
