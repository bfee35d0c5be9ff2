#pragma once

#include "CentralSim.h"
#include "support/LocalDatabaseFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <vector>

namespace tavo::test {

// A fresh local database bound to the seeded web point of sale, and the
// central-service simulator on a loopback port serving the repository's
// catalogue, which a test may change before each download.
class CatalogueFixture : public LocalDatabaseFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    static QString ApiKey() { return QStringLiteral("LOJACENTRO0000000000000000000011"); }
    static constexpr qint64 PontoVendaId = 11;

    // Changes the published catalogue (takes effect at once).
    void EditEvento(qint64 eventoId, const std::function<void(QJsonObject&)>& edit);
    void EditIngresso(qint64 eventoId, qint64 ingressoId, const std::function<void(QJsonObject&)>& edit);
    void EditCamarote(qint64 eventoId, qint64 camaroteId, const std::function<void(QJsonObject&)>& edit);
    void RemoveIngresso(qint64 eventoId, qint64 ingressoId);
    // The events published for this point of sale.
    void PublishOnly(const QList<qint64>& eventoIds);
    // Back to the repository's catalogue.
    void RestoreSeed();

    void Download();

    // Every row of a table as text ("column=type:value" per column), ordered
    // by its key, so that two snapshots compare the stored content exactly.
    static QStringList Dump(const QString& table);
    // The catalogue's tables dumped one after the other.
    static QStringList DumpCatalogue();
    // The whole database, every table.
    static QStringList DumpDatabase();

    // One column of the row with that key.
    static QVariant Value(const QString& table, const QString& keyColumn, qint64 id, const QString& column);
    static QString Excluido(const QString& table, qint64 id);
    // Keys of a table whose flag holds "S" / "N".
    static QList<qint64> Keys(const QString& sql);

    centralsim::CentralSim m_sim;
    QJsonObject m_seed;
    QJsonObject m_original;

private:
    void Publish();
    void EditList(qint64 eventoId, const QString& listKey, qint64 itemId,
                  const std::function<void(QJsonArray&, qsizetype)>& edit);
};

} // namespace tavo::test
