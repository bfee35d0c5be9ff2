/*
 * Records cash movements and cash controls of the terminal, answers which registers of the stored
 * point of sale are open, and uploads movements and closed controls. Every write goes through the
 * Caixa and Controle record sets of the one DAO. The filters reopen Controle, so each
 * open-register question replaces whatever that set held before. Opening a control posts it, reads
 * back the key and identifier its insert defaults gave it, and passes them to the first credit.
 */
#include "store/Tavo.PDV.Caixa.BC.h"

#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Aspect.Logging.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

namespace tavo {

void TPDVCaixaBC::AddLancamento(int tipo, qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico,
                                qint64 pCacId, const QString& pControleId)
{
    TPDVCaixaDAO& dao = GetPersistence();
    TTavoRecordSet& caixa = dao.Caixa();
    // If the set is already open, for example after a filter, the new row joins its current rows;
    // otherwise an empty set is opened to insert into.
    if (!caixa.Active())
        dao.OpenEmpty(&caixa);
    TTavoRow& row = caixa.Insert();
    row.Set(QStringLiteral("CAX_POV_ID"), pPovId);
    row.Set(QStringLiteral("CAX_EVE_ID"), pEveId);
    row.Set(QStringLiteral("CAX_TIPO"), tipo);
    row.Set(QStringLiteral("CAX_VALOR"), QVariant::fromValue(pValor));
    row.Set(QStringLiteral("CAX_HISTORICO"), pHistorico);
    // An empty identifier and a non-positive control key are stored as null, so a movement outside
    // any control has neither link.
    row.Set(QStringLiteral("CAX_CONTROLE_ID"), pControleId.isEmpty() ? QVariant() : QVariant(pControleId));
    row.Set(QStringLiteral("CAX_CAC_ID"), pCacId > 0 ? QVariant(pCacId) : QVariant());
    caixa.Post();
}

void TPDVCaixaBC::AddCredito(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico, qint64 pCacId,
                             const QString& pControleId)
{
    // tipo 1 marks a credit and -1 a debit; the amount itself is stored as given.
    AddLancamento(1, pPovId, pEveId, pValor, pHistorico, pCacId, pControleId);
}

void TPDVCaixaBC::AddDebito(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico, qint64 pCacId,
                            const QString& pControleId)
{
    AddLancamento(-1, pPovId, pEveId, pValor, pHistorico, pCacId, pControleId);
}

void TPDVCaixaBC::OpenControle(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pUsuario)
{
    TPDVCaixaDAO& dao = GetPersistence();
    // The control and its opening float are written together.
    sql::Transaction transaction(dao.Connection());
    TTavoRecordSet& controle = dao.Controle();
    if (!controle.Active())
        dao.OpenEmpty(&controle);
    TTavoRow& row = controle.Insert();
    row.Set(QStringLiteral("CAC_POV_ID"), pPovId);
    row.Set(QStringLiteral("CAC_EVE_ID"), pEveId);
    row.Set(QStringLiteral("CAC_USUARIO"), pUsuario);
    row.Set(QStringLiteral("CAC_DTHR_ABERTURA"), Clock::now());
    row.SetNull(QStringLiteral("CAC_DTHR_FECHAMENTO"));
    controle.Post();
    // Both are read back after Post because the insert defaults of CAIXA_CONTROLE filled them. The
    // credit below carries both, linking the opening float to this control.
    const qint64 cacId = row.AsInt64(QStringLiteral("CAC_ID"));
    const QString controleId = row.AsString(QStringLiteral("CAC_CONTROLE_ID"));

    // With user "OP1" the history is "ABERTURA CAIXA: OP1"; with an empty user it is just
    // "ABERTURA CAIXA".
    QString historico = QStringLiteral("ABERTURA CAIXA");
    if (!pUsuario.isEmpty())
        historico += QStringLiteral(": ") + pUsuario;
    AddCredito(pPovId, pEveId, pValor, historico, cacId, controleId);
    // Committed only after both the control and its credit are posted.
    transaction.commit();
}

void TPDVCaixaBC::CloseControle(qint64 pPovId, qint64 pEveId)
{
    TPDVCaixaDAO& dao = GetPersistence();
    // Raises on a zero point or event id. An empty result means nothing is open, and the call
    // returns quietly. When several controls of the pair are open, only the one with the lowest
    // CAC_ID is closed.
    dao.FilterControleAbertoByPovIdAndEveId(pPovId, pEveId);
    TTavoRecordSet& controle = dao.Controle();
    if (controle.IsEmpty())
        return;
    controle.First();
    controle.Edit();
    controle.Current().Set(QStringLiteral("CAC_DTHR_FECHAMENTO"), Clock::now());
    controle.Post();
}

bool TPDVCaixaBC::IsOpenCash(qint64 pEveId)
{
    GetPersistence().FilterControleAbertoByPovIdAndEveId(PontoVendaBC().Id(), pEveId);
    return !GetPersistence().Controle().IsEmpty();
}

bool TPDVCaixaBC::IsOpenCash() { return NumberOfEventosWithOpenCash() > 0; }

int TPDVCaixaBC::NumberOfEventosWithOpenCash()
{
    GetPersistence().FilterControleAbertoByPovId(PontoVendaBC().Id());
    // Counts the open control rows of the point, not distinct events.
    return GetPersistence().Controle().RecordCount();
}

qint64 TPDVCaixaBC::GetFirstEventoIdWithOpenCash()
{
    GetPersistence().FilterControleAbertoByPovId(PontoVendaBC().Id());
    TTavoRecordSet& controle = GetPersistence().Controle();
    if (controle.IsEmpty())
        return 0;
    // Rows come ordered by CAC_ID, so this is the event of the oldest open control; 0 when none is
    // open.
    return controle.Rows().front().AsInt64(QStringLiteral("CAC_EVE_ID"));
}

namespace {

// Raises `message` when rows of `kind` wait to be sent (or an unfinished
// outbox entry of theirs does).
void RefuseWaiting(TPDVCaixaDAO& dao, const TPendingRows& kind, const QString& message)
{
    TPDVOutbox outbox(dao.Connection());
    if (outbox.LastPendingKey(kind) > 0 || outbox.Unfinished(kind))
        throw Exception(message);
}

} // namespace

void TPDVCaixaBC::Upload()
{
    TLoggingAspect::Invoke(this, "Upload", {}, [this] {
        // Held for the whole call, covering both movements and controls, so a second cash upload
        // waits here until the first ends.
        std::lock_guard lock(UploadMutex(TUploadKind::Caixas));
        TPDVCaixaDAO& dao = GetPersistence();

        // A box office keeps its cash on the terminal. It refuses while
        // anything waits, before a page is recorded in the outbox, so that a
        // refusal leaves nothing behind there.
        if (PontoVendaBC().IsBilheteria()) {
            RefuseWaiting(dao, PendingCaixas(),
                          QStringLiteral("Não é possível enviar os dados de movimentos de caixa no modo bilheteria."));
            RefuseWaiting(
                dao, PendingControles(),
                QStringLiteral("Não é possível enviar os dados de movimentos de controles de caixa no modo bilheteria."));
            return;
        }

        // Movements go first. If their delivery raises, the exception leaves the lambda and the
        // controls are not attempted in this call.
        UploadPendingRows<TCaixaDTO>(
            dao, dao.Caixa(), PendingCaixas(),
            [](const TTavoRow& row) {
                TCaixaDTO record;
                record.eventoId = row.AsInt64(QStringLiteral("CAX_EVE_ID"));
                record.pontoVendaId = row.AsInt64(QStringLiteral("CAX_POV_ID"));
                record.valor = row.AsCurrency(QStringLiteral("CAX_VALOR"));
                record.tipo = row.AsInteger(QStringLiteral("CAX_TIPO"));
                record.dtHr = row.AsDateTime(QStringLiteral("CAX_DTHR"));
                record.historico = row.AsString(QStringLiteral("CAX_HISTORICO"));
                record.controleId = row.AsString(QStringLiteral("CAX_CONTROLE_ID"));
                return record;
            },
            [](const std::vector<TCaixaDTO>& list) { NewCaixaResource()->Send(list); });

        UploadPendingRows<TCaixaControleDTO>(
            dao, dao.Controle(), PendingControles(),
            [](const TTavoRow& row) {
                TCaixaControleDTO record;
                record.eventoId = row.AsInt64(QStringLiteral("CAC_EVE_ID"));
                record.pontoVendaId = row.AsInt64(QStringLiteral("CAC_POV_ID"));
                record.usuario = row.AsString(QStringLiteral("CAC_USUARIO"));
                record.dtHrAbertura = row.AsDateTime(QStringLiteral("CAC_DTHR_ABERTURA"));
                record.dtHrFechamento = row.AsDateTime(QStringLiteral("CAC_DTHR_FECHAMENTO"));
                record.controleId = row.AsString(QStringLiteral("CAC_CONTROLE_ID"));
                return record;
            },
            [](const std::vector<TCaixaControleDTO>& list) { NewCaixaResource()->SendControle(list); });
    });
}

} // namespace tavo
