/*
 * Sets up the catalogue tests: SetUp reads the simulator's seed JSON, keeps an untouched copy in
 * m_original and a working copy in m_seed, starts the simulator and points the program's web
 * settings at its port. Every Edit helper changes m_seed through EditEvento, which writes the
 * change back and republishes it, so an edit is visible to the next Download. Dump, Value,
 * Excluido and Keys read the local database back through the shared connection, so tests can
 * compare stored rows as text.
 */
#include "CatalogueFixture.h"

#include "store/Tavo.PDV.Database.h"
#include "store/Tavo.PDV.Evento.BC.h"
#include "support/LocalSeed.h"

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

namespace tavo::test {

// The base fixture must prepare the database and program folder before the properties file is
// written into it.
void CatalogueFixture::SetUp()
{
    LocalDatabaseFixture::SetUp();
    QFile file(QStringLiteral(CENTRAL_SIM_SEED_DIR "/catalogo.json"));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the simulator's seed");
    // A seed that is not valid JSON yields a null document whose object() is empty, not an
    // exception.
    m_original = QJsonDocument::fromJson(file.readAll()).object();
    m_seed = m_original;
    m_sim.LoadSeed(m_seed);
    // Start returns the port the simulator listens on; writing it to TavoWeb.properties makes the
    // program's web client reach the simulator on loopback.
    const int port = m_sim.Start();
    programFolder().write(QStringLiteral("TavoWeb.properties"),
                          QStringLiteral("Web.Host=127.0.0.1\nWeb.Port=%1\n").arg(port).toUtf8());
    // Registers point of sale 11 with the fixture's key, the same key PublishOnly uses to choose
    // which events the simulator serves.
    SeedPontoVenda(PontoVendaId, ApiKey());
}

void CatalogueFixture::TearDown()
{
    // The simulator stops before the base teardown, the reverse of SetUp's order.
    m_sim.Stop();
    LocalDatabaseFixture::TearDown();
}

// LoadSeed replaces what the simulator served with the whole current m_seed, so each edit is
// published in full, not as a delta.
void CatalogueFixture::Publish() { m_sim.LoadSeed(m_seed); }

void CatalogueFixture::RestoreSeed()
{
    // Discards every edit and every PublishOnly choice made so far in the test.
    m_seed = m_original;
    Publish();
}

void CatalogueFixture::EditEvento(qint64 eventoId, const std::function<void(QJsonObject&)>& edit)
{
    // QJsonArray and QJsonObject are values: the event is copied out, edited, put back into the
    // array and the array written back into m_seed; skipping any of these writes leaves m_seed
    // unchanged.
    QJsonArray eventos = m_seed.value(QStringLiteral("eventos")).toArray();
    for (qsizetype i = 0; i < eventos.size(); ++i) {
        QJsonObject evento = eventos[i].toObject();
        // Only the first event with a matching id is edited; the loop returns right after it.
        if (evento.value(QStringLiteral("id")).toInteger() != eventoId)
            continue;
        edit(evento);
        eventos[i] = evento;
        m_seed.insert(QStringLiteral("eventos"), eventos);
        Publish();
        return;
    }
    // Reached only when no event has the id, so a mistyped id fails the test instead of editing
    // nothing.
    throw std::runtime_error("no such event in the seed");
}

void CatalogueFixture::EditList(qint64 eventoId, const QString& listKey, qint64 itemId,
                                const std::function<void(QJsonArray&, qsizetype)>& edit)
{
    // Runs inside EditEvento's callback, so the edited list is stored into the event and then
    // published by EditEvento; EditList(101, "ingressos", 1002, ...) finds the item with id 1002
    // in event 101's ingressos.
    EditEvento(eventoId, [&](QJsonObject& evento) {
        QJsonArray list = evento.value(listKey).toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].toObject().value(QStringLiteral("id")).toInteger() == itemId) {
                edit(list, i);
                evento.insert(listKey, list);
                return;
            }
        }
        // Thrown inside the callback, this leaves EditEvento before its write-back and Publish, so
        // m_seed keeps its earlier state.
        throw std::runtime_error("no such item in the seed");
    });
}

void CatalogueFixture::EditIngresso(qint64 eventoId, qint64 ingressoId, const std::function<void(QJsonObject&)>& edit)
{
    // The same copy, edit and write-back pattern one level deeper: the item at index i is copied
    // out and stored again after edit.
    EditList(eventoId, QStringLiteral("ingressos"), ingressoId, [&](QJsonArray& list, qsizetype i) {
        QJsonObject item = list[i].toObject();
        edit(item);
        list[i] = item;
    });
}

void CatalogueFixture::EditCamarote(qint64 eventoId, qint64 camaroteId, const std::function<void(QJsonObject&)>& edit)
{
    EditList(eventoId, QStringLiteral("camarotes"), camaroteId, [&](QJsonArray& list, qsizetype i) {
        QJsonObject item = list[i].toObject();
        edit(item);
        list[i] = item;
    });
}

void CatalogueFixture::RemoveIngresso(qint64 eventoId, qint64 ingressoId)
{
    // Removing shifts later items down, but EditList returns right after the first match, so the
    // shifted index is not used again.
    EditList(eventoId, QStringLiteral("ingressos"), ingressoId, [](QJsonArray& list, qsizetype i) { list.removeAt(i); });
}

void CatalogueFixture::PublishOnly(const QList<qint64>& eventoIds)
{
    // The ids replace only this key's entry in eventosPorPontoVenda; an empty list publishes no
    // event for this point of sale.
    QJsonArray ids;
    for (const qint64 id : eventoIds)
        ids.append(id);
    QJsonObject map = m_seed.value(QStringLiteral("eventosPorPontoVenda")).toObject();
    map.insert(ApiKey(), ids);
    m_seed.insert(QStringLiteral("eventosPorPontoVenda"), map);
    Publish();
}

void CatalogueFixture::Download()
{
    TPDVEventoBC bc;
    bc.Download();
}

QStringList CatalogueFixture::Dump(const QString& table)
{
    sql::Connection& connection = TPDVDatabase::Connection();
    // ORDER BY 1 sorts on the first column, so two dumps of the same content list lines in the
    // same order; the table name is formatted into the SQL text, not bound.
    sql::Statement statement = connection.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    QStringList lines;
    while (statement.step()) {
        QStringList cells;
        for (int c = 0; c < statement.columnCount(); ++c) {
            const QVariant value = statement.value(c);
            // Blobs become hex so pictures compare as text; other values use their string form.
            const QString text = value.typeId() == QMetaType::QByteArray ? QString::fromLatin1(value.toByteArray().toHex())
                                                                         : value.toString();
            // Each cell records column, stored type and value, such as "IVI_VALOR=double:12.5"; a
            // null shows as type "null", which tells null from an empty string and an integer 0
            // from a real 0.
            cells << QStringLiteral("%1=%2:%3").arg(statement.columnName(c),
                                                    value.isNull() ? QStringLiteral("null")
                                                                   : QString::fromLatin1(value.typeName()),
                                                    text);
        }
        lines << table + QStringLiteral(" ") + cells.join(QStringLiteral(" | "));
    }
    return lines;
}

QStringList CatalogueFixture::DumpCatalogue()
{
    QStringList lines;
    for (const char* table : {"CATEGORIA", "ORGANIZADOR", "EVENTO", "INGRESSO", "INGRESSO_VIA", "CAMAROTE",
                              "CAMAROTE_VIA"})
        lines << Dump(QString::fromLatin1(table));
    return lines;
}

QStringList CatalogueFixture::DumpDatabase()
{
    QStringList lines;
    // Lists the tables of the SQLite database by name, so a whole-database snapshot has a stable
    // order.
    for (const QVariantMap& row : TPDVDatabase::Connection().rows(
             QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
        lines << Dump(row.value(QStringLiteral("name")).toString());
    return lines;
}

QVariant CatalogueFixture::Value(const QString& table, const QString& keyColumn, qint64 id, const QString& column)
{
    // Column, table and key column are formatted into the SQL; only the id is bound.
    return TPDVDatabase::Connection().scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column, table, keyColumn), {id});
}

QString CatalogueFixture::Excluido(const QString& table, qint64 id)
{
    // Maps the three tables that carry an exclusion flag to their column prefix:
    // Excluido("INGRESSO", 1002) reads ING_EXCLUIDO where ING_ID = 1002.
    static const QMap<QString, QString> prefix{
        {QStringLiteral("EVENTO"), QStringLiteral("EVE")},
        {QStringLiteral("INGRESSO"), QStringLiteral("ING")},
        {QStringLiteral("CAMAROTE"), QStringLiteral("CAM")}};
    const QString p = prefix.value(table);
    return Value(table, p + QStringLiteral("_ID"), id, p + QStringLiteral("_EXCLUIDO")).toString();
}

QList<qint64> CatalogueFixture::Keys(const QString& sql)
{
    QList<qint64> keys;
    // Takes the first column of each row as an integer, so a SELECT COUNT(*) gives a one-element
    // list read with value(0).
    for (const QVariantMap& row : TPDVDatabase::Connection().rows(sql))
        keys << row.first().toLongLong();
    return keys;
}

} // namespace tavo::test
