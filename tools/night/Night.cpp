/*
 * Runs a simulated night of ticket selling from start to end and then checks its books. RunNight
 * builds a seed catalogue that gives each terminal its own point of sale. It starts a restartable
 * central-service simulator (Service) with a journal, plus a Firebird venue database when there
 * are box offices and a turnstile when the terminal mix allows one. Every Terminal's shift then
 * runs on a thread of its own, while a Faults thread delays or refuses service answers, restarts
 * the service, stops printers and restarts the venue server. Once the shifts end and leftovers are
 * sent, Reconcile reads each terminal's database, printed PDFs and logs and compares them with
 * what the service and venue database hold, collecting each mismatch as a text. InjectDifferences
 * can plant known mismatches first, so that the run checks that Reconcile reports them.
 */
#include "Night.h"

#include "Terminal.h"

#include "CentralSim.h"
#include "framework/Tavo.Currency.h"
#include "framework/Tavo.ProgramFolder.h"
#include "reportengine/PdfProbe.h"
#include "store/Tavo.PDV.Database.h"
#include "support/CentralSimFixture.h"
#include "support/FirebirdServer.h"
#include "support/TempProgramFolder.h"
#include "support/TurnstileSimulator.h"

#include <QDate>
#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace tavo::night {

namespace {

// The one event the night works on: the boxes are added to it, every new point of sale is mapped
// to it, and planted box sales name it.
constexpr qint64 EventoId = 101;
// Event name handed to every terminal's setup, alongside EventoId.
const QString Evento = QStringLiteral("Festival Viola Caipira 2027");
// Ticket types a web point of sale sells (the box office's own is on sale at the door only).
const QStringList WebTipos{QStringLiteral("Pista - 1º Lote"), QStringLiteral("Área VIP"),
                           QStringLiteral("Passaporte 2 dias")};
// The box offices' only ticket type; web terminals get WebTipos instead (see RunNight).
const QStringList BoxOfficeTipos{QStringLiteral("Pista - Bilheteria")};
// Boxes a web terminal tries to sell over its shift; the catalogue holds as
// many per web terminal besides its own.
constexpr int BoxesPerWebTerminal = 4;

// The point of sale of terminal `index`: its id, its 32-character key, its name.
struct PontoVenda {
    // 100 plus the terminal's 1-based index, so terminal 3 is point of sale 103.
    qint64 id;
    // Prefix followed by the id, left-padded with zeros to 32 characters; used both as the seed's
    // apikey and as the eventosPorPontoVenda key.
    QString key;
    QString descricao;
};

// Gives the same point of sale for a terminal when the seed is built and when the terminal is set
// up, so both sides agree without sharing any state.
PontoVenda PontoVendaOf(int index, bool boxOffice)
{
    const qint64 id = 100 + index;
    const QString prefix = boxOffice ? QStringLiteral("NOITEBILHETERIA") : QStringLiteral("NOITEWEB");
    // Web terminal 1: "NOITEWEB" has 8 characters, so 101 is padded to 24 digits, which gives
    // NOITEWEB, 21 zeros and 101; the 15-character box-office prefix leaves 17 digits for the id.
    QString key = prefix + QString::number(id).rightJustified(32 - prefix.size(), u'0');
    return {id, key,
            boxOffice ? QStringLiteral("Bilheteria Noite %1").arg(index) : QStringLiteral("Loja Noite %1").arg(index)};
}

// The repository's catalogue with its sale windows open around today, and a
// point of sale of its own for every terminal.
QJsonObject NightSeed(const NightOptions& options)
{
    QJsonObject seed = test::CentralSimFixture::SeedOnSaleToday(
        EventoId, [](QJsonObject& ingresso) { ingresso[QStringLiteral("qtde")] = 100000; });
    // QJsonArray and QJsonObject are values: the event is copied out, changed, then written back
    // into eventos, and eventos back into the seed, or the seed keeps the old one.
    QJsonArray eventos = seed.value(QStringLiteral("eventos")).toArray();
    for (int e = 0; e < eventos.size(); ++e) {
        QJsonObject evento = eventos[e].toObject();
        // Only the night's event gets extra boxes; the fixture's other events are left as they
        // are.
        if (evento.value(QStringLiteral("id")).toInteger() != EventoId)
            continue;
        // Boxes enough for the web terminals to sell a few each, and to
        // reach for the same one now and then.
        QJsonArray camarotes = evento.value(QStringLiteral("camarotes")).toArray();
        // Four boxes per web terminal: with 3 web terminals b runs 0..11, giving box ids 301..312
        // and numbers 11..22.
        for (int b = 0; b < BoxesPerWebTerminal * options.webTerminals; ++b) {
            QJsonArray vias;
            // Even b gets one via, odd b two; via ids 7000 + 2b + v never collide, e.g. b = 3
            // gives 7006 and 7007.
            for (int v = 0; v < 1 + b % 2; ++v)
                vias.append(QJsonObject{{QStringLiteral("id"), 7000 + b * 2 + v},
                                        {QStringLiteral("numero"), v + 1},
                                        {QStringLiteral("descricao"), QStringLiteral("Pulseira %1").arg(v + 1)},
                                        {QStringLiteral("valor"), 100.0}});
            // Each box starts Ativo with no point of sale (0), no sale time and an empty buyer, so
            // any web terminal may sell it. Its price steps by 50 over five values: b = 7 costs
            // 800 + 50 × 2 = 900.
            camarotes.append(QJsonObject{
                {QStringLiteral("id"), 301 + b},
                {QStringLiteral("numero"), 11 + b},
                {QStringLiteral("pontoVendaId"), 0},
                {QStringLiteral("descricao"), QStringLiteral("Camarote Noite %1 (8 pessoas)").arg(b + 1)},
                {QStringLiteral("valor"), 800.0 + 50 * (b % 5)},
                {QStringLiteral("situacao"), QStringLiteral("Ativo")},
                {QStringLiteral("dtHrVenda"), QJsonValue()},
                {QStringLiteral("comprador"), QJsonObject{{QStringLiteral("nome"), QString()},
                                                          {QStringLiteral("cpf"), QString()},
                                                          {QStringLiteral("telefone"), QString()},
                                                          {QStringLiteral("email"), QString()}}},
                {QStringLiteral("vias"), vias}});
        }
        evento[QStringLiteral("camarotes")] = camarotes;
        eventos[e] = evento;
    }
    seed[QStringLiteral("eventos")] = eventos;

    QJsonArray pontos = seed.value(QStringLiteral("pontosVenda")).toArray();
    QJsonObject porPonto = seed.value(QStringLiteral("eventosPorPontoVenda")).toObject();
    // The fixture's first two points of sale serve as templates, the first for web terminals and
    // the second for box offices; each terminal's copy gets its own id, key and description.
    const QJsonObject web = pontos[0].toObject();
    const QJsonObject bilheteria = pontos[1].toObject();
    const int terminals = options.webTerminals + options.boxOfficeTerminals;
    // Terminals are numbered web first, matching the split RunNight makes: with 3 web and 2 box
    // offices, t = 0..2 are web (indexes 1..3) and t = 3, 4 are box offices.
    for (int t = 0; t < terminals; ++t) {
        const bool boxOffice = t >= options.webTerminals;
        const PontoVenda pv = PontoVendaOf(t + 1, boxOffice);
        QJsonObject ponto = boxOffice ? bilheteria : web;
        ponto[QStringLiteral("id")] = pv.id;
        ponto[QStringLiteral("apikey")] = pv.key;
        ponto[QStringLiteral("descricao")] = pv.descricao;
        pontos.append(ponto);
        // Each new key sees only the night's event; a point of sale absent from this map would see
        // every event, per the seed format.
        porPonto[pv.key] = QJsonArray{EventoId};
    }
    seed[QStringLiteral("pontosVenda")] = pontos;
    seed[QStringLiteral("eventosPorPontoVenda")] = porPonto;
    return seed;
}

// The venue database holds what the collecting application keeps for the
// catalogue: every point of sale, organizer, event and ticket type.
void SeedVenue(test::VenueQueries& venue, const QJsonObject& seed)
{
    // Only the key columns are filled, plus, for ticket types, the description, tipo, passport
    // flag as 1/0 and the number of vias.
    for (const QJsonValue& p : seed.value(QStringLiteral("pontosVenda")).toArray())
        venue.Exec(QStringLiteral("INSERT INTO PONTO_VENDA (POV_ID) VALUES (?)"), {p[QStringLiteral("id")].toInteger()});
    // Several events can share an organizer: insert().second is false on a repeat, so each
    // ORGANIZADOR row is inserted once.
    std::set<qint64> organizadores;
    for (const QJsonValue& e : seed.value(QStringLiteral("eventos")).toArray()) {
        const qint64 org = e[QStringLiteral("organizador")][QStringLiteral("id")].toInteger();
        if (organizadores.insert(org).second)
            venue.Exec(QStringLiteral("INSERT INTO ORGANIZADOR (ORG_ID) VALUES (?)"), {org});
        venue.Exec(QStringLiteral("INSERT INTO EVENTO (EVE_ID) VALUES (?)"), {e[QStringLiteral("id")].toInteger()});
        for (const QJsonValue& i : e[QStringLiteral("ingressos")].toArray())
            venue.Exec(QStringLiteral("INSERT INTO INGRESSO (ING_ID, ING_DESCRICAO, ING_TIPO, ING_PASSAPORTE, ING_VIAS) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {i[QStringLiteral("id")].toInteger(), i[QStringLiteral("descricao")].toString(),
                        i[QStringLiteral("tipo")].toString(), i[QStringLiteral("passaporte")].toBool() ? 1 : 0,
                        static_cast<int>(i[QStringLiteral("vias")].toArray().size())});
    }
}

// The venue's Firebird server is stopped for a while and started again, by
// its script (the night's own connection to it is left alone).
bool RestartVenueServer(const QString& folder, std::chrono::milliseconds down)
{
    // Runs the repository's firebird-server script with the given arguments; success needs it to
    // finish within 120 s, exit normally and return 0.
    const auto run = [&](const QStringList& arguments) {
        QProcess script;
        script.start(QStringLiteral(TAVO_SOURCE_DIR "/scripts/firebird-server"), arguments);
        return script.waitForFinished(120000) && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
    };
    // The start step runs even when stop failed, so the server is brought back either way; the
    // result is true only when both steps succeeded.
    const bool stopped = run({QStringLiteral("stop"), folder});
    std::this_thread::sleep_for(down);
    return run({QStringLiteral("start"), folder, QStringLiteral("--watch"),
                QString::number(QCoreApplication::applicationPid())}) &&
           stopped;
}

// The simulator, which the night restarts now and then with its journal.
class Service {
public:
    // The first start asks for port 0, so any free port; restarts reuse the port found, which
    // every terminal was given.
    Service(QJsonObject seed, QString journal) : m_seed(std::move(seed)), m_journal(std::move(journal)) { Start(0); }

    int port() const { return m_port; }

    // Runs f on the simulator under the mutex, so calls from the fault thread and from the
    // reconciliation never meet a restart halfway; f's result is returned.
    template <class F>
    auto with(F&& f)
    {
        std::lock_guard lock(m_mutex);
        return f(*m_sim);
    }

    // Holds the mutex for the whole downtime, so any with() call made meanwhile waits for the new
    // simulator instead of reaching a destroyed one. Failures set on the old instance go away with
    // it.
    void Restart(std::chrono::milliseconds down)
    {
        std::lock_guard lock(m_mutex);
        m_sim->Stop();
        m_sim.reset();
        std::this_thread::sleep_for(down);
        // Same seed and journal: Start replays the journal, so the new instance holds what the old
        // one stored.
        Start(m_port);
    }

private:
    void Start(int port)
    {
        m_sim = std::make_unique<centralsim::CentralSim>();
        // LoadSeed must come before KeepStateIn, because the journal is replayed onto the seed and
        // loading a seed afterwards would clear the replayed uploads.
        m_sim->LoadSeed(m_seed);
        m_sim->KeepStateIn(m_journal);
        // Up to 52 attempts, 200 ms apart (about 10 s); the 52nd failure is rethrown to the
        // caller.
        for (int attempt = 0;; ++attempt) {
            try {
                m_port = m_sim->Start("127.0.0.1", port);
                return;
            } catch (const std::exception&) {
                if (attempt > 50)
                    throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the port is still being let go
            }
        }
    }

    QJsonObject m_seed;
    QString m_journal;
    // Guards m_sim and m_port against a restart running on the fault thread.
    std::mutex m_mutex;
    std::unique_ptr<centralsim::CentralSim> m_sim;
    int m_port = 0;
};

// Starts a fault now and then until told to stop: the service's answers
// delayed, dropped after storing or refused, the service restarted, a printer
// stopped for a while.
class Faults {
public:
    // The thread starts in the constructor body, after every member is initialised, so Run sees a
    // complete object.
    Faults(Service& service, QString venueFolder, std::vector<std::unique_ptr<Terminal>>& terminals,
           NightCounters& counters, int everySeconds, quint32 seed)
        : m_service(service), m_venueFolder(std::move(venueFolder)), m_terminals(terminals), m_counters(counters),
          m_every(everySeconds), m_random(seed)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~Faults() { Stop(); }

    // The flag is set under the lock before notifying, so a Run thread about to wait cannot miss
    // it; the joinable check makes a second call do nothing, such as the destructor's after
    // RunNight's.
    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Returns a copy of the notes; RunNight reads it after Stop, when Run has ended and appends no
    // more.
    QStringList log() const { return m_log; }

private:
    // Waits ms milliseconds or until Stop. Returns true when the time ran out and false once stop
    // is set, because wait_for returns the predicate's value, even when woken early.
    bool Sleep(int ms)
    {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop; });
    }

    // Counts the fault in the shared counters, keeps it for log() and prints it as it happens.
    void Note(const QString& what)
    {
        m_counters.faults++;
        m_log << what;
        std::fprintf(stderr, "night: fault: %s\n", qPrintable(what));
    }

    void Run()
    {
        // Waits between half and one and a half times everySeconds, so with 10 it waits 5000 to
        // 14999 ms; the loop ends when Stop wakes the wait.
        while (Sleep(m_every * 500 + static_cast<int>(m_random.bounded(m_every * 1000)))) {
            // Kinds 0..4 without a venue server and 0..5 with one: kind 4 falls into default
            // (service restart) and kind 5 restarts the venue server.
            const int kind = static_cast<int>(m_random.bounded(m_venueFolder.isEmpty() ? 5 : 6));
            // Each fault lasts 3000 to 8999 ms; notes print whole seconds, so 8999 shows as 8 s.
            const int lasting = 3000 + static_cast<int>(m_random.bounded(6000));
            switch (kind) {
            case 0:
                Note(QStringLiteral("service answers delayed 2 s for %1 s").arg(lasting / 1000));
                // "*" matches every path; the failure stays until ClearFailures after the shared
                // sleep below.
                m_service.with([](auto& sim) { sim.DelayAnswer("*", std::chrono::milliseconds(2000)); });
                break;
            case 1:
                Note(QStringLiteral("service answers lost after storing for %1 s").arg(lasting / 1000));
                // What the service stores stays stored while the terminal gets no answer.
                m_service.with([](auto& sim) { sim.DropAfterStoring("*"); });
                break;
            case 2:
                Note(QStringLiteral("service refusing with 503 for %1 s").arg(lasting / 1000));
                m_service.with([](auto& sim) { sim.FailWithStatus("*", 503, "{\"mensagem\":\"manutenção\"}"); });
                break;
            case 3: {
                // Any terminal, web or box office, may lose its printer. The pause is taken here,
                // so the queue is enabled again even when Stop cuts the sleep short.
                Terminal& terminal = *m_terminals[m_random.bounded(static_cast<int>(m_terminals.size()))];
                Note(QStringLiteral("printer of terminal %1 stopped for %2 s").arg(terminal.setup().index).arg(lasting / 1000));
                terminal.queue().disable();
                Sleep(lasting);
                terminal.queue().enable();
                // continue skips the shared sleep and ClearFailures, because no service failure
                // was set.
                continue;
            }
            case 5:
                Note(QStringLiteral("venue database server stopped for %1 s").arg(lasting / 1000));
                // The venue server stays down for the whole lasting time inside
                // RestartVenueServer, which blocks this thread; Stop cannot cut that short.
                if (!RestartVenueServer(m_venueFolder, std::chrono::milliseconds(lasting)))
                    m_counters.incident(QStringLiteral("the venue database server did not start again"));
                continue;
            default:
                // Down for lasting/5 ms and printed as lasting/5000 s: a lasting of 8999 ms means
                // about 1.8 s down, shown as 1 s.
                Note(QStringLiteral("service restarted (down %1 s)").arg(lasting / 5000));
                // The new instance starts without failures, so no ClearFailures follows.
                m_service.Restart(std::chrono::milliseconds(lasting / 5));
                continue;
            }
            // When Stop arrives during this sleep, the failures are still cleared and the loop
            // ends at its next Sleep.
            Sleep(lasting);
            m_service.with([](auto& sim) { sim.ClearFailures(); });
        }
        // Leaves the service without failures once the shifts are over, for the sends and the
        // reconciliation that follow.
        m_service.with([](auto& sim) { sim.ClearFailures(); });
    }

    Service& m_service;
    QString m_venueFolder; // empty: no venue server tonight
    std::vector<std::unique_ptr<Terminal>>& m_terminals;
    NightCounters& m_counters;
    // Mean seconds between faults.
    int m_every;
    // Seeded from the night's generator, so the kinds, durations and terminals picked follow from
    // the night's seed.
    QRandomGenerator m_random;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QStringList m_log;
    std::thread m_thread;
};

// Currency shown after "R$ " with the locale's separators, for the report and the differences.
QString Money(Currency value) { return QStringLiteral("R$ ") + value.toLocaleText(); }

// "1.234,56" as printed.
Currency ParsePrinted(const QString& text)
{
    // "1.234,56" loses its thousands dots to become "1234,56", the comma becomes a point, and
    // 1234.56 × 100 rounds to 123456 cents; qRound64 absorbs the double's binary error.
    QString digits = text;
    digits.remove(u'.').replace(u',', u'.');
    return Currency::fromCents(qRound64(digits.toDouble() * 100));
}

// Totals and differences gathered over all terminals. Most counters add up terminal by terminal;
// the turnstile pair is set by the one terminal beside it.
struct Reconciliation {
    QStringList differences;
    int tickets = 0;
    int ticketCopies = 0;
    int receipts = 0;
    int closings = 0;
    int notPrinted = 0;
    int interruptedCopies = 0; // interrupted after they began printing, counted as printed, did not come out
    int reprintedCopies = 0;
    // Sales, cash rows and reprints the terminals hold but have not sent.
    int unsent = 0;
    int boxesSold = 0;
    Currency boxSales;
    int promoterTickets = 0;
    Currency promoterSales;
    int turnsReleased = 0;
    int turnsOwed = 0;
    Currency sales;
    Currency credits;
    // Sums of the terminals' cash rows of tipo 1 (credits) and of every other tipo (debits).
    Currency debits;

    void difference(const QString& text) { differences << text; }
};

// Everything one terminal recorded, read from its database after it ended.
struct Recorded {
    // One VENDA row: sent and printed come from 'S' flags, and copies from the count of its
    // VENDA_VIA rows.
    struct Sale {
        qint64 id;
        qint64 ingId;
        QString ean;
        Currency valor;
        QString tipo;
        bool sent;
        bool printed;
        int copies;
        QString promoterCpf;
        QString promoterNome;
    };
    std::vector<Sale> sales;
    struct Box {
        qint64 ponto; // the point of sale it is sold to, as this terminal holds it; 0: none
        QString nome;
        QString cpf;
        QString descricao;
        Currency valor;
    };
    std::map<qint64, Box> boxes; // CAM_ID -> the box as this terminal holds it
    std::set<qint64> boxesPending; // sales sent without an answer yet
    struct Cash {
        qint64 cacId;
        int tipo;
        Currency valor;
        QString historico;
        bool sent;
        // The cash control (CAIXA_CONTROLE) the row belongs to, matched with the service's
        // controleId.
        QString controleId;
    };
    std::vector<Cash> cash;
    std::map<qint64, int> reprints; // ING_ID -> copies printed again (logged)
    // Reprints whose IRE_ONLINE is non-zero.
    int reprintsSent = 0;
    int reprintsTotal = 0;
    std::map<qint64, QString> controls; // CAC_ID -> CAC_CONTROLE_ID
    // True when the control has a non-empty closing time.
    std::map<qint64, bool> controlClosed;
};

// Opens the terminal's own database by pointing the program folder at it, with the process state
// reset before and after, and clears the folder at the end. ProgramFolder::set is a static call,
// so reads of different terminals must run one after another.
Recorded ReadTerminal(const QString& folder)
{
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(folder);
    auto& db = TPDVDatabase::Connection();
    Recorded out;
    // VIAS is a subquery per sale, so a sale without VENDA_VIA rows gets 0; the promoter columns
    // default to '', so a sale credited to no promoter compares equal to an empty string.
    for (const auto& row : db.rows(QStringLiteral(
                               "SELECT VEN_ID, VEN_ING_ID, VEN_EAN, VEN_VALOR, VEN_TIPO, VEN_ONLINE, VEN_IMPRESSA, "
                               "COALESCE(VEN_PROMOTER_CPF, '') AS CPF, COALESCE(VEN_PROMOTER_NOME, '') AS NOME, "
                               "(SELECT COUNT(*) FROM VENDA_VIA WHERE VVI_VEN_ID = VEN_ID) AS VIAS FROM VENDA"),
                           {}))
        out.sales.push_back({row.value(QStringLiteral("VEN_ID")).toLongLong(),
                             row.value(QStringLiteral("VEN_ING_ID")).toLongLong(),
                             row.value(QStringLiteral("VEN_EAN")).toString(),
                             Currency::fromVariant(row.value(QStringLiteral("VEN_VALOR"))),
                             row.value(QStringLiteral("VEN_TIPO")).toString(),
                             row.value(QStringLiteral("VEN_ONLINE")).toString() == QStringLiteral("S"),
                             row.value(QStringLiteral("VEN_IMPRESSA")).toString() == QStringLiteral("S"),
                             row.value(QStringLiteral("VIAS")).toInt(),
                             row.value(QStringLiteral("CPF")).toString(),
                             row.value(QStringLiteral("NOME")).toString()});
    for (const auto& row : db.rows(QStringLiteral("SELECT CAX_CAC_ID, CAX_TIPO, CAX_VALOR, CAX_HISTORICO, CAX_ONLINE, "
                                                  "CAX_CONTROLE_ID FROM CAIXA"),
                                   {}))
        out.cash.push_back({row.value(QStringLiteral("CAX_CAC_ID")).toLongLong(),
                            row.value(QStringLiteral("CAX_TIPO")).toInt(),
                            Currency::fromVariant(row.value(QStringLiteral("CAX_VALOR"))),
                            row.value(QStringLiteral("CAX_HISTORICO")).toString(),
                            row.value(QStringLiteral("CAX_ONLINE")).toString() == QStringLiteral("S"),
                            row.value(QStringLiteral("CAX_CONTROLE_ID")).toString()});
    for (const auto& row : db.rows(QStringLiteral("SELECT IRE_ING_ID, IRE_ONLINE FROM INGRESSO_REIMPRESSAO"), {})) {
        ++out.reprints[row.value(QStringLiteral("IRE_ING_ID")).toLongLong()];
        ++out.reprintsTotal;
        if (row.value(QStringLiteral("IRE_ONLINE")).toInt() != 0)
            ++out.reprintsSent;
    }
    for (const auto& row : db.rows(QStringLiteral("SELECT CAC_ID, CAC_CONTROLE_ID, CAC_DTHR_FECHAMENTO FROM CAIXA_CONTROLE"), {})) {
        const qint64 id = row.value(QStringLiteral("CAC_ID")).toLongLong();
        out.controls[id] = row.value(QStringLiteral("CAC_CONTROLE_ID")).toString();
        // A NULL and an empty closing time both mean the control is still open.
        out.controlClosed[id] = !row.value(QStringLiteral("CAC_DTHR_FECHAMENTO")).isNull() &&
                                !row.value(QStringLiteral("CAC_DTHR_FECHAMENTO")).toString().isEmpty();
    }
    // COALESCE turns an unsold box's missing point of sale into 0, which never equals a terminal's
    // povId (100 and up).
    for (const auto& row : db.rows(QStringLiteral("SELECT CAM_ID, COALESCE(CAM_VENDA_PONTO, 0) AS PONTO, CAM_VENDA_NOME, "
                                                  "CAM_VENDA_CPF, CAM_DESCRICAO, CAM_VALOR FROM CAMAROTE"),
                                   {}))
        out.boxes[row.value(QStringLiteral("CAM_ID")).toLongLong()] = {
            row.value(QStringLiteral("PONTO")).toLongLong(), row.value(QStringLiteral("CAM_VENDA_NOME")).toString(),
            row.value(QStringLiteral("CAM_VENDA_CPF")).toString(), row.value(QStringLiteral("CAM_DESCRICAO")).toString(),
            Currency::fromVariant(row.value(QStringLiteral("CAM_VALOR")))};
    // Box sales sent with no answer yet; the box difference names them as still waiting.
    for (const auto& row : db.rows(QStringLiteral("SELECT CPE_CAM_ID FROM CAMAROTE_PENDENTE"), {}))
        out.boxesPending.insert(row.value(QStringLiteral("CPE_CAM_ID")).toLongLong());
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(QString());
    return out;
}

// The sales whose copy the terminal counted as printed without knowing that
// it came out, and logged so: a copy a printer's stop interrupted after it
// had begun printing, or one whose job had already left CUPS's job history
// when the terminal asked (after a kill, on a scheduler busy with every
// terminal's jobs). The log tells the cashier to print what is missing
// through the Reimpressão.
std::set<qint64> InterruptedCopies(const QString& folder)
{
    // Job numbers that the log names as interrupted after printing began, or as gone from CUPS's
    // history.
    static const QRegularExpression interrupted(
        QStringLiteral("o trabalho (\\d+) (?:foi interrompido depois de começar a imprimir|já saiu do histórico do CUPS)"));
    // A settling line ties a copy of a sale (group 1) to its job (group 2); the trailing space
    // ends the job number, so it is compared whole.
    static const QRegularExpression settled(
        QStringLiteral("AcertarImpressoes: impressa: via \\d+ do ingresso (\\d+), trabalho (\\d+) "));
    QString text;
    const QDir logs(QDir(folder).filePath(QStringLiteral("Logs")));
    // Logs.txt* takes the current log and any with a suffix beside it; only matches are collected,
    // so reading order does not matter.
    for (const QString& name : logs.entryList({QStringLiteral("Logs.txt*")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    std::set<QString> jobs;
    for (auto m = interrupted.globalMatch(text); m.hasNext();)
        jobs.insert(m.next().captured(1));
    std::set<qint64> sales;
    for (auto m = settled.globalMatch(text); m.hasNext();) {
        const auto match = m.next();
        // Example: "o trabalho 42 foi interrompido…" together with "…via 1 do ingresso 17,
        // trabalho 42 " makes sale 17 an interrupted copy; a settling line with any other job adds
        // nothing.
        if (jobs.count(match.captured(2)))
            sales.insert(match.captured(1).toLongLong());
    }
    return sales;
}

// Adds to r every mismatch between what the terminals recorded, printed and logged and what the
// service and venue database hold, and fills the counts. It reads every terminal's database in
// turn, so it runs after all shifts and sends are over.
void Reconcile(std::vector<std::unique_ptr<Terminal>>& terminals, Service& service, test::FirebirdServer* venue,
               const test::TurnstileSimulator* turnstile, Reconciliation& r)
{
    // Boxes: the service's catalogue says who bought each and at which point
    // of sale; every confirmation it stored is listed once.
    struct BoxSold {
        qint64 ponto;
        QString nome;
        QString cpf;
    };
    std::map<qint64, BoxSold> boxesAtService;
    // The service's catalogue after the night: each Vendido box with the point of sale and buyer
    // it was sold to.
    for (const QJsonValue& e : service.with([](auto& sim) { return sim.Eventos(); }))
        for (const QJsonValue& c : e[QStringLiteral("camarotes")].toArray())
            if (c[QStringLiteral("situacao")].toString() == QStringLiteral("Vendido"))
                boxesAtService[c[QStringLiteral("id")].toInteger()] = {
                    c[QStringLiteral("pontoVendaId")].toInteger(), c[QStringLiteral("comprador")][QStringLiteral("nome")].toString(),
                    c[QStringLiteral("comprador")][QStringLiteral("cpf")].toString()};
    // Every stored box confirmation, counted per box; a box appears here only once it has a
    // confirmation, so only counts above one are reported.
    std::map<qint64, int> boxConfirmations;
    for (const QJsonValue& v : service.with([](auto& sim) { return sim.CamaroteVendas(); }))
        ++boxConfirmations[v[QStringLiteral("camaroteId")].toInteger()];
    for (const auto& [camId, count] : boxConfirmations)
        if (count != 1)
            r.difference(QStringLiteral("box %1 was sold %2 times at the service").arg(camId).arg(count));

    // The venue database: box-office sales by code, reprints by point of sale.
    std::map<QString, QJsonObject> venueSale;
    std::map<qint64, int> venueReprints;
    if (venue) {
        // Disconnecting first keeps the queries below from using a connection made before a
        // restart.
        venue->venue().Disconnect(); // the server was restarted during the night
        // Box-office sales by EAN, with point of sale and value, in the same shape as the
        // service's sales so the per-sale checks treat both alike; a repeated EAN is reported and
        // the last row is kept.
        for (const QVariantMap& row : venue->venue().Rows(QStringLiteral("SELECT VEN_EAN, VEN_POV_ID, VEN_VALOR FROM VENDA"))) {
            const QString ean = row.value(QStringLiteral("VEN_EAN")).toString();
            if (venueSale.count(ean))
                r.difference(QStringLiteral("ticket %1 is more than once in the venue database").arg(ean));
            venueSale[ean] = QJsonObject{{QStringLiteral("pontoVendaId"), row.value(QStringLiteral("VEN_POV_ID")).toLongLong()},
                                         {QStringLiteral("valor"), row.value(QStringLiteral("VEN_VALOR")).toDouble()}};
        }
        // The reprint table may be absent from the venue database; then no box office has reprints
        // there.
        if (venue->venue().TableExists(QStringLiteral("INGRESSO_REIMPRESSAO")))
            for (const QVariantMap& row : venue->venue().Rows(QStringLiteral("SELECT IRE_POV_ID FROM INGRESSO_REIMPRESSAO")))
                ++venueReprints[row.value(QStringLiteral("IRE_POV_ID")).toLongLong()];
    }
    const QJsonArray atService = service.with([](auto& sim) { return sim.Vendas(); });
    const QJsonArray cashAtService = service.with([](auto& sim) { return sim.Caixas(); });
    const QJsonArray reprintsAtServiceList = service.with([](auto& sim) { return sim.IngressoReimpressoes(); });
    // Each EAN's count at the service, checked for exactly one below, and its last sale for the
    // per-sale checks.
    std::map<QString, int> serviceEans;
    std::map<QString, QJsonObject> serviceSale;
    for (const QJsonValue& v : atService) {
        const QString ean = v[QStringLiteral("ean")].toString();
        ++serviceEans[ean];
        serviceSale[ean] = v.toObject();
    }
    for (const auto& [ean, count] : serviceEans)
        if (count != 1)
            r.difference(QStringLiteral("ticket %1 is %2 times at the service").arg(ean).arg(count));

    std::map<QString, int> localEans;
    // Cash rows at the service, by point of sale, control, kind, value and description.
    using CashKey = std::tuple<qint64, QString, int, qint64, QString>;
    std::map<CashKey, int> serviceCash;
    for (const QJsonValue& c : cashAtService)
        ++serviceCash[{c[QStringLiteral("pontoVendaId")].toInteger(), c[QStringLiteral("controleId")].toString(),
                       c[QStringLiteral("tipo")].toInt(), qRound64(c[QStringLiteral("valor")].toDouble() * 100),
                       c[QStringLiteral("historico")].toString()}];

    // Matched on the text with all whitespace removed: "PDV:101|Evento:101|Ingresso:5|ID:17|"
    // gives point of sale 101 and sale 17.
    static const QRegularExpression ticketMark(QStringLiteral("PDV:(\\d+)\\|Evento:(\\d+)\\|Ingresso:(\\d+)\\|ID:(\\d+)\\|"));
    // The closing's totals: "R$ Créditos:+ 1.220,00", "R$ Débitos:- 0,00", "R$ Saldo:= 1.220,00".
    static const QRegularExpression totals(QStringLiteral(
        "R\\$ Créditos:\\s*\\+\\s*([\\d.,]+)\\s*R\\$ Débitos:\\s*-\\s*([\\d.,]+)\\s*R\\$ Saldo:\\s*=\\s*(-?)\\s*([\\d.,]+)"));

    for (const auto& terminal : terminals) {
        const TerminalSetup& t = terminal->setup();
        const QString who = QStringLiteral("terminal %1").arg(t.index);
        // Read once per terminal; ReadTerminal switches the program folder, so terminals are read
        // one at a time.
        const Recorded recorded = ReadTerminal(t.folder);

        // Sales: every one at the service once, with its value; codes unique.
        std::map<qint64, const Recorded::Sale*> byId;
        for (const Recorded::Sale& sale : recorded.sales) {
            // Pointers into recorded.sales, which stays unchanged for the rest of this terminal's
            // checks.
            byId[sale.id] = &sale;
            ++r.tickets;
            r.sales += sale.valor;
            ++localEans[sale.ean];
            // A web sale belongs at the service, a box office's in the venue database; never both.
            const std::map<QString, QJsonObject>& place = t.boxOffice ? venueSale : serviceSale;
            const std::map<QString, QJsonObject>& elsewhere = t.boxOffice ? serviceSale : venueSale;
            const QString placeName = t.boxOffice ? QStringLiteral("the venue database") : QStringLiteral("the service");
            if (elsewhere.count(sale.ean))
                r.difference(QStringLiteral("%1: sale %2 (%3) is also at %4")
                                 .arg(who)
                                 .arg(sale.id)
                                 .arg(sale.ean, t.boxOffice ? QStringLiteral("the service") : QStringLiteral("the venue database")));
            const auto held = place.find(sale.ean);
            if (held == place.end()) {
                if (sale.sent)
                    r.difference(QStringLiteral("%1: sale %2 (%3) is marked sent but not at %4")
                                     .arg(who)
                                     .arg(sale.id)
                                     .arg(sale.ean, placeName));
                else
                    ++r.unsent;
                continue;
            }
            if (!sale.sent)
                r.difference(QStringLiteral("%1: sale %2 is at %3 but not marked sent").arg(who).arg(sale.id).arg(placeName));
            const QJsonObject& s = held->second;
            // Compared in cents: the service's double 12.5 rounds to 1250, the value the
            // terminal's Currency holds.
            if (s[QStringLiteral("pontoVendaId")].toInteger() != t.povId ||
                qRound64(s[QStringLiteral("valor")].toDouble() * 100) != sale.valor.cents())
                r.difference(QStringLiteral("%1: sale %2 differs at %3: %4")
                                 .arg(who)
                                 .arg(sale.id)
                                 .arg(placeName, QString::fromUtf8(QJsonDocument(s).toJson(QJsonDocument::Compact))));
            // Only web sales carry promoter fields at the service; box-office sales are compared
            // without them.
            if (!t.boxOffice && (s[QStringLiteral("promoterCpf")].toString() != sale.promoterCpf ||
                                 s[QStringLiteral("promoterNome")].toString() != sale.promoterNome))
                r.difference(QStringLiteral("%1: sale %2 credited to promoter \"%3\" here, to \"%4\" at the service")
                                 .arg(who)
                                 .arg(sale.id)
                                 .arg(sale.promoterNome, s[QStringLiteral("promoterNome")].toString()));
            if (!sale.printed)
                ++r.notPrinted;
        }
        // Promoters: a purchase is credited to one of this point of sale's
        // own (box offices credit none), each ticket with its promoter's copy.
        for (const Recorded::Sale& sale : recorded.sales) {
            // A sale with neither a promoter CPF nor a promoter name is not a promoter sale.
            if (sale.promoterCpf.isEmpty() && sale.promoterNome.isEmpty())
                continue;
            ++r.promoterTickets;
            r.promoterSales += sale.valor;
            bool known = false;
            // Known only when it matches one of this terminal's two promoters (which 0 and 1) by
            // both name and CPF; with promoters off, as on box offices, any credited promoter
            // counts as unknown.
            for (int which = 0; which < 2 && t.promoters; ++which)
                known = known || (sale.promoterNome == PromoterName(t.index, which) &&
                                  sale.promoterCpf == PromoterCpf(t.index, which));
            if (!known)
                r.difference(QStringLiteral("%1: sale %2 credited to an unknown promoter \"%3\" (%4)")
                                 .arg(who)
                                 .arg(sale.id)
                                 .arg(sale.promoterNome, sale.promoterCpf));
        }

        // Printed copies: each belongs to a recorded sale of this point of
        // sale, never more than the sale's copies.
        std::map<qint64, int> copies;
        std::vector<Currency> closingBalances;
        // The copies are kept beside the terminal's folder (the queue's own goes with it).
        const QString printed = QDir(t.folder).filePath(QStringLiteral("impressos"));
        QDir().mkpath(printed);
        // Every PDF the terminal's print queue produced is copied and read: a ticket mark makes it
        // a ticket copy, "Fechamento do Caixa" makes it a closing, and anything else is a receipt
        // or box voucher.
        for (const QString& job : terminal->queue().pdfs()) {
            const QString pdf = QDir(printed).filePath(QFileInfo(job).fileName());
            QFile::copy(job, pdf);
            const QString text = test::PdfProbe::ofFile(pdf).text;
            QString packed = text;
            packed.remove(QRegularExpression(QStringLiteral("\\s")));
            const auto mark = ticketMark.match(packed);
            if (mark.hasMatch()) {
                ++r.ticketCopies;
                const qint64 pov = mark.captured(1).toLongLong();
                const qint64 id = mark.captured(4).toLongLong();
                // A copy must carry this terminal's point of sale and the id of a sale it
                // recorded.
                if (pov != t.povId || !byId.count(id))
                    r.difference(QStringLiteral("%1: a printed ticket (%2) belongs to no recorded sale")
                                     .arg(who, QFileInfo(pdf).fileName()));
                // The turnstile terminal has no ticket printer, so any ticket copy from it is a
                // difference.
                if (t.turnstilePort > 0)
                    r.difference(QStringLiteral("%1: a ticket printed at the turnstile (%2)").arg(who, QFileInfo(pdf).fileName()));
                ++copies[id];
            } else if (text.contains(QStringLiteral("Fechamento do Caixa"))) {
                ++r.closings;
                const auto m = totals.match(text);
                if (m.hasMatch()) {
                    // Group 3 is the minus sign: "Saldo:= - 50,00" gives -5000 cents and "Saldo:=
                    // 1.220,00" gives 122000. Credits less debits must equal it, e.g. 1.220,00
                    // less 0,00.
                    const Currency balance = m.captured(3).isEmpty() ? ParsePrinted(m.captured(4))
                                                                     : Currency() - ParsePrinted(m.captured(4));
                    if (ParsePrinted(m.captured(1)) - ParsePrinted(m.captured(2)) != balance)
                        r.difference(QStringLiteral("%1: a closing's credits less debits are not its balance: %2").arg(who, pdf));
                    // Kept even when its own arithmetic is off, so it can be matched against the
                    // cash book below.
                    closingBalances.push_back(balance);
                }
                else
                    r.difference(QStringLiteral("%1: a closing printout without its balance: %2\n%3").arg(who, pdf, text));
            } else {
                ++r.receipts;
            }
        }
        // Copies beyond a sale's own came from reprints, each one logged.
        std::map<qint64, int> extraByTipo;
        // A sale is owed max(copies, 1) prints, so a sale with no VENDA_VIA rows still owes one.
        // The surplus is summed per ticket type (ING_ID), as reprints are logged per type: 2 vias
        // printed 3 times give 1 extra, which needs at least one logged reprint of that type.
        for (const auto& [id, count] : copies) {
            const auto sale = byId.find(id);
            if (sale != byId.end() && count > std::max(sale->second->copies, 1))
                extraByTipo[sale->second->ingId] += count - std::max(sale->second->copies, 1);
        }
        for (const auto& [ingId, extra] : extraByTipo) {
            const auto logged = recorded.reprints.find(ingId);
            const int reprinted = logged == recorded.reprints.end() ? 0 : logged->second;
            if (extra > reprinted)
                r.difference(QStringLiteral("%1: %2 copies of ticket type %3 printed again, %4 reprint(s) logged")
                                 .arg(who)
                                 .arg(extra)
                                 .arg(ingId)
                                 .arg(reprinted));
        }
        r.reprintedCopies += recorded.reprintsTotal;
        // A box office's reprints reach the venue database, and both sources are counted for it.
        // The count must lie between the reprints marked sent and all reprints recorded.
        int reprintsAtService = t.boxOffice ? venueReprints[t.povId] : 0;
        for (const QJsonValue& v : reprintsAtServiceList)
            if (v[QStringLiteral("pontoVendaId")].toInteger() == t.povId)
                ++reprintsAtService;
        if (reprintsAtService < recorded.reprintsSent || reprintsAtService > recorded.reprintsTotal)
            r.difference(QStringLiteral("%1: %2 reprint(s) at the service, %3 recorded of which %4 marked sent")
                             .arg(who)
                             .arg(reprintsAtService)
                             .arg(recorded.reprintsTotal)
                             .arg(recorded.reprintsSent));
        // Reprints not marked sent count as waiting to be sent.
        r.unsent += recorded.reprintsTotal - recorded.reprintsSent;
        // Only the terminal beside the turnstile gets here, so the pair is set rather than added.
        // Releasing more turns than tickets sold plus reprints asked at the turnstile is a
        // difference; fewer is allowed.
        if (t.turnstilePort > 0 && turnstile) {
            // At the turnstile a ticket is a turn: none released without a
            // ticket sold or reprinted (turns still queued at a kill are lost;
            // a reprint there is a turn, not logged).
            r.turnsReleased = turnstile->Releases();
            r.turnsOwed = static_cast<int>(recorded.sales.size()) + terminal->turnstileReprints();
            if (r.turnsReleased > r.turnsOwed)
                r.difference(QStringLiteral("%1: %2 turns released at the turnstile for %3 tickets and reprints asked")
                                 .arg(who)
                                 .arg(r.turnsReleased)
                                 .arg(r.turnsOwed));
        }
        // A printed sale with fewer copies than it is owed is explained when the log ties one of
        // its jobs to an interruption, and reported otherwise. The turnstile terminal prints no
        // tickets, so it is skipped.
        const std::set<qint64> interrupted = InterruptedCopies(t.folder);
        for (const Recorded::Sale& sale : recorded.sales)
            if (t.turnstilePort == 0 && sale.printed && copies[sale.id] < std::max(sale.copies, 1) &&
                interrupted.count(sale.id))
                ++r.interruptedCopies;
            else if (t.turnstilePort == 0 && sale.printed && copies[sale.id] < std::max(sale.copies, 1))
                r.difference(QStringLiteral("%1: sale %2 is marked printed, %3 of its %4 copies came out")
                                 .arg(who)
                                 .arg(sale.id)
                                 .arg(copies[sale.id])
                                 .arg(sale.copies));

        // Cash book: the balance of each closed control is what its closing printed.
        std::map<qint64, Currency> balance;
        std::map<QString, Currency> creditsByKind;
        std::map<QString, Currency> salesByKind;
        // The trailing parenthesised part of a history names the credit's kind, e.g. "… (X)" adds
        // to kind X, upper-cased.
        static const QRegularExpression kindOf(QStringLiteral("\\(([^()]+)\\)$"));
        std::set<QString> boxCredits; // a box's credit is its name, "(… pessoas)" included
        for (const auto& [camId, box] : recorded.boxes)
            boxCredits.insert(box.descricao.toUpper());
        for (const Recorded::Cash& c : recorded.cash) {
            // Tipo 1 adds to the control's balance; any other tipo subtracts from it.
            balance[c.cacId] += c.tipo == 1 ? c.valor : Currency() - c.valor;
            (c.tipo == 1 ? r.credits : r.debits) += c.valor;
            const auto kind = kindOf.match(c.historico);
            // Box credits are kept out of the kinds, because "CAMAROTE NOITE 1 (8 PESSOAS)" would
            // otherwise count as kind "8 PESSOAS".
            if (c.tipo == 1 && kind.hasMatch() && !boxCredits.count(c.historico))
                creditsByKind[kind.captured(1).toUpper()] += c.valor;
            if (t.boxOffice)
                continue; // a box office keeps its cash book to itself
            // Same key as the service's rows; a match consumes one count, so two identical rows
            // here need two at the service.
            const CashKey key{t.povId, c.controleId, c.tipo, c.valor.cents(), c.historico};
            auto held = serviceCash.find(key);
            if (held != serviceCash.end() && held->second > 0) {
                --held->second;
                if (!c.sent)
                    r.difference(QStringLiteral("%1: cash row \"%2\" is at the service but not marked sent").arg(who, c.historico));
            } else if (c.sent) {
                r.difference(QStringLiteral("%1: cash row \"%2\" %3 is marked sent but not at the service")
                                 .arg(who, c.historico, Money(c.valor)));
            } else {
                ++r.unsent;
            }
        }
        for (const Recorded::Sale& sale : recorded.sales)
            salesByKind[sale.tipo.toUpper()] += sale.valor;
        // Credits with a kind must add up, kind by kind, to the sales of that tipo, both
        // upper-cased; credits without a trailing parenthesis are not compared.
        if (creditsByKind != salesByKind) {
            QStringList shown;
            for (const auto& [kind, value] : salesByKind)
                shown << QStringLiteral("%1: sales %2, credits %3").arg(kind, Money(value), Money(creditsByKind[kind]));
            for (const auto& [kind, value] : creditsByKind)
                if (!salesByKind.count(kind))
                    shown << QStringLiteral("%1: no sales, credits %2").arg(kind, Money(value));
            r.difference(QStringLiteral("%1: credits per kind differ from sales: %2").arg(who, shown.join(QStringLiteral("; "))));
        }
        // Balances of closed controls are compared with the printed closings, both sorted so
        // printing order does not matter. An open control needs no closing; a missing or extra
        // closing is a difference.
        std::vector<Currency> expected;
        for (const auto& [cacId, closed] : recorded.controlClosed)
            if (closed)
                expected.push_back(balance[cacId]);
        std::sort(expected.begin(), expected.end());
        std::sort(closingBalances.begin(), closingBalances.end());
        if (expected != closingBalances) {
            QStringList e, p;
            for (Currency c : expected)
                e << Money(c);
            for (Currency c : closingBalances)
                p << Money(c);
            r.difference(QStringLiteral("%1: closed cash balances [%2] but closings printed [%3]")
                             .arg(who, e.join(QStringLiteral(", ")), p.join(QStringLiteral(", "))));
        }

        // Boxes: each one the service holds sold to this point of sale is
        // recorded here with that buyer and credited once at its price; no
        // other box is credited here.
        for (const auto& [camId, box] : recorded.boxes) {
            int credited = 0;
            // A box's credit is the cash credit whose history is the box's description
            // upper-cased; each such credit is checked against the box's price.
            for (const Recorded::Cash& c : recorded.cash)
                if (c.tipo == 1 && c.historico == box.descricao.toUpper()) {
                    ++credited;
                    if (c.valor != box.valor)
                        r.difference(QStringLiteral("%1: box %2 credited %3, its price is %4")
                                         .arg(who)
                                         .arg(camId)
                                         .arg(Money(c.valor), Money(box.valor)));
                }
            const auto sold = boxesAtService.find(camId);
            // Ours when the service holds the box sold to this point of sale; it must then be
            // credited exactly once and held here with the same point of sale and buyer.
            const bool ours = sold != boxesAtService.end() && sold->second.ponto == t.povId;
            if (ours) {
                ++r.boxesSold;
                r.boxSales += box.valor;
                if (credited != 1)
                    r.difference(QStringLiteral("%1: box %2, sold here at the service, credited %3 time(s)%4")
                                     .arg(who)
                                     .arg(camId)
                                     .arg(credited)
                                     .arg(recorded.boxesPending.count(camId) ? QStringLiteral(" (still waiting for the service's word)")
                                                                             : QString()));
                if (box.ponto != t.povId || box.nome != sold->second.nome || box.cpf != sold->second.cpf)
                    r.difference(QStringLiteral("%1: box %2 is held here sold to \"%3\" (%4) at point of sale %5, at the "
                                                "service to \"%6\" (%7)")
                                     .arg(who)
                                     .arg(camId)
                                     .arg(box.nome, box.cpf)
                                     .arg(box.ponto)
                                     .arg(sold->second.nome, sold->second.cpf));
            } else if (credited > 0) {
                r.difference(QStringLiteral("%1: box %2 credited %3 time(s) here, but the service holds it %4")
                                 .arg(who)
                                 .arg(camId)
                                 .arg(credited)
                                 .arg(sold == boxesAtService.end()
                                          ? QStringLiteral("unsold")
                                          : QStringLiteral("sold to point of sale %1").arg(sold->second.ponto)));
            }
        }
    }
    // Rows left after every web terminal took its matches exist only at the service.
    for (const auto& [key, count] : serviceCash)
        if (count > 0)
            r.difference(QStringLiteral("cash row \"%1\" of point of sale %2 is %3 time(s) more at the service than recorded")
                             .arg(std::get<4>(key))
                             .arg(std::get<0>(key))
                             .arg(count));
    // The same code recorded twice, within one terminal or across terminals.
    for (const auto& [ean, count] : localEans)
        if (count != 1)
            r.difference(QStringLiteral("ticket code %1 recorded %2 times across the terminals").arg(ean).arg(count));
    // A service sale that no terminal recorded; box-office sales live in the venue database and
    // are not in this map.
    for (const auto& [ean, count] : serviceEans)
        if (!localEans.count(ean))
            r.difference(QStringLiteral("ticket %1 at the service was recorded by no terminal").arg(ean));
}

// For the night's own check: faults planted after the night, each of which
// the reconciliation must report (the text it must say). On the first web
// terminal that sells boxes: a box sold at the service behind its back, a
// box credited twice and held sold to another buyer, a sale credited here
// to a promoter the service does not know of.
QStringList InjectDifferences(std::vector<std::unique_ptr<Terminal>>& terminals, Service& service)
{
    QStringList expected;
    // The first terminal set up to sell boxes. Without one, a single note is returned that no
    // difference starts with, so RunNight's check counts it as unreported and fails.
    Terminal* seller = nullptr;
    for (auto& terminal : terminals)
        if (!seller && terminal->setup().boxSales > 0)
            seller = terminal.get();
    if (!seller)
        return {QStringLiteral("(no web terminal sold boxes: nothing planted)")};
    const TerminalSetup& t = seller->setup();
    const QString who = QStringLiteral("terminal %1").arg(t.index);
    std::map<qint64, qint64> soldTo;
    qint64 unsold = 0;
    // Boxes the service holds as sold, with their point of sale, and the first Ativo box.
    for (const QJsonValue& e : service.with([](auto& sim) { return sim.Eventos(); }))
        for (const QJsonValue& c : e[QStringLiteral("camarotes")].toArray()) {
            const qint64 id = c[QStringLiteral("id")].toInteger();
            if (c[QStringLiteral("situacao")].toString() == QStringLiteral("Vendido"))
                soldTo[id] = c[QStringLiteral("pontoVendaId")].toInteger();
            else if (c[QStringLiteral("situacao")].toString() == QStringLiteral("Ativo") && unsold == 0)
                unsold = id;
        }
    if (unsold > 0) {
        // Sold at the service to the seller's point of sale behind its back: the terminal never
        // credits it, so Reconcile reports it credited 0 times.
        service.with([&](auto& sim) {
            return sim.VenderCamarote(QJsonObject{
                {QStringLiteral("eventoId"), EventoId},
                {QStringLiteral("pontoVendaId"), t.povId},
                {QStringLiteral("camaroteId"), unsold},
                {QStringLiteral("comprador"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("COMPRADOR ALHEIO")},
                                                          {QStringLiteral("cpf"), ValidCpf(999)}}}});
        });
        expected << QStringLiteral("%1: box %2, sold here at the service, credited 0 time(s)").arg(who).arg(unsold);
    }

    // Opens the seller's own database, as ReadTerminal does.
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(t.folder);
    auto& db = TPDVDatabase::Connection();
    // Only the first box the service sold to this point of sale is changed; soldTo was read before
    // the sale above, so unsold is not in it.
    for (const auto& [camId, ponto] : soldTo) {
        if (ponto != t.povId || camId == unsold)
            continue;
        const QString credit =
            db.scalar(QStringLiteral("SELECT UPPER(CAM_DESCRICAO) FROM CAMAROTE WHERE CAM_ID = ?"), {camId}).toString();
        QStringList columns;
        // Every CAIXA column except CAX_ID, read through SQLite's table_info, so the copy follows
        // whatever columns the table has.
        for (const auto& column : db.rows(QStringLiteral("PRAGMA table_info(CAIXA)")))
            if (column.value(QStringLiteral("name")).toString() != QStringLiteral("CAX_ID"))
                columns << column.value(QStringLiteral("name")).toString();
        // Copies one credit row of the box under the next id (MAX + 1), which gives the box two
        // credits; with no such row nothing is inserted.
        db.exec(QStringLiteral("INSERT INTO CAIXA (CAX_ID, %1) SELECT (SELECT MAX(CAX_ID) + 1 FROM CAIXA), %1 FROM CAIXA "
                               "WHERE CAX_HISTORICO = ? AND CAX_TIPO = 1 LIMIT 1")
                    .arg(columns.join(QStringLiteral(", "))),
                {credit});
        // A buyer name the service does not hold makes the box differ from the service's record.
        db.exec(QStringLiteral("UPDATE CAMAROTE SET CAM_VENDA_NOME = 'COMPRADOR TROCADO' WHERE CAM_ID = ?"), {camId});
        // The expected texts are prefixes: RunNight matches differences by startsWith, so the rest
        // of each message need not be written out.
        expected << QStringLiteral("%1: box %2, sold here at the service, credited 2 time(s)").arg(who).arg(camId)
                 << QStringLiteral("%1: box %2 is held here sold to \"COMPRADOR TROCADO\"").arg(who).arg(camId);
        break;
    }
    // The seller's lowest sent sale gets a promoter the service does not know, so both the service
    // comparison and the promoter check should report it.
    const qint64 sale = db.scalar(QStringLiteral("SELECT MIN(VEN_ID) FROM VENDA WHERE VEN_ONLINE = 'S'")).toLongLong();
    if (sale > 0) {
        db.exec(QStringLiteral("UPDATE VENDA SET VEN_PROMOTER_NOME = 'PROMOTER ALHEIO', VEN_PROMOTER_CPF = ? WHERE VEN_ID = ?"),
                {ValidCpf(998), sale});
        expected << QStringLiteral("%1: sale %2 credited to promoter \"PROMOTER ALHEIO\" here").arg(who).arg(sale)
                 << QStringLiteral("%1: sale %2 credited to an unknown promoter \"PROMOTER ALHEIO\"").arg(who).arg(sale);
    }
    test::TempProgramFolder::resetProcessState();
    ProgramFolder::set(QString());
    return expected;
}

} // namespace

int RunNight(const NightOptions& options)
{
    QElapsedTimer clock;
    clock.start();
    // Seed 0 means a random one, printed so that the night's kills, fault choices and terminal
    // seeds can be drawn again.
    const quint32 seed = options.seed ? options.seed : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString folder = QDir(options.folder).absolutePath();
    // The folder is emptied first; otherwise the journal and terminal folders of an earlier night
    // would be replayed or read.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    std::fprintf(stderr, "night: seed %u, folder %s\n", seed, qPrintable(folder));

    NightCounters counters;
    const QJsonObject nightSeed = NightSeed(options);
    // The journal sits in the night's folder, so each Restart replays this night's uploads.
    Service service(nightSeed, QDir(folder).filePath(QStringLiteral("central-sim-state.jsonl")));
    // The box offices' venue database, on a Firebird server of the night's own.
    std::unique_ptr<test::FirebirdServer> venue;
    // Only box offices need the venue database; without a working Firebird server the night ends
    // with 1 before any terminal is set up.
    if (options.boxOfficeTerminals > 0) {
        venue = std::make_unique<test::FirebirdServer>();
        if (!venue->ok()) {
            std::printf("Night: no Firebird server for the box offices: %s\n", qPrintable(venue->problem()));
            return 1;
        }
        SeedVenue(venue->venue(), nightSeed);
        std::fprintf(stderr, "night: venue database %s\n", qPrintable(venue->connectionString()));
    }

    // A turnstile stands beside the last box office (or, without box
    // offices, the last of two or more web terminals), instead of its
    // ticket printer: every person let through passes a moment later.
    const int terminalCount = options.webTerminals + options.boxOfficeTerminals;
    // The turnstile goes at the last terminal (1-based) when there are box offices or at least two
    // web terminals, and nowhere (0) otherwise: 3 web and 1 box office put it at terminal 4, while
    // a single web terminal gets none.
    const int turnstileAt = options.boxOfficeTerminals > 0 ? terminalCount : options.webTerminals >= 2 ? terminalCount : 0;
    std::unique_ptr<test::TurnstileSimulator> turnstile;
    if (turnstileAt > 0) {
        turnstile = std::make_unique<test::TurnstileSimulator>();
        turnstile->SetAutoPassage(std::chrono::milliseconds(30));
    }

    // Kills land during random purchases of random terminals.
    std::vector<std::vector<int>> kills(terminalCount);
    // Each kill picks a terminal and a purchase index below purchasesPerTerminal; two kills can
    // land on the same terminal and purchase.
    for (int k = 0; k < options.kills; ++k)
        kills[random.bounded(terminalCount)].push_back(static_cast<int>(random.bounded(options.purchasesPerTerminal)));

    std::vector<std::unique_ptr<Terminal>> terminals;
    for (int t = 0; t < terminalCount; ++t) {
        const bool boxOffice = t >= options.webTerminals;
        const PontoVenda pv = PontoVendaOf(t + 1, boxOffice);
        TerminalSetup setup;
        setup.index = t + 1;
        setup.boxOffice = boxOffice;
        setup.povId = pv.id;
        setup.key = pv.key;
        setup.title = pv.descricao.toUpper();
        setup.eventoId = EventoId;
        setup.evento = Evento;
        setup.senha = QStringLiteral("8412");
        setup.tipos = boxOffice ? BoxOfficeTipos : WebTipos;
        // turnstile is non-null whenever turnstileAt matches a terminal, since it is created
        // exactly when turnstileAt > 0.
        setup.turnstilePort = t + 1 == turnstileAt ? turnstile->Port() : 0;
        // Boxes are sold online only, and not beside a turnstile.
        setup.boxSales = boxOffice || setup.turnstilePort > 0 ? 0 : BoxesPerWebTerminal;
        setup.promoters = !boxOffice; // the web points of sale credit promoters, the box offices do not
        if (boxOffice) {
            // venue exists here, since a box office means boxOfficeTerminals > 0.
            setup.serverDatabase = venue->connectionString();
            setup.serverUser = venue->user();
            setup.serverPassword = venue->password();
        }
        setup.purchases = options.purchasesPerTerminal;
        setup.killBefore = kills[t];
        setup.folder = QDir(folder).filePath(QStringLiteral("terminal-%1").arg(t + 1));
        setup.program = options.program;
        setup.servicePort = service.port();
        // Each terminal's seed comes from the night's generator, in terminal order.
        setup.seed = random.generate();
        terminals.push_back(std::make_unique<Terminal>(setup, counters));
    }

    {
        // The fault thread runs from before Prepare until every shift has ended; the explicit Stop
        // ends it, and the destructor's Stop then does nothing more.
        Faults faults(service, venue ? venue->folder() : QString(), terminals, counters, options.faultEverySeconds,
                      random.generate());
        for (auto& terminal : terminals)
            terminal->Prepare();
        std::vector<std::thread> shifts;
        // One thread per shift; each captures its element of the vector by reference, and the
        // vector is not resized while they run.
        for (auto& terminal : terminals)
            shifts.emplace_back([&terminal] { terminal->RunShift(); });
        for (std::thread& shift : shifts)
            shift.join();
        faults.Stop();
        std::fprintf(stderr, "night: faults:\n");
        for (const QString& fault : faults.log())
            std::fprintf(stderr, "  %s\n", qPrintable(fault));
    }
    // The faults are over: what a terminal still holds is sent.
    {
        std::vector<std::thread> sends;
        // Only terminals whose shift finished send what they still hold, all at once, now that no
        // failure is set.
        for (auto& terminal : terminals)
            if (terminal->finished())
                sends.emplace_back([&terminal] { terminal->SendWhatIsLeft(); });
        for (std::thread& send : sends)
            send.join();
    }
    // Whatever a printer still holds comes out before the count.
    for (auto& terminal : terminals) {
        // Each queue is enabled and given up to 600 × 100 ms = 60 s to empty, so every copy is
        // among the PDFs before they are counted.
        terminal->queue().enable();
        for (int i = 0; i < 600 && terminal->queue().unfinishedJobs() > 0; ++i)
            QThread::msleep(100);
    }

    Reconciliation r;
    bool allFinished = true;
    // An unfinished shift is a difference of its own and keeps the night from passing.
    for (auto& terminal : terminals)
        if (!terminal->finished()) {
            allFinished = false;
            r.difference(QStringLiteral("shift not finished: %1").arg(terminal->problem()));
        }
    // Planted after the sends, so no terminal sends the changes, and before Reconcile, so
    // Reconcile can report them.
    const QStringList planted = options.injectDifferences ? InjectDifferences(terminals, service) : QStringList();
    Reconcile(terminals, service, venue.get(), turnstile.get(), r);

    const qint64 seconds = clock.elapsed() / 1000;
    std::printf("Night of %s (seed %u)\n", qPrintable(QDate::currentDate().toString(Qt::ISODate)), seed);
    std::printf("  terminals:            %d (%d web, %d box office)\n", terminalCount, options.webTerminals,
                options.boxOfficeTerminals);
    std::printf("  purchases:            %d finished, %d interrupted (kill or fault)\n", counters.purchasesDone.load(),
                counters.purchasesInterrupted.load());
    std::printf("  cash movements:       %d\n", counters.movements.load());
    std::printf("  reprints:             %d asked, %d copies printed again (logged)\n", counters.reprints.load(),
                r.reprintedCopies);
    std::printf("  tickets recorded:     %d\n", r.tickets);
    std::printf("  copies printed:       %d tickets, %d receipts and box vouchers, %d closings\n", r.ticketCopies, r.receipts, r.closings);
    std::printf("  not printed:          %d (offered for reprint)\n", r.notPrinted);
    std::printf("  interrupted printing: %d sale(s) whose copy, cut by a stopped printer after it began or gone\n"
                "                        from CUPS's history, counted as printed and did not come out (logged:\n"
                "                        the cashier prints it through Reimpressão)\n",
                r.interruptedCopies);
    std::printf("  waiting to be sent:   %d\n", r.unsent);
    std::printf("  kills (kill -9):      %d, restarts %d\n", counters.kills.load(), counters.restarts.load());
    std::printf("  faults:               %d\n", counters.faults.load());
    std::printf("  boxes:                %d tried, %d sold (%s), %d shown sold elsewhere\n", counters.boxesAttempted.load(),
                r.boxesSold, qPrintable(Money(r.boxSales)), counters.boxesRefused.load());
    std::printf("  promoters:            %d purchases credited, %d tickets (%s)\n", counters.promoterPurchases.load(),
                r.promoterTickets, qPrintable(Money(r.promoterSales)));
    if (turnstile)
        std::printf("  turnstile:            terminal %d, %d turns released for %d tickets and reprints\n", turnstileAt,
                    r.turnsReleased, r.turnsOwed);
    std::printf("  sales:                %s\n", qPrintable(Money(r.sales)));
    std::printf("  cash credits:         %s (opening floats, sales, supplies)\n", qPrintable(Money(r.credits)));
    std::printf("  cash debits:          %s\n", qPrintable(Money(r.debits)));
    std::printf("  time:                 %lld min %02lld s\n", seconds / 60, seconds % 60);
    std::printf("  messages shown:       %d\n", static_cast<int>(counters.incidents.size()));
    for (const QString& incident : counters.incidents)
        std::printf("    %s\n", qPrintable(incident));
    if (options.injectDifferences) {
        // The night's own check: every planted fault is reported.
        int found = 0;
        for (const QString& fault : planted) {
            const bool reported = std::any_of(r.differences.begin(), r.differences.end(),
                                              [&](const QString& d) { return d.startsWith(fault); });
            found += reported ? 1 : 0;
            std::printf("Planted: %s: %s\n", qPrintable(fault), reported ? "reported" : "NOT REPORTED");
        }
        std::printf("Planted differences reported: %d of %d\n", found, static_cast<int>(planted.size()));
        // In planting mode, ordinary differences do not fail the night: it passes only when every
        // shift finished, at least one difference was planted and every planted one was reported.
        return allFinished && found == planted.size() && found > 0 ? 0 : 1;
    }
    if (r.differences.isEmpty() && allFinished) {
        std::printf("Reconciliation: no difference.\n");
        return 0;
    }
    std::printf("Reconciliation: %d difference(s):\n", static_cast<int>(r.differences.size()));
    for (const QString& d : r.differences)
        std::printf("  %s\n", qPrintable(d));
    return 1;
}

} // namespace tavo::night
