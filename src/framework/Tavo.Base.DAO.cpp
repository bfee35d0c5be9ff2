/*
 * Implements the operations every data module shares on the record sets it owns. AddRecordSet
 * creates a record set and keeps it. RecordSet looks a set up by name. FetchAll, FilterById and
 * OpenEmpty open a set, and each reports a missing set or key field as ETavoBaseDAOException. The
 * overloads that take a name resolve it through RecordSet first, so an unknown name fails the same
 * way as a null set. Query reaches the database only through Connection, which fails when
 * GetConnection gives nothing.
 */
#include "framework/Tavo.Base.DAO.h"

namespace tavo {

TTavoBaseDAO::TTavoBaseDAO() : m_registration(this) {}

TTavoBaseDAO::~TTavoBaseDAO() = default;

sql::Connection& TTavoBaseDAO::Connection()
{
    sql::Connection* connection = GetConnection();
    if (!connection)
        throw ETavoBaseDAOException(QStringLiteral("Nenhuma conexão foi definida para o acesso aos dados!"));
    return *connection;
}

TTavoRecordSet* TTavoBaseDAO::RecordSet(const QString& name)
{
    // Names are compared case-insensitively, so "Itens" and "ITENS" find the same set. When two
    // sets differ only in case, the one added first wins.
    for (auto& recordSet : m_recordSets)
        if (recordSet->Name().compare(name, Qt::CaseInsensitive) == 0)
            return recordSet.get();
    return nullptr;
}

void TTavoBaseDAO::FetchAll(TTavoRecordSet* recordSet)
{
    if (!recordSet)
        throw ETavoBaseDAOException(QStringLiteral("Nenhum DataSet foi informado para filtragem!"));
    recordSet->Open();
}

// An unknown name makes RecordSet return nullptr, so FetchAll throws its "no DataSet" failure.
void TTavoBaseDAO::FetchAll(const QString& recordSetName) { FetchAll(RecordSet(recordSetName)); }

void TTavoBaseDAO::FilterById(TTavoRecordSet* recordSet, qint64 id)
{
    if (!recordSet)
        throw ETavoBaseDAOException(QStringLiteral("Nenhum DataSet foi informado para filtragem!"));
    const TTavoField* key = recordSet->KeyField();
    if (!key)
        throw ETavoBaseDAOException(QStringLiteral("Nenhum campo foi definido como chave em seu DataSet!"));
    // The key field's name becomes the filter "<key> = ?", with the id bound as its only value.
    recordSet->Open(key->name + QStringLiteral(" = ?"), {id});
}

void TTavoBaseDAO::FilterById(const QString& recordSetName, qint64 id) { FilterById(RecordSet(recordSetName), id); }

// The set is opened filtered by key 0, which gives an open set with no rows unless a row really
// has key 0.
void TTavoBaseDAO::OpenEmpty(TTavoRecordSet* recordSet) { FilterById(recordSet, 0); }

void TTavoBaseDAO::OpenEmpty(const QString& recordSetName) { OpenEmpty(RecordSet(recordSetName)); }

std::vector<TTavoRow> TTavoBaseDAO::Query(const QString& text, const QVariantList& values)
{
    return ToRows(Connection().table(text, values));
}

void TTavoBaseDAO::AfterInsert(TTavoRecordSet&, TTavoRow&) {}

TTavoRecordSet& TTavoBaseDAO::AddRecordSet(const QString& name, const QString& table, std::vector<TTavoField> fields)
{
    // The set gets a reference to this module. The vector holds unique_ptrs, so the sets
    // themselves never move when it grows, and the returned reference stays valid for the module's
    // whole life.
    m_recordSets.push_back(std::make_unique<TTavoRecordSet>(*this, name, table, std::move(fields)));
    return *m_recordSets.back();
}

} // namespace tavo
