/*
 * Holds the terminal's single point-of-sale row in one shared instance that is built on first use
 * and loads the row as it is built. Readers copy the row under `m_mutex` and pick columns from
 * that copy. `Download` asks the service for a record by key, `Save` maps it to columns, and
 * `SaveRow` writes them in one transaction; after a failure the record set is fetched again from
 * the database.
 */
#include "store/Tavo.PDV.PontoVenda.BC.h"

#include "framework/Tavo.Aspect.Logging.h"
#include "web/Tavo.Web.DTO.h"
#include "web/Tavo.Web.Resource.h"

#include <memory>

namespace tavo {
namespace {
// Guards only the creation and reset of `g_instance`; the row itself is guarded by each instance's
// `m_mutex`.
std::mutex g_instanceMutex;
std::unique_ptr<TPDVPontoVendaBC> g_instance;
} // namespace

// The first call builds the instance, whose constructor fetches the row. A reference taken before
// `ResetInstance` must not be used after it, because the object it points to is destroyed.
TPDVPontoVendaBC& PontoVendaBC()
{
    std::lock_guard lock(g_instanceMutex);
    if (!g_instance)
        g_instance = std::make_unique<TPDVPontoVendaBC>();
    return *g_instance;
}

void TPDVPontoVendaBC::ResetInstance()
{
    std::lock_guard lock(g_instanceMutex);
    g_instance.reset();
}

// No lock is taken here: the object is built under `g_instanceMutex` and no other thread can reach
// it yet.
TPDVPontoVendaBC::TPDVPontoVendaBC() { RefreshLocked(); }

void TPDVPontoVendaBC::RefreshLocked() const
{
    // The caller must hold `m_mutex` or be the constructor.
    GetPersistence().FetchAll(&GetPersistence().PontoVenda());
}

void TPDVPontoVendaBC::Refresh()
{
    std::lock_guard lock(m_mutex);
    RefreshLocked();
}

// Returns a copy, so callers read it after the lock is released. Each accessor below calls this
// separately, so two accessors in a row may see different rows if `SaveRow` runs between them.
TTavoRow TPDVPontoVendaBC::Row() const
{
    std::lock_guard lock(m_mutex);
    TTavoRecordSet& set = GetPersistence().PontoVenda();
    if (set.IsEmpty())
        return {};
    return set.Rows().front();
}

qint64 TPDVPontoVendaBC::Id() const { return Row().AsInt64(QStringLiteral("POV_ID")); }
QString TPDVPontoVendaBC::Descricao() const { return Row().AsString(QStringLiteral("POV_DESCRICAO")); }
QString TPDVPontoVendaBC::ApiKey() const { return Row().AsString(QStringLiteral("POV_APIKEY")); }

// Only the exact text "Ativo" counts; any other situation, or an empty row, gives false.
bool TPDVPontoVendaBC::IsActive() const { return Row().AsString(QStringLiteral("POV_SITUACAO")) == QLatin1String("Ativo"); }
bool TPDVPontoVendaBC::IsBilheteria() const { return Row().AsBoolean(QStringLiteral("POV_BILHETERIA")); }
bool TPDVPontoVendaBC::IsPromoter() const { return Row().AsBoolean(QStringLiteral("POV_PROMOTER")); }
bool TPDVPontoVendaBC::IsCaixaObrigatorio() const { return Row().AsBoolean(QStringLiteral("POV_CAIXA_OBRIGATORIO")); }

bool TPDVPontoVendaBC::IsBound() const
{
    // Reads the row once, so both tests see the same row.
    const TTavoRow row = Row();
    return row.Has(QStringLiteral("POV_ID")) && !row.AsString(QStringLiteral("POV_APIKEY")).isEmpty();
}

// Keeps the row and its `POV_ID` and blanks only the key, so `IsBound` turns false while `Id`
// still reads the old point of sale.
void TPDVPontoVendaBC::ClearBinding()
{
    std::lock_guard lock(m_mutex);
    TTavoRecordSet& set = GetPersistence().PontoVenda();
    if (set.IsEmpty())
        return;
    set.First();
    set.Edit();
    set.Current().Set(QStringLiteral("POV_APIKEY"), QString());
    set.Post();
}

void TPDVPontoVendaBC::SaveRow(const TTavoRow& values)
{
    std::lock_guard lock(m_mutex);
    TTavoRecordSet& set = GetPersistence().PontoVenda();
    try {
        RunInTransaction<EPDVPontoVendaBCException>(GetPersistence().Connection(), [&] {
            // The table holds one row at most: another point of sale replaces it.
            GetPersistence().Connection().exec(QStringLiteral("DELETE FROM PONTO_VENDA WHERE POV_ID <> ?"),
                                               {values.Value(QStringLiteral("POV_ID"))});
            // Reopened after the DELETE, so the set shows what is left in the table.
            set.Open();
            TTavoRow* row = nullptr;
            if (set.IsEmpty()) {
                row = &set.Insert();
            } else {
                set.First();
                set.Edit();
                row = &set.Current();
            }
            // Only columns present in `values` are written. On an edit the other columns keep
            // their stored values; on an insert they get no local defaults, because the DAO's
            // `AfterInsert` does nothing.
            for (const auto& field : set.Fields())
                if (values.Has(field.name))
                    row->Set(field.name, values.Value(field.name));
            set.Post();
        });
    } catch (...) {
        // A rollback leaves the database unchanged but may leave the set in its edited state;
        // fetching again brings the two back in line before the same exception is rethrown.
        RefreshLocked(); // the previous row stays what the database holds
        throw;
    }
}

void TPDVPontoVendaBC::Download(const QString& pApiKey)
{
    TLoggingAspect::Invoke(this, "Download", {SecretTraceParam(QStringLiteral("pApiKey"), QStringLiteral("string"), pApiKey)},
                           [&] {
                               const std::optional<TPontoVendaDTO> record = NewPontoVendaResource()->Find(pApiKey);
                               if (!record)
                                   throw EPDVPontoVendaBCException(
                                       QStringLiteral("Nenhum ponto de venda foi localizado!"));
                               // The pointer refers to the value inside `record`, which lives
                               // until this lambda ends.
                               Save(&*record);
                           });
}

// The stored key is read under the lock, and the lock is released before the service is called.
void TPDVPontoVendaBC::Download() { Download(ApiKey()); }

void TPDVPontoVendaBC::Save(const TPontoVendaDTO* record)
{
    if (!record)
        return;
    // The key stored is `record->apikey`, the one the service returned, not necessarily the one
    // passed to `Download`.
    TTavoRow row;
    row.Set(QStringLiteral("POV_ID"), record->id);
    row.Set(QStringLiteral("POV_DESCRICAO"), record->descricao);
    row.Set(QStringLiteral("POV_SITUACAO"), record->situacao);
    row.Set(QStringLiteral("POV_RESPONSAVEL"), record->responsavel);
    row.Set(QStringLiteral("POV_EMAIL"), record->email);
    row.Set(QStringLiteral("POV_FONE"), record->fone);
    row.Set(QStringLiteral("POV_CEP"), record->cep);
    row.Set(QStringLiteral("POV_ENDERECO"), record->endereco);
    row.Set(QStringLiteral("POV_COMPLEMENTO"), record->complemento);
    row.Set(QStringLiteral("POV_ENDNRO"), record->endnro);
    row.Set(QStringLiteral("POV_BAIRRO"), record->bairro);
    row.Set(QStringLiteral("POV_CIDADE"), record->cidade);
    row.Set(QStringLiteral("POV_UF"), record->uf);
    row.Set(QStringLiteral("POV_APIKEY"), record->apikey);
    row.Set(QStringLiteral("POV_BILHETERIA"), record->bilheteria);
    row.Set(QStringLiteral("POV_PROMOTER"), record->promoter);
    row.Set(QStringLiteral("POV_CAIXA_OBRIGATORIO"), record->caixaObrigatorio);
    SaveRow(row);
}

bool TPDVPontoVendaBC::ExistsOnServer()
{
    try {
        // False only when the service answers and finds no record for the key.
        return NewPontoVendaResource()->Find(ApiKey()).has_value();
    } catch (...) {
        return true;
    }
}

} // namespace tavo
