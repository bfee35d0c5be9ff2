/*
 * Keeps a box sale as a pending row in CAMAROTE_PENDENTE from before the service answers, then
 * either records it or drops it. Pendente checks the buyer's four fields and writes the pending
 * row. Registrar works in one transaction: it reads that row joined with its box, deletes the row,
 * writes the buyer, sold state and point of sale onto CAMAROTE, and adds one cash credit of the
 * box price. Descartar only deletes the pending row. After a catalogue download, Conciliar walks
 * every pending row and calls Registrar or Descartar, depending on which point of sale the
 * catalogue shows.
 */
#include "store/Tavo.PDV.VendaCamarote.BC.h"

#include "store/Tavo.PDV.Caixa.BC.h"
#include "framework/Tavo.Base.BC.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Logger.h"
#include "framework/Tavo.Text.h"
#include "store/Tavo.PDV.Database.h"

namespace tavo {

namespace {

const TLogPrefix kLogVendaCamarote("TPDVVendaCamaroteBC");

// The CAM_SITUACAO value of a sold box. Registrar writes it, and IsRegistrado and Conciliar
// compare against it.
const QString kVendido = QStringLiteral("Vendido");

} // namespace

void TPDVVendaCamaroteBC::Pendente(const TCamaroteVendaDTO& venda)
{
    // Each buyer field paired with its column name and the longest text that column takes. The
    // reference member binds to the DTO's own strings, which outlive the loop.
    const struct {
        const char* column;
        const QString& text;
        int size;
    } buyer[] = {{"CAM_VENDA_NOME", venda.comprador.nome, 100},
                 {"CAM_VENDA_CPF", venda.comprador.cpf, 18},
                 {"CAM_VENDA_TELEFONE", venda.comprador.telefone, 20},
                 {"CAM_VENDA_EMAIL", venda.comprador.email, 100}};
    // Every field is checked before anything is written, so a rejected buyer leaves no pending
    // row. The first field with a problem raises, naming its column.
    for (const auto& field : buyer)
        if (const QString problem = TextProblem(field.text, field.size); !problem.isEmpty())
            throw EPDVVendaCamaroteBCException(ColumnTextMessage(QString::fromLatin1(field.column), problem));
    // Stamped with the current clock. A second call for the same box overwrites the event, point
    // of sale, buyer and moment of the earlier pending sale.
    TPDVDatabase::Connection().exec(
        QStringLiteral("INSERT OR REPLACE INTO CAMAROTE_PENDENTE (CPE_CAM_ID, CPE_EVE_ID, CPE_POV_ID, CPE_NOME, "
                       "CPE_CPF, CPE_TELEFONE, CPE_EMAIL, CPE_DTHR) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {venda.camaroteId, venda.eventoId, venda.pontoVendaId, venda.comprador.nome, venda.comprador.cpf,
         venda.comprador.telefone, venda.comprador.email, Clock::now()});
}

void TPDVVendaCamaroteBC::Descartar(qint64 camId)
{
    TPDVDatabase::Connection().exec(QStringLiteral("DELETE FROM CAMAROTE_PENDENTE WHERE CPE_CAM_ID = ?"), {camId});
}

bool TPDVVendaCamaroteBC::IsPendente(qint64 camId)
{
    // True while any pending row names the box.
    return TPDVDatabase::Connection()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM CAMAROTE_PENDENTE WHERE CPE_CAM_ID = ?"), {camId})
               .toInt() > 0;
}

bool TPDVVendaCamaroteBC::IsRegistrado(qint64 camId, qint64 povId)
{
    // A box still pending does not count as recorded, even when the catalogue already shows it
    // sold to this point. Otherwise it must be sold, by povId, and flagged for the report
    // (CAM_RELATORIO = 1), which Registrar sets.
    return !IsPendente(camId) &&
           TPDVDatabase::Connection()
                   .scalar(QStringLiteral("SELECT COUNT(*) FROM CAMAROTE WHERE CAM_ID = ? AND CAM_SITUACAO = ? AND "
                                          "CAM_VENDA_PONTO = ? AND CAM_RELATORIO = 1"),
                           {camId, kVendido, povId})
                   .toInt() > 0;
}

bool TPDVVendaCamaroteBC::Registrar(qint64 camId)
{
    sql::Connection& db = TPDVDatabase::Connection();
    TPDVCaixaBC caixa;
    // The credit is added inside the same transaction as the box update, so the pending row, the
    // box and the cash book change together.
    return RunInTransaction<EPDVVendaCamaroteBCException>(db, [&] {
        const std::vector<QVariantMap> pendentes = db.rows(
            QStringLiteral("SELECT P.CPE_EVE_ID, P.CPE_POV_ID, P.CPE_NOME, P.CPE_CPF, P.CPE_TELEFONE, P.CPE_EMAIL, "
                           "C.CAM_VALOR, C.CAM_DESCRICAO FROM CAMAROTE_PENDENTE P JOIN CAMAROTE C ON C.CAM_ID = "
                           "P.CPE_CAM_ID WHERE P.CPE_CAM_ID = ?"),
            {camId});
        // No pending row means it was already recorded by the other caller, or dropped. Nothing is
        // written and the result is false.
        if (pendentes.empty())
            return false;
        const QVariantMap& p = pendentes.front();
        const qint64 eveId = p.value(QStringLiteral("CPE_EVE_ID")).toLongLong();
        const qint64 povId = p.value(QStringLiteral("CPE_POV_ID")).toLongLong();
        // Deleting the pending row inside the transaction is what makes a second Registrar for the
        // same box find nothing and return false.
        db.exec(QStringLiteral("DELETE FROM CAMAROTE_PENDENTE WHERE CPE_CAM_ID = ?"), {camId});
        // The buyer as typed here; a catalogue that already brought the
        // service's moment keeps it.
        db.exec(QStringLiteral("UPDATE CAMAROTE SET CAM_VENDA_DATAHORA = COALESCE(CAM_VENDA_DATAHORA, ?), "
                               "CAM_VENDA_NOME = ?, CAM_VENDA_CPF = ?, CAM_VENDA_TELEFONE = ?, CAM_VENDA_EMAIL = ?, "
                               "CAM_RELATORIO = 1, CAM_SITUACAO = ?, CAM_VENDA_PONTO = ? WHERE CAM_ID = ?"),
                {Clock::now(), p.value(QStringLiteral("CPE_NOME")), p.value(QStringLiteral("CPE_CPF")),
                 p.value(QStringLiteral("CPE_TELEFONE")), p.value(QStringLiteral("CPE_EMAIL")), kVendido, povId,
                 camId});
        // The credit goes to the point of sale and event saved with the pending sale, not to the
        // current ones. Its description is the box's, upper-cased, and the control id and UUID are
        // those the cash DAO finds for that pair.
        TPDVCaixaDAO& dao = caixa.GetPersistence();
        caixa.AddCredito(povId, eveId, Currency::fromVariant(p.value(QStringLiteral("CAM_VALOR"))),
                         p.value(QStringLiteral("CAM_DESCRICAO")).toString().toUpper(), dao.FindControleId(povId, eveId),
                         dao.FindControleUUID(povId, eveId));
        return true;
    });
}

QList<qint64> TPDVVendaCamaroteBC::Conciliar()
{
    sql::Connection& db = TPDVDatabase::Connection();
    QList<qint64> registrados;
    // COALESCE makes a sold box with no point of sale compare as 0. Unless the pending point is
    // also 0, its pending sale is then treated as sold elsewhere and dropped.
    const std::vector<QVariantMap> pendentes = db.rows(
        QStringLiteral("SELECT P.CPE_CAM_ID, P.CPE_POV_ID, C.CAM_SITUACAO, COALESCE(C.CAM_VENDA_PONTO, 0) AS PONTO "
                       "FROM CAMAROTE_PENDENTE P JOIN CAMAROTE C ON C.CAM_ID = P.CPE_CAM_ID"));
    for (const QVariantMap& p : pendentes) {
        if (p.value(QStringLiteral("CAM_SITUACAO")).toString() != kVendido)
            continue; // not sold yet: the service may still be handling it
        const qint64 camId = p.value(QStringLiteral("CPE_CAM_ID")).toLongLong();
        // Example: a pending row from point 7 is recorded when the catalogue shows point 7, and
        // dropped when it shows point 9.
        if (p.value(QStringLiteral("PONTO")).toLongLong() == p.value(QStringLiteral("CPE_POV_ID")).toLongLong()) {
            // Registrar returns false when the sale screen recorded the box meanwhile; that box is
            // then neither returned nor logged here.
            if (Registrar(camId)) {
                registrados << camId;
                Logger().Info(kLogVendaCamarote("Conciliar") + QStringLiteral("a venda do camarote %1, confirmada pelo "
                                             "servidor depois de uma resposta perdida, foi registrada com o seu "
                                             "crédito no caixa")
                                  .arg(camId));
            }
        } else {
            Descartar(camId);
            Logger().Info(kLogVendaCamarote("Conciliar") + QStringLiteral("o camarote %1 foi vendido por outro ponto de "
                                         "venda; a venda sem resposta deste terminal foi descartada")
                              .arg(camId));
        }
    }
    // Only the boxes this call recorded; dropped ones are only logged.
    return registrados;
}

} // namespace tavo
