#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace centralsim {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One request as the simulator received it. `path` is the request target as
// sent (still percent-encoded, without the query).
struct RecordedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string, CaseInsensitiveLess> headers;
    QByteArray body;

    // Value of a header, empty when the request did not carry it.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const { return headers.count(name) != 0; }
};

// Stand-in for the central ticketing service: the REST endpoints the terminal
// calls, over real HTTP on a loopback port. It serves a seeded catalogue,
// stores what terminals upload, records every request and can be told to fail.
//
// Seed document (JSON object):
//   "pontosVenda":  [point-of-sale records]
//   "eventos":      [event records with categoria, organizador, ingressos, camarotes...]
//   "eventosPorPontoVenda": {"<key>": [event ids]}   (absent key: every event)
//   "servidores":   {"<key>": [event ids]}, "equipamentos": {"<key>": [event ids]}
//   "versoes":      {"TavoPDV": {"versao": "...", "link": "..."}, ...}
//   "vendas":       [sales the service already holds]
// The seed with every date of its events and ticket types ("dtInicio",
// "dtFim", written dd/MM/yyyy) moved by `days`. A seed written on one day keeps
// selling later when moved by the days since: the demonstration does so.
// Dates that are not dd/MM/yyyy are left as they are.
QJsonObject MoveSeedDates(QJsonObject seed, qint64 days);
// Reads a seed file; throws std::runtime_error when it cannot be read or parsed.
QJsonObject ReadSeedFile(const QString& path);

class CentralSim {
public:
    // The access key terminals present in the serviceKey header.
    static std::string DefaultServiceKey();

    CentralSim();
    ~CentralSim();
    CentralSim(const CentralSim&) = delete;
    CentralSim& operator=(const CentralSim&) = delete;

    // Replaces the whole state with the seed (stored uploads are cleared).
    void LoadSeed(const QJsonObject& seed);
    // Reads a seed file; throws std::runtime_error when it cannot be read or parsed.
    void LoadSeedFile(const QString& path);

    // Keeps what the service receives in the journal `path`, so that a
    // simulator started again with the same seed and journal holds the same
    // sales, cash rows, boxes sold and idempotency keys. Call after LoadSeed:
    // what the journal holds already (one JSON line per request that could
    // change the state, and per organizer's change) is replayed onto the
    // seed, then every new one is appended. A last line cut short by a kill
    // is left out. Throws std::runtime_error when the file cannot be read or
    // written.
    void KeepStateIn(const QString& path);

    // Prefix expected in front of every resource path, e.g. "/api". Empty by default.
    void SetAppPath(const std::string& prefix);
    void SetServiceKey(const std::string& key);

    // Listens on host:port (port 0: a free port) on a thread of its own and
    // returns the bound port. Throws std::runtime_error when it cannot listen.
    int Start(const std::string& host = "127.0.0.1", int port = 0);
    // Stops listening and joins the thread; harmless when not running.
    void Stop();
    int Port() const;
    std::string BaseUrl() const;

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();

    // Files offered for download (installers), served to GET at exactly
    // `path`, outside the REST resources and without the service key. Like
    // the real service's installers, each is signed: its detached signature
    // (Ed25519 over the file's bytes) is served at `path` + ".sig", made with
    // the simulator's TEST key (tools/central-sim/keys), which only builds
    // made with the tests trust.
    struct FileServing {
        // Bytes sent before the connection is closed; the whole size is still
        // announced, so the client sees a body cut short. -1 sends everything.
        long long stopAfter = -1;
        // Size of each piece written and the pause after it (a slow line).
        std::size_t chunkSize = 64 * 1024;
        std::chrono::milliseconds chunkDelay{0};
        // False: no signature is published beside the file (one published
        // earlier is withdrawn).
        bool signedFile = true;
    };
    void PublishFile(const std::string& path, const QByteArray& content, FileServing serving);
    void PublishFile(const std::string& path, const QByteArray& content) { PublishFile(path, content, FileServing{}); }
    void RemoveFiles();
    // The TEST key's signature of `content`, as published beside a file.
    static QByteArray TestSignature(const QByteArray& content);
    // A signature of `content` by a key nobody trusts (made for the call).
    static QByteArray ForeignSignature(const QByteArray& content);

    // How a point of sale without events is answered: 404, as the real
    // service does (the default), or 200 with an empty list.
    void SetEmptyEventListStatus(int status);

    // Event lists are answered with an ETag (a digest of the body); a request
    // whose If-None-Match names the tag of the list it would get is answered
    // 304 without a body. Off: the service ignores the header and never tags,
    // as an older service does. On by default.
    void SetEntityTags(bool on);

    // Failures, matched on the request path as recorded ("*" matches every
    // path). Each one stays until ClearFailures(). These four strike before
    // the request is handled: nothing is stored.
    void FailWithStatus(const std::string& path, int status, const std::string& body = std::string());
    void DelayAnswer(const std::string& path, std::chrono::milliseconds delay);
    void AnswerUnreadableBody(const std::string& path);
    void DropConnection(const std::string& path);
    // Refuses with `status` and `body`, storing nothing, the requests to
    // `path` whose body holds `needle`: a service that rejects a record for
    // what it carries.
    void RefuseBodyContaining(const std::string& path, const QByteArray& needle, int status,
                              const std::string& body = std::string());
    // Answers lost after the service handled the request (what it stored
    // stays stored): another status in place of its own (500, 201, 204...),
    // the connection closed before any byte of the answer, or half of the
    // answer's body followed by the connection closing.
    void FailAfterStoring(const std::string& path, int status);
    void DropAfterStoring(const std::string& path);
    void CutAnswerAfterStoring(const std::string& path);
    // The answer of a handled request (stored) is held back for `delay`
    // (until the simulator stops at the latest): a service that hangs after
    // it did its work.
    void DelayAfterStoring(const std::string& path, std::chrono::milliseconds delay);
    // The next `requests` requests to `path` ("*": any) are handled as if no
    // failure were set; the failures strike from the one after.
    void PassBeforeFailing(const std::string& path, int requests);
    void ClearFailures();

    // Requests that carry an "Idempotency-Key" header are handled once per
    // key: a request repeating a key is answered as the first one was, and
    // nothing is stored again. Keys handled so far:
    std::size_t IdempotencyKeys() const;

    // What the service holds now.
    QJsonArray Eventos() const;
    QJsonArray Vendas() const;
    QJsonArray Caixas() const;
    QJsonArray CaixaControles() const;
    QJsonArray IngressoReimpressoes() const;
    QJsonArray FichaReimpressoes() const;
    QJsonArray CamaroteVendas() const;

    // Boxes. A box sale is confirmed only while the box is "Ativo": the box
    // turns "Vendido" with its buyer, moment and point of sale, which the
    // next catalogue download carries; the same sale sent again by the
    // terminal that made it is answered 409; a box in any other situation is
    // refused (403) and an unknown box is answered 404.
    //
    // Sets the situation the service holds for a box ("Ativo", "Inativo",
    // "Vendido"), as the organizer would; false when no event has the box.
    bool SetCamaroteSituacao(qint64 camaroteId, const QString& situacao);
    // The situation the service holds for a box; empty when it has none.
    QString CamaroteSituacao(qint64 camaroteId) const;
    // A box sale that reaches the service from elsewhere (another terminal,
    // or this one's request whose answer was lost), handled as a received
    // one; returns the status the service answered.
    int VenderCamarote(const QJsonObject& venda);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace centralsim
