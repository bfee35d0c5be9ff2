// A catalogue download with a record the terminal cannot store faithfully is
// refused whole: nothing of it is merged, the catalogue stays as it was, and
// the log and the message name the record and the key.
#include "framework/Tavo.Logger.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CentralSimFixture.h"
#include "support/TerminalFixture.h"
#include "sync/Tavo.PDV.Synchronize.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

using namespace tavo;

namespace {

using Edit = std::function<void(QJsonArray& eventos)>;

// Fixture with a bound web point of sale whose catalogue has already been downloaded from the
// seed. It keeps a copy of that seed to edit and republish for each case.
class HostileCatalogue : public test::TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        ConfigureLogger();
        // The seed is read from the same file the simulator was loaded with, so every edited
        // publish starts from the catalogue already stored.
        QFile file(test::CentralSimFixture::SeedFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        m_seed = QJsonDocument::fromJson(file.readAll()).object();
        bind(WebKey());
        // This first download fills the catalogue that every case is compared against.
        SyncEventos();
    }

    // Publishes the seed with `edit` applied to its events.
    void publish(const Edit& edit)
    {
        // Each publish edits a copy of m_seed, so edits from earlier cases never accumulate.
        QJsonObject seed = m_seed;
        QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
        edit(eventos);
        seed.insert(QStringLiteral("eventos"), eventos);
        // Every event is published to every point of sale: an edited id stays in the answer.
        seed.remove(QStringLiteral("eventosPorPontoVenda"));
        m_sim.LoadSeed(seed);
    }

    // Every row of the catalogue tables, as text.
    static QStringList catalogue()
    {
        QStringList lines;
        // Rows are ordered by their first column and cells follow the row map's key order, so two
        // snapshots compare equal only when every stored value matches.
        for (const char* table :
             {"CATEGORIA", "ORGANIZADOR", "EVENTO", "INGRESSO", "INGRESSO_VIA", "CAMAROTE", "CAMAROTE_VIA"}) {
            for (const QVariantMap& row : TPDVDatabase::Connection().rows(
                     QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QLatin1String(table)))) {
                QStringList cells;
                for (auto it = row.begin(); it != row.end(); ++it)
                    cells << it.key() + QLatin1Char('=') + it.value().toString();
                lines << QLatin1String(table) + QLatin1Char(' ') + cells.join(QLatin1Char('|'));
            }
        }
        return lines;
    }

    // The log file is read from the program folder each time, so each check sees every line
    // written so far.
    QString log() { return QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt"))); }

    QJsonObject m_seed;
};

// Applies `change` to the event `eventoId`.
Edit Evento(qint64 eventoId, const std::function<void(QJsonObject&)>& change)
{
    // The lambda captures by value so the Edit outlives this call. Every event with that id is
    // changed; an id that matches nothing leaves the list as it was.
    return [=](QJsonArray& eventos) {
        for (qsizetype i = 0; i < eventos.size(); ++i) {
            QJsonObject evento = eventos[i].toObject();
            if (evento.value(QStringLiteral("id")).toInteger() != eventoId)
                continue;
            change(evento);
            // QJsonArray elements are read as copies, so the changed object has to be written back
            // into the list.
            eventos[i] = evento;
        }
    };
}

// Applies `change` to item `index` of the list `key` of the event `eventoId`.
Edit Item(qint64 eventoId, const char* key, int index, const std::function<void(QJsonObject&)>& change)
{
    // Read, change, write back at each level: the item goes back into its list and the list back
    // into the event, or the change is lost.
    return Evento(eventoId, [=](QJsonObject& evento) {
        QJsonArray list = evento.value(QLatin1String(key)).toArray();
        QJsonObject item = list[index].toObject();
        change(item);
        list[index] = item;
        evento.insert(QLatin1String(key), list);
    });
}

// Applies `change` to copy 0 of ticket type `index` of event 101.
Edit Via(int index, const std::function<void(QJsonObject&)>& change)
{
    // Always event 101: `index` picks the ticket type, and the copy is always the first of its
    // list.
    return Item(101, "ingressos", index, [=](QJsonObject& ingresso) {
        QJsonArray vias = ingresso.value(QStringLiteral("vias")).toArray();
        QJsonObject via = vias[0].toObject();
        change(via);
        vias[0] = via;
        ingresso.insert(QStringLiteral("vias"), vias);
    });
}

// Set and Remove build single-key edits that Evento, Item and Via apply at the chosen level.
std::function<void(QJsonObject&)> Set(const char* key, const QJsonValue& value)
{
    return [=](QJsonObject& o) { o.insert(QLatin1String(key), value); };
}

std::function<void(QJsonObject&)> Remove(const char* key)
{
    return [=](QJsonObject& o) { o.remove(QLatin1String(key)); };
}

TEST_F(HostileCatalogue, EveryInvalidRecordIsRefusedWithTheCatalogueUnchanged)
{
    // 201 characters, one past the limit of 200 that the expected message names for an event name.
    const QString longText(201, QLatin1Char('x'));
    const struct {
        const char* what;
        Edit edit;
        const char* message; // part of the message: the record's place and key
    } cases[] = {
        {"event without id", Evento(101, Remove("id")), "eventos[0].id: chave obrigatória ausente"},
        {"event id null", Evento(101, Set("id", QJsonValue::Null)), "eventos[0].id: chave obrigatória sem valor"},
        {"event id 0", Evento(101, Set("id", 0)), "eventos[0].id (evento 0): identificador inválido (0)"},
        {"negative event id", Evento(102, Set("id", -102)), "eventos[1].id (evento -102): identificador inválido"},
        {"event name null", Evento(101, Set("nome", QJsonValue::Null)), "eventos[0].nome: chave obrigatória sem valor"},
        {"blank event name", Evento(101, Set("nome", "   ")), "eventos[0].nome (evento 101): texto obrigatório vazio"},
        {"event name too long", Evento(101, Set("nome", longText)),
         "eventos[0].nome (evento 101): texto com 201 caracteres, o limite é 200"},
        {"huge event name", Evento(103, Set("nome", QString(1000000, QLatin1Char('n')))),
         "eventos[2].nome (evento 103): texto com 1000000 caracteres"},
        {"state code too long", Evento(101, Set("uf", "GOI")), "eventos[0].uf (evento 101): texto com 3 caracteres"},
        {"category without name", Evento(101, Set("categoria", QJsonObject{{"id", 3}})),
         "eventos[0].categoria.descricao (evento 101): texto obrigatório vazio ou nulo"},
        {"organizer name too long", Evento(102, [&](QJsonObject& e) {
             // The organizer is a nested object, so it is read, edited and inserted back whole.
             QJsonObject org = e.value(QStringLiteral("organizador")).toObject();
             org.insert(QStringLiteral("nome"), QString(101, QLatin1Char('o')));
             e.insert(QStringLiteral("organizador"), org);
         }),
         "eventos[1].organizador.nome (evento 102): texto com 101 caracteres"},
        {"ticket type without price", Item(101, "ingressos", 0, Remove("vlrNormal")),
         "eventos[0].ingressos[0].vlrNormal: chave obrigatória ausente"},
        {"price that is text", Item(101, "ingressos", 0, Set("vlrMeia", "quarenta")),
         "eventos[0].ingressos[0].vlrMeia: esperado um valor numérico"},
        {"price beyond any sale", Item(101, "ingressos", 0, Set("vlrOutro", 1e300)),
         "eventos[0].ingressos[0].vlrOutro: valor fora do intervalo aceito"},
        {"negative normal price", Item(101, "ingressos", 1, Set("vlrNormal", -0.01)),
         "eventos[0].ingressos[1].vlrNormal (evento 101, ingresso 1002): valor negativo"},
        {"negative price", Item(101, "ingressos", 1, Set("vlrMeia", -10)),
         "eventos[0].ingressos[1].vlrMeia (evento 101, ingresso 1002): valor negativo"},
        {"negative other price", Item(101, "ingressos", 1, Set("vlrOutro", -25)),
         "eventos[0].ingressos[1].vlrOutro (evento 101, ingresso 1002): valor negativo"},
        {"negative quantity", Item(102, "ingressos", 2, Set("qtde", -1)),
         "eventos[1].ingressos[2].qtde (evento 102, ingresso 1103): valor negativo (-1)"},
        {"ticket type without id", Item(101, "ingressos", 0, Remove("id")),
         "eventos[0].ingressos[0].id: chave obrigatória ausente"},
        {"ticket type name null", Item(101, "ingressos", 0, Set("descricao", QJsonValue::Null)),
         "eventos[0].ingressos[0].descricao: chave obrigatória sem valor"},
        {"situation too long", Item(101, "ingressos", 0, Set("situacao", "Disponível para venda")),
         "eventos[0].ingressos[0].situacao (evento 101, ingresso 1001): texto com 21 caracteres, o limite é 10"},
        {"box-office flag that is a number", Item(101, "ingressos", 0, Set("bilheteria", 1)),
         "eventos[0].ingressos[0].bilheteria: esperado true ou false"},
        {"copy without label", Via(0, Set("descricao", QJsonValue::Null)),
         "eventos[0].ingressos[0].vias[0].descricao (evento 101, ingresso 1001, via 5001): texto obrigatório vazio"},
        {"copy id 0", Via(1, Set("id", 0)), "eventos[0].ingressos[1].vias[0].id (evento 101, ingresso 1002, via 0)"},
        {"negative box price", Item(101, "camarotes", 0, Set("valor", -900)),
         "eventos[0].camarotes[0].valor (evento 101, camarote 201): valor negativo"},
        {"box without price", Item(101, "camarotes", 1, Remove("valor")),
         "eventos[0].camarotes[1].valor: chave obrigatória ausente"},
        {"buyer's taxpayer number too long",
         Item(101, "camarotes", 0, Set("comprador", QJsonObject{{"cpf", QString(30, QLatin1Char('1'))}})),
         "eventos[0].camarotes[0].comprador.cpf (evento 101, camarote 201): texto com 30 caracteres"},
        // Ids listed twice would be stored under whichever came last.
        {"events merged", Evento(102, Set("id", 101)),
         "eventos[1].id (evento 101): identificador repetido, já listado em eventos[0]"},
        {"ticket type moved between events", Item(102, "ingressos", 0, Set("id", 1001)),
         "eventos[1].ingressos[0].id (evento 102, ingresso 1001): identificador repetido, já listado em "
         "eventos[0].ingressos[0]"},
        {"box listed twice", Evento(101, [](QJsonObject& e) {
             // Appending a copy of box 0 places it at index 4, after the event's four boxes, which
             // is why the expected place is camarotes[4].
             QJsonArray camarotes = e.value(QStringLiteral("camarotes")).toArray();
             camarotes.append(camarotes[0]);
             e.insert(QStringLiteral("camarotes"), camarotes);
         }),
         "eventos[0].camarotes[4].id (evento 101, camarote 201): identificador repetido, já listado em "
         "eventos[0].camarotes[0]"},
        {"copy moved to another ticket type", Via(1, Set("id", 5001)),
         "eventos[0].ingressos[1].vias[0].id (evento 101, ingresso 1002, via 5001): identificador repetido"},
        // Null would read as "no ticket types": every one of them excluded.
        {"ticket types null", Evento(101, Set("ingressos", QJsonValue::Null)),
         "eventos[0].ingressos: lista nula recusada"},
        // Control characters in what is shown, printed and sent on.
        {"escape in the event name", Evento(101, Set("nome", QStringLiteral("Festival\u001b[2J"))),
         "eventos[0].nome (evento 101): texto que contém um caractere de controle (U+001B) na posição 9"},
        {"NUL in a ticket type", Item(101, "ingressos", 0, Set("descricao", QStringLiteral("Pista") + QChar(0) + QStringLiteral("VIP"))),
         "eventos[0].ingressos[0].descricao (evento 101, ingresso 1001): texto que contém um caractere de controle "
         "(U+0000) na posição 6"},
        {"line break in a box name", Item(101, "camarotes", 0, Set("descricao", QStringLiteral("Camarote\r\nA"))),
         "eventos[0].camarotes[0].descricao (evento 101, camarote 201): texto que contém um caractere de controle "
         "(U+000D)"},
        {"bidirectional override in the organizer", Evento(102, [](QJsonObject& e) {
             // U+202E reverses the display of the text after it, and it is refused like the other
             // control characters.
             QJsonObject org = e.value(QStringLiteral("organizador")).toObject();
             org.insert(QStringLiteral("nome"), QStringLiteral("Produtora \u202Eatsoc"));
             e.insert(QStringLiteral("organizador"), org);
         }),
         "eventos[1].organizador.nome (evento 102): texto que contém um caractere de controle (U+202E)"},
    };
    // Snapshot taken once: every case must leave the catalogue exactly like this.
    const QStringList before = catalogue();
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case republishes from the unedited seed, so only its own edit is present.
        publish(c.edit);
        QString message;
        try {
            // Reaching the next line means the faulty download was accepted.
            SyncEverything();
            ADD_FAILURE() << "the download was accepted";
        } catch (const EPDVSynchronizeException& e) {
            message = e.message();
        }
        // Only a fragment naming the record's place and key is required, so the rest of the
        // message's wording may vary.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.left(400).toStdString();
        EXPECT_EQ(catalogue(), before) << "the catalogue stays as it was";
        // The log line is matched on the step name followed by the first 200 characters of the
        // message.
        EXPECT_TRUE(log().contains(QStringLiteral("PDVSynchronize.SyncEverything: ") + message.left(200)))
            << "the log names the record and the key";
    }

    // The same download without the fault is merged; a description keeps its line breaks.
    publish(Evento(101, [](QJsonObject& e) {
        e.insert(QStringLiteral("nome"), QStringLiteral("Festival Sertão Vivo 2027"));
        e.insert(QStringLiteral("descricao"), QStringLiteral("Três dias de música.\r\nPortões às 16h."));
    }));
    // Positive control: the same publish path with valid data is merged. This shows that the
    // refusals above came from the faults and not from publish itself.
    SyncEverything();
    // The description keeps "\r\n", while the same characters are refused in a box name, so the
    // control-character check depends on the field.
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT EVE_DESCRICAO FROM EVENTO WHERE EVE_ID = 101")),
              QStringLiteral("Três dias de música.\r\nPortões às 16h."));
    EXPECT_NE(catalogue(), before);
    EXPECT_EQ(TPDVDatabase::Connection().scalar(QStringLiteral("SELECT EVE_NOME FROM EVENTO WHERE EVE_ID = 101")),
              QStringLiteral("Festival Sertão Vivo 2027"));
}

} // namespace
