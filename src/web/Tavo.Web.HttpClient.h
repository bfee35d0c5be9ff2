#pragma once

#include "framework/Tavo.Exceptions.h"

#include <QByteArray>
#include <QString>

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

    // The installation's settings, from TavoWeb.properties.
    static TWebSettings FromConfig();
};

struct THttpResponse {
    long status = 0;
    QByteArray body;

    QString bodyText() const { return QString::fromUtf8(body); }
};

// The one HTTP client of the service link, over libcurl. Every request carries
// the JSON accept/content headers and the fixed serviceKey header; a
// connection attempt is abandoned after 3 s, an answer may take 12 hours.
// One client per resource instance; not shared between threads.
class TTavoHttpClient {
public:
    static constexpr long ConnectTimeoutMs = 3000;
    static constexpr long ReadTimeoutMs = 43200000;

    explicit TTavoHttpClient(TWebSettings settings);

    // `resourcePath` starts with "/" and is already escaped (see PathSegment).
    THttpResponse Get(const QString& resourcePath);
    THttpResponse Post(const QString& resourcePath, const QByteArray& jsonBody);

    // Full address of a resource path: scheme, host, port, prefix and path.
    QString UrlFor(const QString& resourcePath) const;

    // One path segment with every character that could change the path
    // ("/", "?", "#", "%", ".", blanks...) percent-encoded.
    static QString PathSegment(const QString& value);

private:
    THttpResponse Send(bool post, const QString& resourcePath, const QByteArray& body);

    TWebSettings m_settings;
};

} // namespace tavo
