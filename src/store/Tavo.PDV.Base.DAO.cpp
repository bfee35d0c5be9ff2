/*
 * Gives the terminal's data modules their thread's connection and the key and defaults of each
 * table's new rows. Builds merge tables whose new rows start from those defaults, and supplies the
 * per-kind upload locks and the cash control identifier. MergeTable goes through the virtual
 * AfterInsert, so a module that overrides it changes the defaults of both its inserts and its
 * merge tables; the category module does this with an empty body.
 */
#include "store/Tavo.PDV.Base.DAO.h"

#include "framework/Tavo.Clock.h"
#include "framework/Tavo.Helpful.h"
#include "store/Tavo.PDV.Database.h"

#include <QUuid>

namespace tavo {

sql::Connection* TPDVBaseDAO::GetConnection() { return &TPDVDatabase::Connection(); }

void TPDVBaseDAO::AfterInsert(TTavoRecordSet& recordSet, TTavoRow& row)
{
    ApplyInsertDefaults(Connection(), recordSet.Table(), row);
}

TPDVMergeTable TPDVBaseDAO::MergeTable(TTavoRecordSet& recordSet, const QString& groupColumn)
{
    // Every field starts null and AfterInsert then fills what it knows. Because the call is
    // virtual, the module's override decides the defaults, so for CATEGORIA, whose override is
    // empty, every default stays null.
    TTavoRow defaults;
    for (const TTavoField& field : recordSet.Fields())
        defaults.SetNull(field.name);
    AfterInsert(recordSet, defaults);
    return TPDVMergeTable(Connection(), recordSet, defaults, groupColumn);
}

std::mutex& UploadMutex(TUploadKind kind)
{
    // One mutex per enum value, indexed by its underlying int; the array is sized to the three
    // values of TUploadKind.
    static std::mutex mutexes[3];
    return mutexes[static_cast<int>(kind)];
}

QString NewControleId()
{
    return Md5Hex(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
}

void ApplyInsertDefaults(sql::Connection& connection, const QString& table, TTavoRow& row)
{
    // Read once so that every date column set below for the row holds the same instant.
    const QDateTime now = Clock::now();
    if (table == QLatin1String("VENDA")) {
        row.Set(QStringLiteral("VEN_ID"), connection.nextId(table, QStringLiteral("VEN_ID")));
        row.Set(QStringLiteral("VEN_ONLINE"), QStringLiteral("N"));
        row.Set(QStringLiteral("VEN_IMPRESSA"), QStringLiteral("N"));
        row.Set(QStringLiteral("VEN_VALOR"), QVariant::fromValue(Currency()));
        row.Set(QStringLiteral("VEN_DTHR"), now);
        row.Set(QStringLiteral("VEN_TIPO"), QStringLiteral("N/D"));
        row.Set(QStringLiteral("VEN_RELATORIO"), true);
    } else if (table == QLatin1String("CAIXA")) {
        row.Set(QStringLiteral("CAX_ID"), connection.nextId(table, QStringLiteral("CAX_ID")));
        row.Set(QStringLiteral("CAX_DTHR"), now);
        row.Set(QStringLiteral("CAX_TIPO"), 1);
        row.Set(QStringLiteral("CAX_VALOR"), QVariant::fromValue(Currency()));
        row.Set(QStringLiteral("CAX_ONLINE"), QStringLiteral("N"));
        row.Set(QStringLiteral("CAX_RELATORIO"), true);
    } else if (table == QLatin1String("CAIXA_CONTROLE")) {
        row.Set(QStringLiteral("CAC_ID"), connection.nextId(table, QStringLiteral("CAC_ID")));
        row.Set(QStringLiteral("CAC_DTHR_ABERTURA"), now);
        row.Set(QStringLiteral("CAC_ONLINE"), QStringLiteral("N"));
        row.Set(QStringLiteral("CAC_CONTROLE_ID"), NewControleId());
    } else if (table == QLatin1String("INGRESSO_REIMPRESSAO")) {
        row.Set(QStringLiteral("IRE_ID"), connection.nextId(table, QStringLiteral("IRE_ID")));
        row.Set(QStringLiteral("IRE_DATA_HORA"), now);
        row.Set(QStringLiteral("IRE_ONLINE"), 0);
    } else if (table == QLatin1String("PROMOTER")) {
        row.Set(QStringLiteral("PRO_ID"), connection.nextId(table, QStringLiteral("PRO_ID")));
    }
}

} // namespace tavo
