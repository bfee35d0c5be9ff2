#include "web/Tavo.Web.HttpClient.h"

#include "config/Tavo.Web.Config.h"
#include "web/Tavo.Web.ServiceKey.h"

#include <QUrl>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace tavo {

namespace {

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
    void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

QString NormalizedPrefix(QString prefix)
{
    prefix = prefix.trimmed();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty() && !prefix.startsWith(QLatin1Char('/')))
        prefix.prepend(QLatin1Char('/'));
    return prefix;
}

} // namespace

TTavoHttpClient::TTavoHttpClient(TWebSettings settings) : m_settings(std::move(settings))
{
    GlobalInitOnce();
}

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

THttpResponse TTavoHttpClient::Get(const QString& resourcePath)
{
    return Send(false, resourcePath, QByteArray());
}

THttpResponse TTavoHttpClient::Post(const QString& resourcePath, const QByteArray& jsonBody)
{
    return Send(true, resourcePath, jsonBody);
}

THttpResponse TTavoHttpClient::Send(bool post, const QString& resourcePath, const QByteArray& body)
{
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl)
        throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: libcurl não iniciou"));

    const QByteArray url = UrlFor(resourcePath).toUtf8();
    const QByteArray keyHeader = QByteArray("serviceKey: ") + kServiceKey;
    curl_slist* raw = nullptr;
    for (const char* line : {"Accept: application/json", "Accept-Charset: utf-8",
                             "Content-Type: application/json; charset=utf-8", keyHeader.constData(), "Expect:"}) {
        curl_slist* next = curl_slist_append(raw, line);
        if (!next) {
            curl_slist_free_all(raw);
            throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: sem memória"));
        }
        raw = next;
    }
    std::unique_ptr<curl_slist, ListDeleter> headers(raw);

    THttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ReadTimeoutMs);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    if (post) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(h);
    if (code != CURLE_OK) {
        const QString detail = error[0] != '\0' ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(code));
        throw ETavoHttpException(QStringLiteral("Falha na comunicação com o servidor web: %1").arg(detail));
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

} // namespace tavo

namespace tavo {

TWebSettings TWebSettings::FromConfig()
{
    const TWebConfig& config = TWebConfig::Instance();
    return TWebSettings{config.Host(), config.Port(), config.AppPath()};
}

} // namespace tavo
