#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <functional>

class QIODevice;

namespace tavo {

// The transport failed: no route, refused connection, time-out, connection
// dropped mid-answer. The message carries libcurl's own description.
TAVO_DECLARE_EXCEPTION(ETavoHttpException, Exception);

// Where the central service lives: host (with or without "scheme://"), port
// and the path prefix placed before every resource path.
struct TWebSettings {
    QString host;
    int port = 0;
    QString appPath;

    // The installation's settings, from TavoWeb.properties. Raises
    // ETavoWebConfigException naming the key when they address no service.
    static TWebSettings FromConfig();
};

// Limits of the service link, the same for every request of the process.
struct TWebLimits {
    // A status request or the look-up of one record fails when its whole
    // answer did not arrive in this time: a service that accepts connections
    // and never answers must not freeze the terminal.
    std::chrono::milliseconds lookUpTimeout{15000};
    // An upload or a download fails when no byte moved for this long; while
    // bytes move, a large transfer may take its time.
    std::chrono::seconds noProgressTime{60};
    // Answers larger than this are refused instead of being held in memory.
    qint64 maxAnswerBytes = 64LL * 1024 * 1024;

    static TWebLimits Current();
    // Replaces the limits of the requests started from now on (tests).
    static void SetCurrent(const TWebLimits& limits);
    static void Reset();
};

// How long a request may wait: a look-up is short; a transfer lasts while
// bytes move.
enum class TRequestKind { LookUp, Transfer };

struct THttpResponse {
    long status = 0;
    QByteArray body;
    // The entity tag the service gave the answer (its ETag header), empty
    // when it gave none.
    QByteArray etag;

    QString bodyText() const { return QString::fromUtf8(body); }
};

// What a download reports while it runs. Every callback is optional and is
// called on the thread that runs the download.
struct TDownloadCallbacks {
    // The connection to the server is made (before the request goes out).
    std::function<void()> connected;
    // Bytes of the body arrived: `received` so far of `total` announced by
    // the server (-1 while the size is not known). Called often; the caller
    // thins it out as it sees fit.
    std::function<void(qint64 received, qint64 total)> progress;
    // Checked while the transfer runs; once it holds, the download ends with
    // ETavoHttpException.
    const std::atomic<bool>* abort = nullptr;
};

struct TDownloadResult {
    long status = 0;
    qint64 received = 0;
    // Size the server announced, -1 when it did not.
    qint64 announced = -1;
};

// The one HTTP client of the service link, over libcurl. Every request carries
// the JSON accept/content headers and the fixed serviceKey header; a
// connection attempt is abandoned after 3 s. A look-up then waits for its
// answer at most TWebLimits::lookUpTimeout; a transfer may take up to 12
// hours while bytes move, and fails after TWebLimits::noProgressTime without
// one. Answers over TWebLimits::maxAnswerBytes are refused.
// One client per resource instance; not shared between threads.
class TTavoHttpClient {
public:
    static constexpr long ConnectTimeoutMs = 3000;
    static constexpr long ReadTimeoutMs = 43200000;

    explicit TTavoHttpClient(TWebSettings settings);

    // `resourcePath` starts with "/" and is already escaped (see PathSegment).
    // With `ifNoneMatch`, a service that still holds that version answers
    // 304 without a body; one that ignores the header answers in full.
    THttpResponse Get(const QString& resourcePath, TRequestKind kind = TRequestKind::Transfer,
                      const QByteArray& ifNoneMatch = QByteArray());
    THttpResponse Post(const QString& resourcePath, const QByteArray& jsonBody,
                       TRequestKind kind = TRequestKind::Transfer);

    // Ends every request and download in flight at once, on every thread,
    // and makes new ones fail, until ResumeTransfers: for a program that is
    // closing and must not wait for a silent service.
    static void AbortTransfers();
    static void ResumeTransfers();
    static bool TransfersAborted();

    // Streams the body at `url` (a full http or https address, redirects
    // followed) into `sink`, without the service's headers: the installer
    // links point anywhere. Returns only when the whole body arrived with a
    // 2xx status; a refused or failed connection, an error status, a body
    // shorter than announced, a stalled transfer (no byte for a minute), a
    // sink that cannot take the bytes or an abort raise ETavoHttpException.
    // Blocks the calling thread: run it off the user-interface thread.
    static TDownloadResult Download(const QString& url, QIODevice& sink, const TDownloadCallbacks& callbacks = {});

    // Full address of a resource path: scheme, host, port, prefix and path.
    QString UrlFor(const QString& resourcePath) const;

    // One path segment with every character that could change the path
    // ("/", "?", "#", "%", ".", blanks...) percent-encoded.
    static QString PathSegment(const QString& value);

private:
    THttpResponse Send(bool post, const QString& resourcePath, const QByteArray& body, TRequestKind kind,
                       const QByteArray& ifNoneMatch = QByteArray());

    TWebSettings m_settings;
};

} // namespace tavo
