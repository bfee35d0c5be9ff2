/*
 * Runs an HTTP simulator of the central web service on its own thread: each request goes through
 * Impl::Handle, which records it, applies the failure rules a test has set (delays, statuses,
 * dropped or cut answers, before or after the state changes), serves published files, checks the
 * service key and passes the rest to HandleOnce, HandleLocked and Route. The state is JSON loaded
 * from a seed and guarded by one mutex, and the first answer to each idempotency key is kept. Each
 * non-GET request and each box change made by a test can be appended to a journal, which
 * KeepStateIn replays before it appends, so the state survives a restart. A separate stop mutex
 * and condition variable let Stop cut every wait short; the destructor calls Stop.
 */
#include "CentralSim.h"

#include "web/Tavo.Web.ServiceKey.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <csignal>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace centralsim {

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    // strcasecmp ignores ASCII case, so two names that differ only in case compare equal.
    return ::strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string RecordedRequest::header(const std::string& name) const
{
    const auto it = headers.find(name);
    // A header that was not sent gives an empty string, which is indistinguishable from one sent
    // empty.
    return it == headers.end() ? std::string() : it->second;
}

namespace {

// Delay, Status, UnreadableBody and Drop act before the request reaches the state; the
// AfterStoring kinds let the request change the state and then spoil only its answer.
enum class FailureKind {
    Status,
    Delay,
    UnreadableBody,
    Drop,
    StatusAfterStoring,
    DropAfterStoring,
    CutAfterStoring,
    DelayAfterStoring
};

struct QStringHash {
    // Lets QString keys be used in std::unordered_map and std::unordered_set through Qt's qHash.
    size_t operator()(const QString& text) const noexcept { return qHash(text); }
};

// Closes the server's side of the connection a request came in on, before
// any byte of the answer: the client sees the connection end with no answer.
// The request does not carry its socket, so it is found among the process's
// descriptors by its two ends.
void ShutDownConnectionOf(const httplib::Request& req, int serverPort)
{
    // Checks the first 4096 descriptors and picks the IPv4 socket whose peer port is the request's
    // remote port and whose local port is the server's; when none matches, nothing happens and the
    // answer goes out normally.
    for (int fd = 0; fd < 4096; ++fd) {
        sockaddr_storage peer{};
        sockaddr_storage local{};
        socklen_t peerSize = sizeof peer;
        socklen_t localSize = sizeof local;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0
            || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 || peer.ss_family != AF_INET)
            continue;
        const auto* p = reinterpret_cast<const sockaddr_in*>(&peer);
        const auto* l = reinterpret_cast<const sockaddr_in*>(&local);
        if (ntohs(p->sin_port) == req.remote_port && ntohs(l->sin_port) == serverPort) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

// One failure set up by a test. All matching rules are collected for each request: every matching
// delay is waited in turn, and among the rules that answer, the first one added wins.
struct FailureRule {
    std::string path;
    FailureKind kind;
    int status = 0;
    std::string body;
    std::chrono::milliseconds delay{0};
    // When set, only requests whose body holds it are struck.
    QByteArray needle;

    bool matches(const std::string& requestPath, const QByteArray& requestBody) const
    {
        // "*" matches every path; any other path must equal the request's path exactly, with the
        // query already removed.
        return (path == "*" || path == requestPath) && (needle.isEmpty() || requestBody.contains(needle));
    }
};

// An answer of the service: status and JSON (or plain) body.
struct Answer {
    int status = 200;
    QByteArray body;
    // Filled for cached event lists, so their tag is not hashed again on each request.
    std::string etag; // the body's tag, when already known
};

std::string EntityTag(const QByteArray& body)
{
    // The tag is the quoted hex SHA-256 of the body, so equal bodies get equal tags and a change
    // of any byte changes the tag.
    return '"' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().toStdString() + '"';
}

Answer Json(int status, const QJsonValue& value)
{
    // Any value that is not an array is written as an object, so a scalar would become an empty
    // object.
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return {status, document.toJson(QJsonDocument::Compact), {}};
}

Answer Message(int status, const QString& text)
{
    return Json(status, QJsonObject{{QStringLiteral("mensagem"), text}});
}

// A path number: plain decimal digits only.
std::optional<qint64> ParseId(const QString& text)
{
    // At most 18 digits always fits in qint64; empty text, signs, spaces and other characters give
    // nullopt, while "007" gives 7.
    if (text.isEmpty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return text.toLongLong();
}

QString NowText()
{
    // The same day-first date form the seed uses, followed by the time.
    return QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Moves the "dtInicio"/"dtFim" dates of `value` and of everything inside it.
QJsonValue MoveDates(const QJsonValue& value, qint64 days)
{
    // Recurses through arrays and objects and moves only strings that parse as dd/MM/yyyy;
    // anything else under those keys stays as it was, and a negative `days` moves dates back.
    if (value.isArray()) {
        QJsonArray items = value.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i] = MoveDates(items[i], days);
        return items;
    }
    if (!value.isObject())
        return value;
    const QString format = QStringLiteral("dd/MM/yyyy");
    QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("dtInicio") || it.key() == QLatin1String("dtFim")) {
            const QDate date = QDate::fromString(it.value().toString(), format);
            if (date.isValid())
                it.value() = date.addDays(days).toString(format);
        } else if (it.value().isArray() || it.value().isObject()) {
            it.value() = MoveDates(it.value(), days);
        }
    }
    return object;
}

} // namespace

// All of the simulator's state; every member below is read and written under `mutex`, except the
// stop flag, which has its own lock.
struct CentralSim::Impl {
    mutable std::mutex mutex;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string host;
    std::string appPath;
    // Status of the answer to a point of sale that has no events: the real
    // service answers 404; 200 answers an empty list.
    int emptyEventListStatus = 404;
    // When on, GET answers on event paths carry an ETag, and a matching If-None-Match gets 304.
    bool entityTags = true;
    std::string serviceKey = tavo::kServiceKey;

    std::vector<RecordedRequest> requests;
    std::vector<FailureRule> failures;
    // Keyed by path or "*", and an exact path entry is used before the "*" one; each passing
    // request takes one from the count until it reaches zero.
    std::map<std::string, int> passes; // requests to let through before the failures strike

    struct PublishedFile {
        // Shared, so a file being streamed stays alive when it is replaced or removed during the
        // transfer.
        std::shared_ptr<const QByteArray> content;
        FileServing serving;
    };
    std::map<std::string, PublishedFile> files;

    // Apart from `mutex`, so a request waiting out a delay never holds the state lock and Stop can
    // wake every waiter.
    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    // State of the service.
    QJsonArray pontosVenda;
    QJsonArray eventos;
    QJsonObject eventosPorPontoVenda;
    // The event list of each point of sale as last answered, while the
    // catalogue stays as it was: an unchanged list is neither written nor
    // tagged again. Emptied by every change of the catalogue.
    std::unordered_map<QString, Answer, QStringHash> eventLists;
    QJsonObject servidores;
    QJsonObject equipamentos;
    QJsonObject versoes;
    QJsonArray vendas;
    // Lets a new sale's code be checked without scanning `vendas`; LoadSeed rebuilds it from the
    // seed's sales.
    std::unordered_set<QString, QStringHash> vendaEans; // ticket codes of `vendas`
    QJsonArray caixas;
    QJsonArray caixaControles;
    QJsonArray ingressoReimpressoes;
    QJsonArray fichaReimpressoes;
    QJsonArray camaroteVendas;

    // First answer to each idempotency key, with the request it answered.
    struct KeptAnswer {
        std::string method;
        std::string path;
        Answer answer;
    };
    // Only LoadSeed empties it, so a key gets the same answer for as long as the state lasts,
    // including after a replay.
    std::unordered_map<std::string, KeptAnswer> idempotent;

    // The state journal (see KeepStateIn); closed when none is kept. While it
    // is replayed, the moment of the entry stands for now.
    QFile journal;
    // Set only while Replay runs, so a replayed box sale records the moment of its entry and not
    // the time of the restart.
    std::optional<QString> replayedNow;

    QString Now() const { return replayedNow.value_or(NowText()); }
    // Appends one entry to the journal, when one is kept (under `mutex`).
    void Journal(QJsonObject entry);
    // Applies one journal entry to the state (under `mutex`).
    void Replay(const QJsonObject& entry);
    Answer HandleLocked(const std::string& method, const std::string& path, const std::string& key,
                        const std::string& prefix, const QByteArray& body);
    bool SetBoxSituation(qint64 boxId, const QString& situacao);

    void Handle(const httplib::Request& req, httplib::Response& res);
    Answer HandleOnce(const std::string& method, const std::string& path, const std::string& key,
                      const std::string& prefix, const QByteArray& body);
    Answer Route(const std::string& method, const QStringList& segments, const QByteArray& body);

    std::optional<QJsonObject> PontoVenda(const QString& key) const
    {
        // Returns the first point of sale with that "apikey", or nullopt when there is none.
        for (const QJsonValue& p : pontosVenda)
            if (p.toObject().value(QStringLiteral("apikey")).toString() == key)
                return p.toObject();
        return std::nullopt;
    }

    // An undefined `ids`, as a key missing from eventosPorPontoVenda gives, yields every event; an
    // array yields only the listed ids, in catalogue order, and a repeated id does not repeat an
    // event.
    QJsonArray EventosDe(const QJsonValue& ids) const
    {
        QJsonArray result;
        const QJsonArray wanted = ids.toArray();
        for (const QJsonValue& e : eventos) {
            const qint64 id = e.toObject().value(QStringLiteral("id")).toInteger();
            if (ids.isUndefined() || std::any_of(wanted.begin(), wanted.end(), [id](const QJsonValue& w) {
                    return w.toInteger() == id;
                }))
                result.append(e);
        }
        return result;
    }

    void ServeFile(const PublishedFile& file, httplib::Response& res);
    Answer Store(QJsonArray& target, const QByteArray& body);
    Answer StoreSales(const QByteArray& body, std::optional<qint64> pontoVendaId);
    Answer SellBox(const QByteArray& body);
    Answer BoxSituation(qint64 boxId) const;
    Answer EventSituation(const QString& key, qint64 eventId) const;
    Answer TicketSituation(const QString& key, qint64 ticketTypeId) const;
};

std::string CentralSim::DefaultServiceKey()
{
    return tavo::kServiceKey;
}

CentralSim::CentralSim() : m(std::make_unique<Impl>())
{
    // Idle kept-alive connections are closed after one second.
    m->server.set_keep_alive_timeout(1);
    // Every method on every path goes to Handle, which does all routing itself; the lambda
    // captures `this`, so the simulator must outlive the server thread, and the destructor's Stop
    // joins that thread.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { m->Handle(req, res); };
    m->server.Get(".*", handler);
    m->server.Post(".*", handler);
    m->server.Put(".*", handler);
    m->server.Delete(".*", handler);
    m->server.Patch(".*", handler);
}

CentralSim::~CentralSim()
{
    Stop();
}

// Replaces the whole state, and keys missing from the seed leave empty arrays or objects. Cached
// lists, sale codes and idempotency keys are rebuilt or dropped so nothing of the former state
// answers, while cash records, reprints and box sales always start empty; the journal is left
// untouched.
void CentralSim::LoadSeed(const QJsonObject& seed)
{
    std::lock_guard lock(m->mutex);
    m->pontosVenda = seed.value(QStringLiteral("pontosVenda")).toArray();
    m->eventos = seed.value(QStringLiteral("eventos")).toArray();
    m->eventosPorPontoVenda = seed.value(QStringLiteral("eventosPorPontoVenda")).toObject();
    m->eventLists.clear();
    m->servidores = seed.value(QStringLiteral("servidores")).toObject();
    m->equipamentos = seed.value(QStringLiteral("equipamentos")).toObject();
    m->versoes = seed.value(QStringLiteral("versoes")).toObject();
    m->vendas = seed.value(QStringLiteral("vendas")).toArray();
    m->vendaEans.clear();
    for (const QJsonValue& v : m->vendas)
        m->vendaEans.insert(v.toObject().value(QStringLiteral("ean")).toString());
    m->idempotent.clear();
    m->caixas = {};
    m->caixaControles = {};
    m->ingressoReimpressoes = {};
    m->fichaReimpressoes = {};
    m->camaroteVendas = {};
}

// Only "eventos" is moved; sales and every other part of the seed keep their dates.
QJsonObject MoveSeedDates(QJsonObject seed, qint64 days)
{
    seed[QStringLiteral("eventos")] = MoveDates(seed.value(QStringLiteral("eventos")), days);
    return seed;
}

// Throws with the path and the reason when the file cannot be read or does not hold a JSON object.
QJsonObject ReadSeedFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read seed file " + path.toStdString() + ": " + file.errorString().toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("seed file " + path.toStdString() + " is not a JSON object: "
                                 + error.errorString().toStdString());
    return document.object();
}

void CentralSim::LoadSeedFile(const QString& path)
{
    LoadSeed(ReadSeedFile(path));
}

void CentralSim::SetAppPath(const std::string& prefix)
{
    std::lock_guard lock(m->mutex);
    m->appPath = prefix;
    // Trailing slashes are dropped, so "/app/" and "/app" give the same prefix "/app" and "/"
    // gives an empty prefix.
    while (!m->appPath.empty() && m->appPath.back() == '/')
        m->appPath.pop_back();
}

void CentralSim::SetServiceKey(const std::string& key)
{
    std::lock_guard lock(m->mutex);
    m->serviceKey = key;
}

int CentralSim::Start(const std::string& host, int port)
{
    // A second Start while the server runs returns the port already bound and ignores the new host
    // and port.
    if (m->thread.joinable())
        return m->port;
    // A client that goes away before its answer is written (a killed terminal,
    // a dropped connection) must not end the process that hosts the service.
    std::signal(SIGPIPE, SIG_IGN);
    {
        std::lock_guard lock(m->stopMutex);
        // The flag is cleared before listening, so after a Stop the restarted server waits out its
        // delays again.
        m->stopping = false;
    }
    int bound = port;
    // Port 0 asks for any free port, whose number is returned; a failed bind throws.
    if (port == 0)
        bound = m->server.bind_to_any_port(host);
    else if (!m->server.bind_to_port(host, port))
        bound = -1;
    if (bound <= 0)
        throw std::runtime_error("central-sim cannot listen on " + host + ":" + std::to_string(port));
    m->host = host;
    m->port = bound;
    // The accept loop runs on its own thread; the state is shared with it only under the mutexes.
    m->thread = std::thread([this] { m->server.listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it here.
    while (!m->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

// The flag is set and all waiters are woken before the server is stopped and joined, so delayed
// answers and slowed file chunks end first; when the server never started, only the flag is set.
void CentralSim::Stop()
{
    {
        std::lock_guard lock(m->stopMutex);
        m->stopping = true;
    }
    m->stopSignal.notify_all();
    if (m->thread.joinable()) {
        m->server.stop();
        m->thread.join();
    }
}

int CentralSim::Port() const
{
    return m->port;
}

std::string CentralSim::BaseUrl() const
{
    return "http://" + m->host + ":" + std::to_string(m->port);
}

std::vector<RecordedRequest> CentralSim::Requests() const
{
    std::lock_guard lock(m->mutex);
    // Returns a copy, so the caller can read it while requests keep arriving.
    return m->requests;
}

void CentralSim::ClearRequests()
{
    std::lock_guard lock(m->mutex);
    m->requests.clear();
}

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

QByteArray SignWith(EVP_PKEY* key, const QByteArray& content)
{
    // Signs in one pass with EVP_DigestSign and no digest, which is how OpenSSL signs with Ed25519
    // keys such as ForeignSignature's; the buffer starts at 64 bytes and is cut to the length
    // reported, and a missing key or failed signing throws.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    std::size_t length = static_cast<std::size_t>(signature.size());
    if (!key || !context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(content.constData()),
                       static_cast<std::size_t>(content.size())) != 1)
        throw std::runtime_error("central-sim: the file could not be signed");
    signature.resize(static_cast<qsizetype>(length));
    return signature;
}

} // namespace

QByteArray CentralSim::TestSignature(const QByteArray& content)
{
    // Loaded once on first use and kept for the process; when the PEM read fails the key stays
    // null, so every call then throws in SignWith.
    static const Key key = [] {
        QFile file(QStringLiteral(CENTRAL_SIM_SIGNING_KEY));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("central-sim: cannot read the test signing key " CENTRAL_SIM_SIGNING_KEY);
        const QByteArray pem = file.readAll();
        std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), BIO_free);
        return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    }();
    return SignWith(key.get(), content);
}

QByteArray CentralSim::ForeignSignature(const QByteArray& content)
{
    // A fresh Ed25519 key on every call, so this signature cannot match the test key.
    const Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
    return SignWith(key.get(), content);
}

void CentralSim::PublishFile(const std::string& path, const QByteArray& content, FileServing serving)
{
    // Signing runs before the lock is taken, keeping the state lock free during the cryptography;
    // a signed file also publishes "<path>.sig", and an unsigned republish removes a stale
    // signature.
    const QByteArray signature = serving.signedFile ? TestSignature(content) : QByteArray();
    std::lock_guard lock(m->mutex);
    m->files[path] = Impl::PublishedFile{std::make_shared<const QByteArray>(content), serving};
    if (serving.signedFile)
        m->files[path + ".sig"] = Impl::PublishedFile{std::make_shared<const QByteArray>(signature), FileServing{}};
    else
        m->files.erase(path + ".sig");
}

void CentralSim::RemoveFiles()
{
    std::lock_guard lock(m->mutex);
    // This also removes every ".sig" file.
    m->files.clear();
}

void CentralSim::FailWithStatus(const std::string& path, int status, const std::string& body)
{
    std::lock_guard lock(m->mutex);
    // Rules add up: each call appends one more, and only ClearFailures removes them.
    m->failures.push_back({path, FailureKind::Status, status, body, {}});
}

void CentralSim::DelayAnswer(const std::string& path, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::Delay, 0, {}, delay});
}

void CentralSim::AnswerUnreadableBody(const std::string& path)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::UnreadableBody, 0, {}, {}});
}

void CentralSim::DropConnection(const std::string& path)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::Drop, 0, {}, {}});
}

void CentralSim::SetEmptyEventListStatus(int status)
{
    std::lock_guard lock(m->mutex);
    // Any status other than 200 counts as 404; cached lists are dropped because their answer may
    // change.
    m->emptyEventListStatus = status == 200 ? 200 : 404;
    m->eventLists.clear();
}

void CentralSim::SetEntityTags(bool on)
{
    std::lock_guard lock(m->mutex);
    m->entityTags = on;
}

void CentralSim::FailAfterStoring(const std::string& path, int status)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::StatusAfterStoring, status, {}, {}});
}

void CentralSim::DropAfterStoring(const std::string& path)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::DropAfterStoring, 0, {}, {}});
}

void CentralSim::RefuseBodyContaining(const std::string& path, const QByteArray& needle, int status,
                                      const std::string& body)
{
    std::lock_guard lock(m->mutex);
    // A Status rule that strikes only request bodies holding `needle`.
    FailureRule rule{path, FailureKind::Status, status, body, {}};
    rule.needle = needle;
    m->failures.push_back(rule);
}

void CentralSim::DelayAfterStoring(const std::string& path, std::chrono::milliseconds delay)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::DelayAfterStoring, 0, {}, delay});
}

void CentralSim::CutAnswerAfterStoring(const std::string& path)
{
    std::lock_guard lock(m->mutex);
    m->failures.push_back({path, FailureKind::CutAfterStoring, 0, {}, {}});
}

std::size_t CentralSim::IdempotencyKeys() const
{
    std::lock_guard lock(m->mutex);
    return m->idempotent.size();
}

void CentralSim::PassBeforeFailing(const std::string& path, int requests)
{
    std::lock_guard lock(m->mutex);
    // A later call for the same path replaces the count and does not add to it.
    m->passes[path] = requests;
}

void CentralSim::ClearFailures()
{
    std::lock_guard lock(m->mutex);
    m->failures.clear();
    m->passes.clear();
}

#define CENTRALSIM_GETTER(Name, member)          \
    QJsonArray CentralSim::Name() const          \
    {                                            \
        std::lock_guard lock(m->mutex);          \
        return m->member;                        \
    }
CENTRALSIM_GETTER(Eventos, eventos)
CENTRALSIM_GETTER(Vendas, vendas)
CENTRALSIM_GETTER(Caixas, caixas)
CENTRALSIM_GETTER(CaixaControles, caixaControles)
CENTRALSIM_GETTER(IngressoReimpressoes, ingressoReimpressoes)
CENTRALSIM_GETTER(FichaReimpressoes, fichaReimpressoes)
CENTRALSIM_GETTER(CamaroteVendas, camaroteVendas)
#undef CENTRALSIM_GETTER

void CentralSim::Impl::Handle(const httplib::Request& req, httplib::Response& res)
{
    // The query is cut off, so rules, files and routing all match the bare path.
    const std::string path = req.target.substr(0, req.target.find('?'));
    RecordedRequest recorded;
    recorded.method = req.method;
    recorded.path = path;
    for (const auto& [name, value] : req.headers)
        recorded.headers.emplace(name, value);
    recorded.body = QByteArray::fromStdString(req.body);

    std::vector<FailureRule> rules;
    std::string expectedKey;
    std::string prefix;
    std::optional<PublishedFile> file;
    bool tags = false;
    {
        std::lock_guard lock(mutex);
        // Every request is recorded, including those refused or struck later.
        requests.push_back(recorded);
        tags = entityTags;
        auto pass = passes.find(path);
        if (pass == passes.end())
            pass = passes.find("*");
        // While a pass count remains, this request skips every failure rule and the count drops by
        // one; once it is zero, the rules apply to this request and to every later one.
        if (pass != passes.end() && pass->second > 0) {
            --pass->second;
        } else {
            for (const FailureRule& rule : failures)
                if (rule.matches(path, recorded.body))
                    rules.push_back(rule);
        }
        expectedKey = serviceKey;
        prefix = appPath;
        // Published files answer only GET; other methods on the same path reach the service.
        if (const auto it = files.find(path); it != files.end() && req.method == "GET")
            file = it->second;
    }

    // Delays are waited after the lock is released, so other requests and test calls keep working
    // meanwhile, and Stop wakes them at once.
    for (const FailureRule& rule : rules) {
        if (rule.kind != FailureKind::Delay)
            continue;
        std::unique_lock lock(stopMutex);
        stopSignal.wait_for(lock, rule.delay, [this] { return stopping; });
    }
    for (const FailureRule& rule : rules) {
        switch (rule.kind) {
        // The answer promises 1024 bytes and the provider gives none, so the client sees the
        // connection end before any body arrives.
        case FailureKind::Drop:
            // Promise a body and close the connection before sending any of it.
            res.set_content_provider(
                1024, "application/json", [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        case FailureKind::Status:
            res.status = rule.status;
            res.set_content(rule.body, "application/json; charset=utf-8");
            return;
        case FailureKind::UnreadableBody:
            res.status = 200;
            // A 200 status with JSON cut off in the middle of a string, so the client fails to
            // parse the body.
            res.set_content("{\"id\": 1, \"descricao\": \"corte", "application/json; charset=utf-8");
            return;
        default:
            break;
        }
    }

    // Published files are served before the service key is checked and never touch the state.
    if (file) {
        ServeFile(*file, res);
        return;
    }

    Answer answer;
    // A missing or different serviceKey header gets 401, and the state is never reached.
    if (req.get_header_value("serviceKey") != expectedKey) {
        answer = Message(401, QStringLiteral("Chave de serviço ausente ou inválida"));
    } else {
        answer = HandleOnce(req.method, path, req.get_header_value("Idempotency-Key"), prefix, recorded.body);
    }

    // What the service stored stays stored; only its answer goes astray.
    for (const FailureRule& rule : rules) {
        // These delays come after the state has changed, so a client that gives up still finds the
        // request stored.
        if (rule.kind != FailureKind::DelayAfterStoring)
            continue;
        std::unique_lock lock(stopMutex);
        stopSignal.wait_for(lock, rule.delay, [this] { return stopping; });
    }
    for (const FailureRule& rule : rules) {
        switch (rule.kind) {
        case FailureKind::StatusAfterStoring:
            res.status = rule.status;
            // A 204 status carries no body.
            if (rule.status != 204)
                res.set_content("{\"mensagem\":\"falha depois de gravar\"}", "application/json; charset=utf-8");
            return;
        case FailureKind::DropAfterStoring:
            // Closes the connection before any answer is sent, although the state has already
            // changed.
            ShutDownConnectionOf(req, port);
            return;
        // Announces the full length but sends only the first half before closing: a 10-byte body
        // stops after 5 bytes.
        case FailureKind::CutAfterStoring: {
            const auto whole = std::make_shared<std::string>(answer.body.toStdString());
            res.status = answer.status;
            res.set_content_provider(whole->size(), "application/json; charset=utf-8",
                                     [whole](size_t offset, size_t, httplib::DataSink& sink) {
                                         const size_t half = whole->size() / 2;
                                         if (offset >= half)
                                             return false; // close with the rest of the body missing
                                         return sink.write(whole->data() + offset, half - offset);
                                     });
            return;
        }
        default:
            break;
        }
    }
    // Event lists carry their tag; the list the client already holds is not sent again.
    if (tags && req.method == "GET" && answer.status == 200 &&
        path.compare(0, prefix.size() + 14, prefix + "/rest/eventos/") == 0) {
        // Cached lists bring their own tag, while other event answers, such as situations and
        // server lists, are hashed here.
        const std::string etag = answer.etag.empty() ? EntityTag(answer.body) : answer.etag;
        res.set_header("ETag", etag);
        const std::string wanted = req.get_header_value("If-None-Match");
        // The same tag or "*" gets 304 with no body; a tag from before a catalogue change no
        // longer matches, so the new list is sent.
        if (wanted == etag || wanted == "*") {
            res.status = 304;
            return;
        }
    }
    res.status = answer.status;
    res.set_content(answer.body.toStdString(), "application/json; charset=utf-8");
}

Answer CentralSim::Impl::HandleOnce(const std::string& method, const std::string& path, const std::string& key,
                                    const std::string& prefix, const QByteArray& body)
{
    // Paths outside prefix plus "/rest/" get 404 before the lock is taken: with prefix "/app",
    // "/app/rest/status" goes on and "/rest/status" does not.
    if (path.compare(0, prefix.size(), prefix) != 0 || path.compare(prefix.size(), 6, "/rest/") != 0)
        return Message(404, QStringLiteral("Recurso inexistente"));

    // The key is looked up and the request handled under one lock, so that a
    // key sent twice at the same moment is still handled once.
    std::lock_guard lock(mutex);
    return HandleLocked(method, path, key, prefix, body);
}

Answer CentralSim::Impl::HandleLocked(const std::string& method, const std::string& path, const std::string& key,
                                      const std::string& prefix, const QByteArray& body)
{
    // The rest after "/rest/" is split on '/' and each segment is percent-decoded, so
    // "eventos/a%20b/" gives "eventos", "a b" and an empty last segment.
    const QString rest = QString::fromStdString(path.substr(prefix.size() + 6));
    QStringList segments = rest.split(QLatin1Char('/'));
    for (QString& segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    if (!key.empty()) {
        const auto kept = idempotent.find(key);
        if (kept != idempotent.end()) {
            // A key already used with another method or path is refused with 422, and the request
            // does not run.
            if (kept->second.method != method || kept->second.path != path)
                return Message(422, QStringLiteral("Idempotency-Key já usada em outra requisição"));
            // A repeat gets the kept answer, refusals included, and is neither routed nor
            // journaled again.
            return kept->second.answer;
        }
    }
    Answer answer = Route(method, segments, body);
    // Every answer is kept, errors too, so a retry with the same key never runs the request twice.
    if (!key.empty())
        idempotent.emplace(key, KeptAnswer{method, path, answer});
    // Reading never changes the state; everything else is kept, refused or
    // not, so that a repeated idempotency key is answered the same way after
    // a restart.
    if (method != "GET")
        Journal({{QStringLiteral("pedido"), QString::fromStdString(method)},
                 {QStringLiteral("caminho"), QString::fromStdString(path)},
                 {QStringLiteral("prefixo"), QString::fromStdString(prefix)},
                 {QStringLiteral("chave"), QString::fromStdString(key)},
                 {QStringLiteral("corpo"), QString::fromUtf8(body)}});
    return answer;
}

void CentralSim::Impl::Journal(QJsonObject entry)
{
    // With no journal open, nothing is written; the journal stays closed while entries are
    // replayed, so they are not written twice.
    if (!journal.isOpen())
        return;
    entry.insert(QStringLiteral("momento"), Now());
    const QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n';
    // A failed write is only reported on stderr, and the request still gets its answer.
    if (journal.write(line) != line.size() || !journal.flush())
        std::fprintf(stderr, "central-sim: the state journal %s could not be written: %s\n",
                     qPrintable(journal.fileName()), qPrintable(journal.errorString()));
}

void CentralSim::Impl::Replay(const QJsonObject& entry)
{
    // Entries are told apart by their keys: "situacao" marks a box situation set by a test,
    // "camaroteVenda" a box sale made by a test, and anything else is a request run again through
    // HandleLocked with its own idempotency key.
    replayedNow = entry.value(QStringLiteral("momento")).toString();
    if (entry.contains(QStringLiteral("situacao")))
        SetBoxSituation(entry.value(QStringLiteral("camaroteId")).toInteger(),
                        entry.value(QStringLiteral("situacao")).toString());
    else if (entry.contains(QStringLiteral("camaroteVenda")))
        SellBox(QJsonDocument(entry.value(QStringLiteral("camaroteVenda")).toObject()).toJson(QJsonDocument::Compact));
    else
        HandleLocked(entry.value(QStringLiteral("pedido")).toString().toStdString(),
                     entry.value(QStringLiteral("caminho")).toString().toStdString(),
                     entry.value(QStringLiteral("chave")).toString().toStdString(),
                     entry.value(QStringLiteral("prefixo")).toString().toStdString(),
                     entry.value(QStringLiteral("corpo")).toString().toUtf8());
    replayedNow.reset();
}

void CentralSim::KeepStateIn(const QString& path)
{
    std::lock_guard lock(m->mutex);
    // Closed first, so replayed requests are not appended to the file being read.
    m->journal.close();
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the state journal " + path.toStdString() + ": "
                                     + file.errorString().toStdString());
        while (!file.atEnd()) {
            const QByteArray line = file.readLine();
            QJsonParseError error{};
            // A line that does not parse as a JSON object is skipped, and the replay goes on with
            // the next line.
            const QJsonDocument entry = QJsonDocument::fromJson(line, &error);
            if (error.error == QJsonParseError::NoError && entry.isObject())
                m->Replay(entry.object()); // a line cut short by a kill never became an answer
        }
        file.close();
    }
    m->journal.setFileName(path);
    // Opened for appending, so new entries follow the ones just replayed.
    if (!m->journal.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("cannot write the state journal " + path.toStdString() + ": "
                                 + m->journal.errorString().toStdString());
}

Answer CentralSim::Impl::Route(const std::string& method, const QStringList& s, const QByteArray& body)
{
    // Routes by the first segment, the segment count and the method; any path that fits no branch
    // falls through to the final 404.
    const auto n = s.size();
    const QString& head = s.value(0);
    const bool get = method == "GET";
    const bool post = method == "POST";
    const Answer notFound = Message(404, QStringLiteral("Nenhuma informação foi localizada"));
    const Answer badId = Message(400, QStringLiteral("Identificador inválido"));

    if (head == QLatin1String("status") && n == 1 && get)
        return Json(200, QJsonObject{{QStringLiteral("status"), QStringLiteral("online")}});

    if (head == QLatin1String("eventos") && get) {
        // "eventos/servidor/<id>" and "eventos/equipamento/<id>" list the events whose ids are
        // stored under that id in `servidores` or `equipamentos`.
        if (n == 3 && (s[1] == QLatin1String("servidor") || s[1] == QLatin1String("equipamento"))) {
            const QJsonObject& map = s[1] == QLatin1String("servidor") ? servidores : equipamentos;
            if (s[2].isEmpty() || !map.contains(s[2]))
                return notFound;
            return Json(200, EventosDe(map.value(s[2])));
        }
        // Every other event path needs a known point of sale as its second segment.
        if (n >= 2 && (s[1].isEmpty() || !PontoVenda(s[1])))
            return notFound;
        if (n == 2) {
            // A cached list is returned as it is, with its tag, until the catalogue changes.
            if (const auto kept = eventLists.find(s[1]); kept != eventLists.end())
                return kept->second;
            const QJsonArray list = EventosDe(eventosPorPontoVenda.value(s[1]));
            // A 404 answer is not cached, but an empty list answered with 200 is.
            if (list.isEmpty() && emptyEventListStatus == 404)
                return Message(404, QStringLiteral("Nenhum evento foi localizado para este ponto de venda"));
            Answer answer = Json(200, list);
            answer.etag = EntityTag(answer.body);
            eventLists[s[1]] = answer;
            return answer;
        }
        if (n == 4 && s[2] == QLatin1String("situacao")) {
            const auto id = ParseId(s[3]);
            return id ? EventSituation(s[1], *id) : badId;
        }
        if (n == 5 && s[2] == QLatin1String("ingresso") && s[3] == QLatin1String("situacao")) {
            const auto id = ParseId(s[4]);
            return id ? TicketSituation(s[1], *id) : badId;
        }
    }

    if (head == QLatin1String("ponto-venda") && n == 2 && get) {
        // "all" is checked first, so a point of sale whose key is "all" cannot be fetched on its
        // own.
        if (s[1] == QLatin1String("all"))
            return Json(200, pontosVenda);
        const auto pontoVenda = PontoVenda(s[1]);
        return pontoVenda ? Json(200, *pontoVenda) : notFound;
    }

    if (head == QLatin1String("venda")) {
        // "venda/add" keeps the sales as sent, while "venda/<key>" fills each sale's pontoVendaId
        // from that point of sale when the sale has none.
        if (n == 2 && post && s[1] == QLatin1String("add"))
            return StoreSales(body, std::nullopt);
        if (n == 2 && post) {
            const auto pontoVenda = PontoVenda(s[1]);
            if (s[1].isEmpty() || !pontoVenda)
                return notFound;
            return StoreSales(body, pontoVenda->value(QStringLiteral("id")).toInteger());
        }
        if (n == 3 && get && s[1] == QLatin1String("evento")) {
            // Sales are matched on "eventoId", and an event without sales gives an empty list with
            // 200.
            const auto id = ParseId(s[2]);
            if (!id)
                return badId;
            QJsonArray result;
            for (const QJsonValue& v : vendas)
                if (v.toObject().value(QStringLiteral("eventoId")).toInteger() == *id)
                    result.append(v);
            return Json(200, result);
        }
    }

    if (head == QLatin1String("caixa") && post) {
        // Store accepts any JSON list and does not check its items.
        if (n == 2 && s[1] == QLatin1String("add"))
            return Store(caixas, body);
        if (n == 3 && s[1] == QLatin1String("controle") && s[2] == QLatin1String("add"))
            return Store(caixaControles, body);
    }

    if (head == QLatin1String("ficha-reimpressao") && n == 1 && post)
        return Store(fichaReimpressoes, body);
    if (head == QLatin1String("ingresso-reimpressao") && n == 1 && post)
        return Store(ingressoReimpressoes, body);

    if (head == QLatin1String("versao") && n == 2 && get) {
        if (!versoes.contains(s[1]))
            return notFound;
        return Json(200, versoes.value(s[1]).toObject());
    }

    if (head == QLatin1String("camarotes")) {
        if (n == 2 && post && s[1] == QLatin1String("venda"))
            return SellBox(body);
        // The box id is the second segment, as in "camarotes/<id>/situacao".
        if (n == 3 && get && s[2] == QLatin1String("situacao")) {
            const auto id = ParseId(s[1]);
            return id ? BoxSituation(*id) : badId;
        }
    }

    return Message(404, QStringLiteral("Recurso inexistente"));
}

void CentralSim::Impl::ServeFile(const PublishedFile& file, httplib::Response& res)
{
    // Copied into the provider, so the content stays alive for the whole transfer.
    const auto content = file.content;
    const FileServing serving = file.serving;
    const auto size = static_cast<std::size_t>(content->size());
    // A negative stopAfter sends the whole file; otherwise the full size is announced but at most
    // stopAfter bytes are sent, so with 1000 bytes and stopAfter 300 the connection closes after
    // 300.
    const std::size_t limit =
        serving.stopAfter < 0 ? size : std::min(size, static_cast<std::size_t>(serving.stopAfter));
    res.status = 200;
    res.set_content_provider(size, "application/octet-stream",
                             [this, content, serving, limit](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (offset >= limit)
                                     return false; // close the connection with the body cut short
                                 // Each write takes the smallest of what the server asks for,
                                 // chunkSize (at least 1) and what remains before the limit:
                                 // chunkSize 100 at offset 0 writes 100 bytes.
                                 const std::size_t piece =
                                     std::min({length, std::max<std::size_t>(serving.chunkSize, 1), limit - offset});
                                 if (!sink.write(content->constData() + offset, piece))
                                     return false;
                                 if (serving.chunkDelay.count() > 0) {
                                     std::unique_lock lock(stopMutex);
                                     // Stop ends a slowed transfer at once instead of waiting out
                                     // every chunk delay.
                                     if (stopSignal.wait_for(lock, serving.chunkDelay, [this] { return stopping; }))
                                         return false;
                                 }
                                 return true;
                             });
}

Answer CentralSim::Impl::Store(QJsonArray& target, const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Invalid JSON or a JSON object gives 400 and stores nothing; the answer counts the items
    // received.
    if (!document.isArray())
        return Message(400, QStringLiteral("Era esperada uma lista JSON"));
    for (const QJsonValue& item : document.array())
        target.append(item);
    return Json(200, QJsonObject{{QStringLiteral("recebidos"), document.array().size()}});
}

Answer CentralSim::Impl::StoreSales(const QByteArray& body, std::optional<qint64> pontoVendaId)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isArray())
        return Message(400, QStringLiteral("Era esperada uma lista JSON de vendas"));
    int repeated = 0;
    for (const QJsonValue& item : document.array()) {
        QJsonObject sale = item.toObject();
        const QString ean = sale.value(QStringLiteral("ean")).toString();
        // A repeated code is skipped while the rest of the list is still stored, and any repeat
        // turns the whole answer into 409: a list of 3 with one repeat stores 2 and answers "1
        // venda(s) já registrada(s)".
        if (!vendaEans.insert(ean).second) { // the ticket code is the identity of a sale
            ++repeated;
            continue;
        }
        // A pontoVendaId already in the sale is kept.
        if (pontoVendaId && !sale.contains(QStringLiteral("pontoVendaId")))
            sale.insert(QStringLiteral("pontoVendaId"), *pontoVendaId);
        vendas.append(sale);
    }
    if (repeated > 0)
        return Message(409, QStringLiteral("%1 venda(s) já registrada(s)").arg(repeated));
    return Json(200, QJsonObject{{QStringLiteral("recebidos"), document.array().size()}});
}

Answer CentralSim::Impl::SellBox(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return Message(400, QStringLiteral("Era esperado um objeto JSON"));
    const QJsonObject sale = document.object();
    const qint64 boxId = sale.value(QStringLiteral("camaroteId")).toInteger();
    for (qsizetype e = 0; e < eventos.size(); ++e) {
        QJsonObject evento = eventos[e].toObject();
        QJsonArray camarotes = evento.value(QStringLiteral("camarotes")).toArray();
        for (qsizetype c = 0; c < camarotes.size(); ++c) {
            QJsonObject camarote = camarotes[c].toObject();
            if (camarote.value(QStringLiteral("id")).toInteger() != boxId)
                continue;
            const QString situacao = camarote.value(QStringLiteral("situacao")).toString();
            const qint64 buyerPov = sale.value(QStringLiteral("pontoVendaId")).toInteger();
            // For a sold box, the same buying point of sale and the same buyer cpf count as a
            // repeat (409); any other buyer gets 403.
            if (situacao == QLatin1String("Vendido")) {
                // The same sale sent again by the terminal that made it: already held.
                const bool repeat = camarote.value(QStringLiteral("pontoVendaId")).toInteger() == buyerPov
                    && camarote.value(QStringLiteral("comprador")).toObject().value(QStringLiteral("cpf"))
                        == sale.value(QStringLiteral("comprador")).toObject().value(QStringLiteral("cpf"));
                return repeat ? Message(409, QStringLiteral("Venda do camarote já registrada"))
                              : Message(403, QStringLiteral("Camarote já vendido"));
            }
            // Any other situation, such as one set through SetCamaroteSituacao, refuses the sale
            // and names that situation in the message.
            if (situacao != QLatin1String("Ativo"))
                return Message(403, QStringLiteral("Camarote %1").arg(situacao));
            camarote.insert(QStringLiteral("situacao"), QStringLiteral("Vendido"));
            camarote.insert(QStringLiteral("pontoVendaId"), buyerPov);
            camarote.insert(QStringLiteral("dtHrVenda"), Now());
            camarote.insert(QStringLiteral("comprador"), sale.value(QStringLiteral("comprador")));
            // QJson values are copies, so the box, its array and its event are written back one
            // level at a time.
            camarotes[c] = camarote;
            evento.insert(QStringLiteral("camarotes"), camarotes);
            eventos[e] = evento;
            // Cached event lists are dropped because they include the boxes' situations.
            eventLists.clear();
            camaroteVendas.append(sale);
            return Json(200, QJsonObject{{QStringLiteral("situacao"), QStringLiteral("Vendido")}});
        }
    }
    return Message(404, QStringLiteral("Camarote não encontrado"));
}

Answer CentralSim::Impl::BoxSituation(qint64 boxId) const
{
    for (const QJsonValue& e : eventos)
        for (const QJsonValue& c : e.toObject().value(QStringLiteral("camarotes")).toArray())
            if (c.toObject().value(QStringLiteral("id")).toInteger() == boxId)
                return Json(200, QJsonObject{{QStringLiteral("situacao"), c.toObject().value(QStringLiteral("situacao"))}});
    return Message(404, QStringLiteral("Camarote não encontrado"));
}

Answer CentralSim::Impl::EventSituation(const QString& key, qint64 eventId) const
{
    // Only events published for that key are searched, and a key absent from the map searches them
    // all (see EventosDe); the situation is answered under "descricao".
    for (const QJsonValue& e : EventosDe(eventosPorPontoVenda.value(key)))
        if (e.toObject().value(QStringLiteral("id")).toInteger() == eventId)
            return Json(200, QJsonObject{{QStringLiteral("descricao"), e.toObject().value(QStringLiteral("situacao"))}});
    return Message(404, QStringLiteral("Evento não encontrado"));
}

Answer CentralSim::Impl::TicketSituation(const QString& key, qint64 ticketTypeId) const
{
    for (const QJsonValue& e : EventosDe(eventosPorPontoVenda.value(key)))
        for (const QJsonValue& i : e.toObject().value(QStringLiteral("ingressos")).toArray())
            if (i.toObject().value(QStringLiteral("id")).toInteger() == ticketTypeId)
                return Json(200, QJsonObject{{QStringLiteral("descricao"), i.toObject().value(QStringLiteral("situacao"))}});
    return Message(404, QStringLiteral("Ingresso não encontrado"));
}

// --- boxes -------------------------------------------------------------------

bool CentralSim::SetCamaroteSituacao(qint64 camaroteId, const QString& situacao)
{
    std::lock_guard lock(m->mutex);
    // A situation is journaled only when a box with that id was found.
    if (!m->SetBoxSituation(camaroteId, situacao))
        return false;
    m->Journal({{QStringLiteral("camaroteId"), camaroteId}, {QStringLiteral("situacao"), situacao}});
    return true;
}

bool CentralSim::Impl::SetBoxSituation(qint64 camaroteId, const QString& situacao)
{
    for (qsizetype e = 0; e < eventos.size(); ++e) {
        QJsonObject evento = eventos[e].toObject();
        QJsonArray camarotes = evento.value(QStringLiteral("camarotes")).toArray();
        for (qsizetype c = 0; c < camarotes.size(); ++c) {
            QJsonObject camarote = camarotes[c].toObject();
            if (camarote.value(QStringLiteral("id")).toInteger() != camaroteId)
                continue;
            camarote.insert(QStringLiteral("situacao"), situacao);
            camarotes[c] = camarote;
            evento.insert(QStringLiteral("camarotes"), camarotes);
            eventos[e] = evento;
            // Event lists carry box situations, so the cache is dropped.
            eventLists.clear();
            return true;
        }
    }
    return false;
}

QString CentralSim::CamaroteSituacao(qint64 camaroteId) const
{
    std::lock_guard lock(m->mutex);
    for (const QJsonValue& e : m->eventos)
        for (const QJsonValue& c : e.toObject().value(QStringLiteral("camarotes")).toArray())
            if (c.toObject().value(QStringLiteral("id")).toInteger() == camaroteId)
                return c.toObject().value(QStringLiteral("situacao")).toString();
    // An unknown box gives an empty string.
    return {};
}

int CentralSim::VenderCamarote(const QJsonObject& venda)
{
    std::lock_guard lock(m->mutex);
    // Journaled before the sale runs and whatever its outcome, like the requests in HandleLocked.
    m->Journal({{QStringLiteral("camaroteVenda"), venda}});
    // Returns only the status SellBox answers: 200, 400, 403, 404 or 409.
    return m->SellBox(QJsonDocument(venda).toJson(QJsonDocument::Compact)).status;
}

} // namespace centralsim
