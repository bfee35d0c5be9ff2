/*
 * Records cash movements and cash controls (the opening and closing of a register) for a point of
 * sale and an event, through the persistence object's Caixa and Controle record sets. Credits and
 * debits both go through AddLancamento with a type of 1 or -1. OpenControle writes a control and
 * its opening credit together. The query methods refilter the shared Controle record set, so after
 * any of them it holds that filter's rows rather than what an earlier call left.
 */
#include "cash/Tavo.PDV.Caixa.BC.h"

#include "framework/Tavo.Clock.h"
#include "store/Tavo.PDV.PontoVenda.BC.h"

namespace tavo {

void TPDVCaixaBC::AddLancamento(int tipo, qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico,
                                qint64 pCacId, const QString& pControleId)
{
    TPDVCaixaDAO& dao = GetPersistence();
    TTavoRecordSet& caixa = dao.Caixa();
    // An inactive record set is opened empty first, so that Insert has a set to append to.
    if (!caixa.Active())
        dao.OpenEmpty(&caixa);
    TTavoRow& row = caixa.Insert();
    row.Set(QStringLiteral("CAX_POV_ID"), pPovId);
    row.Set(QStringLiteral("CAX_EVE_ID"), pEveId);
    row.Set(QStringLiteral("CAX_TIPO"), tipo);
    row.Set(QStringLiteral("CAX_VALOR"), QVariant::fromValue(pValor));
    row.Set(QStringLiteral("CAX_HISTORICO"), pHistorico);
    // An empty control id and a control id of 0 or less are both stored as null, leaving the
    // movement unlinked.
    row.Set(QStringLiteral("CAX_CONTROLE_ID"), pControleId.isEmpty() ? QVariant() : QVariant(pControleId));
    row.Set(QStringLiteral("CAX_CAC_ID"), pCacId > 0 ? QVariant(pCacId) : QVariant());
    caixa.Post();
}

void TPDVCaixaBC::AddCredito(qint64 pPovId, qint64 pEveId, Currency pValor, const QString& pHistorico, qint64 pCacId,
                             const QString& pControleId)
{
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
    // Both ids are read from the row after Post, so the opening credit below is linked to this new
    // control.
    const qint64 cacId = row.AsInt64(QStringLiteral("CAC_ID"));
    const QString controleId = row.AsString(QStringLiteral("CAC_CONTROLE_ID"));

    QString historico = QStringLiteral("ABERTURA CAIXA");
    if (!pUsuario.isEmpty())
        historico += QStringLiteral(": ") + pUsuario;
    // The opening float is recorded as a credit tied to the control; commit comes only after both
    // writes.
    AddCredito(pPovId, pEveId, pValor, historico, cacId, controleId);
    transaction.commit();
}

void TPDVCaixaBC::CloseControle(qint64 pPovId, qint64 pEveId)
{
    TPDVCaixaDAO& dao = GetPersistence();
    dao.FilterControleAbertoByPovIdAndEveId(pPovId, pEveId);
    TTavoRecordSet& controle = dao.Controle();
    // With no open control for the pair there is nothing to close, and the call returns silently.
    if (controle.IsEmpty())
        return;
    // Only the first open control found is closed.
    controle.First();
    controle.Edit();
    controle.Current().Set(QStringLiteral("CAC_DTHR_FECHAMENTO"), Clock::now());
    controle.Post();
}

bool TPDVCaixaBC::IsOpenCash(qint64 pEveId)
{
    // Uses this point of sale's own id; the Controle record set keeps the filter's result
    // afterwards.
    GetPersistence().FilterControleAbertoByPovIdAndEveId(PontoVendaBC().Id(), pEveId);
    return !GetPersistence().Controle().IsEmpty();
}

bool TPDVCaixaBC::IsOpenCash() { return NumberOfEventosWithOpenCash() > 0; }

int TPDVCaixaBC::NumberOfEventosWithOpenCash()
{
    GetPersistence().FilterControleAbertoByPovId(PontoVendaBC().Id());
    return GetPersistence().Controle().RecordCount();
}

qint64 TPDVCaixaBC::GetFirstEventoIdWithOpenCash()
{
    GetPersistence().FilterControleAbertoByPovId(PontoVendaBC().Id());
    TTavoRecordSet& controle = GetPersistence().Controle();
    if (controle.IsEmpty())
        return 0;
    // Returns the event of the first row in the filter's order, or 0 when no register is open.
    return controle.Rows().front().AsInt64(QStringLiteral("CAC_EVE_ID"));
}

} // namespace tavo
