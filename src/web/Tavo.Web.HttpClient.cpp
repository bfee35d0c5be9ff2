/*
 * Sends JSON requests to the configured service through libcurl and downloads files into a
 * caller's device. Send builds the address from the settings and the headers from the service key,
 * the delivery key of the current scope and an optional entity tag, then applies one snapshot of
 * the shared limits and gathers the answer into a size-capped buffer, turning each libcurl failure
 * into ETavoHttpException with a reason. Download streams into a QIODevice, follows redirects,
 * reports connection and progress to the caller's callbacks and rethrows after the transfer any
 * exception they raised. A process-wide abort flag, checked before each request and in progress
 * callbacks, ends transfers while the program closes.
 */
#include "web/Tavo.Web.HttpClient.h"

#include "config/Tavo.Web.Config.h"
#include "web/Tavo.Web.DeliveryKey.h"
#include "web/Tavo.Web.ServiceKey.h"

#include <QIODevice>
#include <QUrl>
#include <curl/curl.h>
#include <exception>
#include <memory>
#include <mutex>

namespace tavo {

namespace {

// Both the client constructor and Download call this; call_once makes only the first call
// initialise libcurl and makes concurrent first callers wait for it.
void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr release the easy handle and the header list on every exit, thrown
// exceptions included.
struct EasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

// Set by AbortTransfers and read on transfer threads: before each Send and in the progress
// callbacks of both kinds of transfer.
std::atomic<bool> g_abortTransfers{false};
// TWebLimits::Current copies g_limits under this lock, so a request works with one consistent set
// even if SetCurrent runs meanwhile.
std::mutex g_limitsMutex;
TWebLimits g_limits;

// The answer of one request, shared with libcurl's callbacks.
struct AnswerContext {
    // body points into the response Send is building; limit is that request's maxAnswerBytes;
    // tooLarge tells Send that the write error came from the cap.
    QByteArray* body = nullptr;
    qint64 limit = 0;
    bool tooLarge = false;
};

// A chunk that would pass the limit is refused whole: with a limit of 1000, 900 bytes held and 200
// arriving, 1100 > 1000 stops the transfer; a chunk ending exactly on the limit is kept.
size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    auto* context = static_cast<AnswerContext*>(target);
    const auto bytes = static_cast<qsizetype>(size * count);
    if (context->body->size() + bytes > context->limit) {
        context->tooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    context->body->append(data, bytes);
    return size * count;
}

// Called by libcurl about once a second, and as bytes move: a program that is
// closing ends the request here.
int CheckAbort(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK.
    return g_abortTransfers.load() ? 1 : 0;
}

// Sizes are truncated to whole units: 3000000 bytes gives "2 MB", 500 bytes gives "0 KB".
QString SizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

// " svc//" becomes "/svc" and "/" becomes empty, so an empty or bare-slash prefix adds nothing to
// the address.
QString NormalizedPrefix(QString prefix)
{
    prefix = prefix.trimmed();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith(QLatin1Char('/')))
        prefix.prepend(QLatin1Char('/'));
    return prefix;
}

// State of one download, shared with libcurl's callbacks.
struct DownloadContext {
    QIODevice* sink = nullptr;
    const TDownloadCallbacks* callbacks = nullptr;
    qint64 received = 0;
    // Start values no real report can have (received is never negative, a total is -1 or
    // positive), so the first progress call after connecting always reports.
    qint64 reportedReceived = -1;
    qint64 reportedTotal = -2;
    // Set on the first prerequest call; progress waits for it, and later calls belong to
    // redirects.
    bool connected = false;
    // Keeps a failure of the device apart from libcurl's own write error, so the message can carry
    // the device's error text.
    bool sinkFailed = false;
    // Exceptions must not cross libcurl's C frames, so the callbacks store them here and Download
    // rethrows once curl_easy_perform has returned.
    std::exception_ptr failure; // raised by a callback of the caller
};

size_t WriteToSink(char* data, size_t size, size_t count, void* target)
{
    auto* context = static_cast<DownloadContext*>(target);
    const auto bytes = static_cast<qint64>(size * count);
    // received counts only bytes the device accepted; a short write stops the transfer.
    if (context->sink->write(data, bytes) != bytes) {
        context->sinkFailed = true;
        return 0; // libcurl ends the transfer with a write error
    }
    context->received += bytes;
    return size * count;
}

int ConnectionMade(void* target, char*, char*, int, int)
{
    auto* context = static_cast<DownloadContext*>(target);
    // libcurl calls this before each request it sends, so only the first one tells the caller it
    // has connected.
    if (context->connected)
        return CURL_PREREQFUNC_OK; // the connection of a redirect
    context->connected = true;
    if (!context->callbacks->connected)
        return CURL_PREREQFUNC_OK;
    // An exception from the caller is stored and the transfer aborted instead of letting it pass
    // through libcurl.
    try {
        context->callbacks->connected();
    } catch (...) {
        context->failure = std::current_exception();
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

int TransferInfo(void* target, curl_off_t total, curl_off_t, curl_off_t, curl_off_t)
{
    auto* context = static_cast<DownloadContext*>(target);
    const TDownloadCallbacks& callbacks = *context->callbacks;
    if ((callbacks.abort && callbacks.abort->load()) || g_abortTransfers.load())
        return 1;
    // libcurl gives 0 while the size is unknown; that is reported as -1.
    const qint64 announced = total > 0 ? static_cast<qint64>(total) : -1;
    // A report goes out only after connecting and only when something changed: after (4096, 10000)
    // was reported, another call with the same numbers is skipped.
    if (!callbacks.progress || !context->connected || (context->received == context->reportedReceived && announced == context->reportedTotal))
        return 0;
    context->reportedReceived = context->received;
    context->reportedTotal = announced;
    try {
        callbacks.progress(context->received, announced);
    } catch (...) {
        context->failure = std::current_exception();
        return 1;
    }
    return 0;
}

} // namespace

TWebLimits TWebLimits::Current()
{
    std::lock_guard lock(g_limitsMutex);
    return g_limits;
}

void TWebLimits::SetCurrent(const TWebLimits& limits)
{
    std::lock_guard lock(g_limitsMutex);
    g_limits = limits;
}

void TWebLimits::Reset() { SetCurrent(TWebLimits{}); }

// While set, new Sends are refused at once and running transfers end at their next progress
// callback; ResumeTransfers lets requests run again.
void TTavoHttpClient::AbortTransfers() { g_abortTransfers = true; }
void TTavoHttpClient::ResumeTransfers() { g_abortTransfers = false; }
bool TTavoHttpClient::TransfersAborted() { return g_abortTransfers.load(); }

TTavoHttpClient::TTavoHttpClient(TWebSettings settings) : m_settings(std::move(settings))
{
    GlobalInitOnce();
}

// ".." becomes "%2E%2E" and "a/b" becomes "a%2Fb", so a value stays within its own segment;
// CURLOPT_PATH_AS_IS keeps libcurl from rewriting the path.
QString TTavoHttpClient::PathSegment(const QString& value)
{
    // Unreserved characters stay, except ".", so that "." or ".." cannot
    // become a dot segment of the path.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(), QByteArray(".")));
}

QString TTavoHttpClient::UrlFor(const QString& resourcePath) const
{
    QString host = m_settings.host.trimmed();
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QString url = host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
    if (m_settings.port > 0)
        url += QLatin1Char(':') + QString::number(m_settings.port);
    return url + NormalizedPrefix(m_settings.appPath) + resourcePath;
}

THttpResponse TTavoHttpClient::Get(const QString& resourcePath, TRequestKind kind, const QByteArray& ifNoneMatch)
{
    return Send(false, resourcePath, QByteArray(), kind, ifNoneMatch);
}

THttpResponse TTavoHttpClient::Post(const QString& resourcePath, const QByteArray& jsonBody, TRequestKind kind)
{
    return Send(true, resourcePath, jsonBody, kind);
}

THttpResponse TTavoHttpClient::Send(bool post, const QString& resourcePath, const QByteArray& body, TRequestKind kind,
                                    const QByteArray& ifNoneMatch)
{
    // Checked before any handle is made, so a closing program starts no new request.
    if (g_abortTransfers.load())
        throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: o sistema está sendo "
                                                "encerrado."));
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: libcurl não iniciou"));

    const QByteArray url = UrlFor(resourcePath).toUtf8();
    const QByteArray keyHeader = QByteArray("serviceKey: ") + kServiceKey;
    // An upload carries the key of its page, so that the service takes a page
    // delivered again (after a crash or a lost answer) only once.
    const QString deliveryKey = post ? TDeliveryKeyScope::Current() : QString();
    const QByteArray deliveryHeader = QByteArray(kIdempotencyKeyHeader) + ": " + deliveryKey.toLatin1();
    // A tag with a line break would end the header and start another.
    const bool conditional = !ifNoneMatch.isEmpty() && !ifNoneMatch.contains('\r') && !ifNoneMatch.contains('\n');
    const QByteArray conditionHeader = QByteArray("If-None-Match: ") + ifNoneMatch;
    curl_slist* raw = nullptr;
    // nullptr entries drop the optional headers; an empty "Expect:" keeps libcurl from waiting for
    // 100-continue before sending a POST body.
    for (const char* line : {"Accept: application/json", "Accept-Charset: utf-8",
                             "Content-Type: application/json; charset=utf-8", keyHeader.constData(), "Expect:",
                             deliveryKey.isEmpty() ? nullptr : deliveryHeader.constData(),
                             conditional ? conditionHeader.constData() : nullptr}) {
        if (!line)
            continue;
        curl_slist* next = curl_slist_append(raw, line);
        if (!next) {
            // Until the list is complete no unique_ptr owns it, so a failed append frees the part
            // built so far.
            curl_slist_free_all(raw);
            throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: sem memória"));
        }
        raw = next;
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(raw);

    // One snapshot serves the options below and the messages, so both show the same numbers.
    const TWebLimits limits = TWebLimits::Current();
    THttpResponse response;
    AnswerContext answer{&response.body, limits.maxAnswerBytes, false};
    // libcurl writes its detail here; when it stays empty the text of curl_easy_strerror is used.
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    // NOSIGNAL keeps libcurl's timeouts from using signals, which matters when requests run on
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Redirects are not followed: a 3xx comes back to the caller as its status.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    // A look-up has only a total timeout in milliseconds; other requests get the fixed read
    // timeout plus stall detection over noProgressTime seconds.
    if (kind == TRequestKind::LookUp) {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.lookUpTimeout.count()));
    } else {
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ReadTimeoutMs);
        // Less than a byte a second over the period: nothing moves.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.noProgressTime.count()));
    }
    // An answer that announces more than the limit is refused before its body.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxAnswerBytes));
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CheckAbort);
    // libcurl calls the progress callback only while NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer);
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        // POSTFIELDS points into body without copying it, which holds because body outlives
        // curl_easy_perform; the explicit size lets bodies with zero bytes go out unmeasured.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        const QString detail = error[0] != '\0' ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        QString reason = detail;
        // The cap is tested first because an answer cut by AppendBody also ends in a write error;
        // the abort text applies only when the global flag is set.
        if (answer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            reason = QStringLiteral("a resposta passa do limite de %1 e foi recusada").arg(SizeText(limits.maxAnswerBytes));
        else if (code == CURLE_ABORTED_BY_CALLBACK && g_abortTransfers.load())
            reason = QStringLiteral("o sistema está sendo encerrado");
        else if (code == CURLE_OPERATION_TIMEDOUT && kind == TRequestKind::LookUp)
            reason = QStringLiteral("o servidor não respondeu em %1 s (%2)")
                         .arg(static_cast<double>(limits.lookUpTimeout.count()) / 1000.0)
                         .arg(detail);
        else if (code == CURLE_OPERATION_TIMEDOUT)
            reason = QStringLiteral("nenhum dado foi transferido em %1 s (%2)").arg(limits.noProgressTime.count()).arg(detail);
        throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: %1").arg(reason));
    }
    // HTTP error statuses are not thrown here; the caller reads response.status.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    curl_header* etag = nullptr;
    // Index 0 with request -1 takes the first ETag header of the last request made.
    if (curl_easy_header(h, "ETag", 0, CURLH_HEADER, -1, &etag) == CURLHE_OK && etag && etag->value)
        response.etag = QByteArray(etag->value).trimmed();
    return response;
}

TDownloadResult TTavoHttpClient::Download(const QString& url, QIODevice& sink, const TDownloadCallbacks& callbacks)
{
    GlobalInitOnce();
    const auto fail = [&url](const QString& detail) {
        return ETavoHttpException(QStringLiteral("Falha no download de %1: %2").arg(url, detail));
    };
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        throw fail(QStringLiteral("libcurl não iniciou"));

    DownloadContext context;
    context.sink = &sink;
    context.callbacks = &callbacks;
    const QByteArray address = url.toUtf8();
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Up to 10 redirects, each restricted to http and https.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // FAILONERROR turns a status of 400 or more into a libcurl error instead of writing the error
    // page into the sink.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ReadTimeoutMs);
    // A transfer that delivers nothing for a minute has stalled.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &context);
    curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &ConnectionMade);
    curl_easy_setopt(h, CURLOPT_PREREQDATA, &context);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TransferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

    const CURLcode code = curl_easy_perform(h);
    // The caller's own exception comes first, then its abort flag, then the device failure, then
    // libcurl's error; an abort by the global flag falls to libcurl's text.
    if (context.failure)
        std::rethrow_exception(context.failure);
    if (code == CURLE_ABORTED_BY_CALLBACK && callbacks.abort && callbacks.abort->load())
        throw fail(QStringLiteral("interrompido"));
    if (context.sinkFailed)
        throw fail(QStringLiteral("não foi possível gravar o arquivo: %1").arg(sink.errorString()));
    if (code != CURLE_OK)
        throw fail(error[0] != '\0' ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code)));

    TDownloadResult result;
    result.received = context.received;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // Statuses below 400 that are not 2xx pass libcurl and are refused here.
    if (result.status < 200 || result.status >= 300)
        throw fail(QStringLiteral("o servidor respondeu com o status %1").arg(result.status));
    curl_off_t announced = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    result.announced = announced;
    // Catches a body cut short: 5000 bytes announced and 4096 received fail; an unknown length
    // (-1) skips the check.
    if (result.announced >= 0 && result.received != result.announced)
        throw fail(QStringLiteral("recebidos %1 de %2 bytes").arg(result.received).arg(result.announced));
    // The last callback may have run before the final bytes, so the closing numbers are reported
    // once more when they differ.
    if (callbacks.progress && (context.reportedReceived != result.received || context.reportedTotal != result.announced))
        callbacks.progress(result.received, result.announced);
    return result;
}

} // namespace tavo

namespace tavo {

// TWebConfig::Problem describes settings that name no service; an empty text lets the settings be
// built.
TWebSettings TWebSettings::FromConfig()
{
    // Settings that name no service fail here, with the key to correct,
    // instead of as a connection failure that reads as "offline".
    const QString problem = TWebConfig::Problem();
    if (!problem.isEmpty())
        throw ETavoWebConfigException(problem);
    const TWebConfig& config = TWebConfig::Instance();
    return TWebSettings{config.Host(), config.Port(), config.AppPath()};
}

} // namespace tavo
