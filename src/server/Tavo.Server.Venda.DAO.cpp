/*
 * Defines the venue database's sale record set and its write rules, filters it by barcode and
 * fills new sale rows. The record set is built once in the constructor, and every later call works
 * through the stored pointer.
 */
#include "server/Tavo.Server.Venda.DAO.h"

namespace tavo {

TServerVendaDAO::TServerVendaDAO(TServerConnection* connection) : TServerBaseDAO(connection)
{
    TServerRecordSet::Definition venda;
    venda.name = QStringLiteral("Venda");
    // The LEFT JOIN keeps a sale whose VEN_ING_ID matches no INGRESSO row, with its I. columns
    // null. Only VENDA columns are listed as written, so VEN_CHECKIN_DTHR and the joined ticket
    // fields are read but never sent back.
    venda.selectSql = QStringLiteral(
        "SELECT V.VEN_ID, V.VEN_POV_ID, V.VEN_ING_ID, V.VEN_EVE_ID, V.VEN_EAN, V.VEN_VALOR, V.VEN_TIPO, "
        "V.VEN_DTHR, V.VEN_ONLINE, V.VEN_ORIGEM, V.VEN_CHECKIN, V.VEN_QTDE_LIDA, V.VEN_CHECKIN_DTHR, "
        "I.ING_PASSAPORTE, I.ING_VIAS, I.ING_DESCRICAO, I.ING_TIPO "
        "FROM VENDA V LEFT JOIN INGRESSO I ON I.ING_ID = V.VEN_ING_ID");
    venda.table = QStringLiteral("VENDA");
    venda.keyColumn = QStringLiteral("VEN_ID");
    venda.sequence = QStringLiteral("SEQ_VEN_ID");
    venda.writtenColumns = {QStringLiteral("VEN_POV_ID"),  QStringLiteral("VEN_ING_ID"),
                            QStringLiteral("VEN_EVE_ID"),  QStringLiteral("VEN_EAN"),
                            QStringLiteral("VEN_VALOR"),   QStringLiteral("VEN_TIPO"),
                            QStringLiteral("VEN_DTHR"),    QStringLiteral("VEN_ONLINE"),
                            QStringLiteral("VEN_ORIGEM"),  QStringLiteral("VEN_CHECKIN"),
                            QStringLiteral("VEN_QTDE_LIDA")};
    venda.updateGuard = QStringLiteral("VEN_CHECKIN IS NULL OR VEN_CHECKIN <> 1");
    m_venda = &AddServerRecordSet(std::move(venda));
}

void TServerVendaDAO::FilterVendaByBarCode(const QString& barCode)
{
    // Only the check trims: " 123 " passes and is searched with its spaces.
    if (barCode.trimmed().isEmpty())
        throw EServerVendaDAOException(QStringLiteral("Nenhum código de barra foi informado para filtragem!"));
    m_venda->Open(QStringLiteral("V.VEN_EAN = ?"), {barCode}, QStringLiteral("V.VEN_ID"));
}

void TServerVendaDAO::AfterInsert(TServerRecordSet& recordSet, TTavoRow& row)
{
    if (&recordSet != m_venda)
        return;
    row.Set(QStringLiteral("VEN_ONLINE"), 0);
    row.Set(QStringLiteral("VEN_QTDE_LIDA"), 0);
}

} // namespace tavo
