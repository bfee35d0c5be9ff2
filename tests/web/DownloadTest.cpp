/*
 * Tests the HTTP client's streaming download against the simulated central service that the
 * fixture runs. Each test first publishes a byte pattern, or fails a path, on m_sim and then calls
 * TTavoHttpClient::Download into a QBuffer sink. The tests check the status, the byte counts, the
 * order of the callbacks, and that the service key is left out. They also check that cut bodies,
 * error statuses, sinks that cannot be written, foreign schemes and an abort flag each raise
 * ETavoHttpException, whose message FailureOf returns.
 */
#include "support/CentralSimFixture.h"
#include "support/QtPrinting.h"
#include "web/Tavo.Web.HttpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <atomic>

namespace tavo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Bytes that differ from position to position, so a shifted or repeated
// piece shows.
QByteArray Installer(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return bytes;
}

class DownloadTest : public CentralSimFixture {
protected:
    // Joins the simulator's base URL with the path, so the client is pointed at the fixture's own
    // port.
    QString Url(const std::string& path) const { return QString::fromStdString(m_sim.BaseUrl() + path); }

    // Runs the call and returns the message of the ETavoHttpException it throws. If nothing is
    // thrown, it records a non-fatal failure and returns an empty string, so the caller's message
    // checks fail as well. Exceptions of any other type propagate.
    template <class F> QString FailureOf(F&& call)
    {
        try {
            call();
        } catch (const ETavoHttpException& e) {
            return e.message();
        }
        ADD_FAILURE() << "the download did not fail";
        return {};
    }
};

TEST_F(DownloadTest, StreamsTheWholeBodyReportingTheConnectionAndItsProgress)
{
    // 1,048,593 bytes, which is not a round power of two.
    const QByteArray content = Installer(1024 * 1024 + 17);
    m_sim.PublishFile("/downloads/TavoPDV.exe", content);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    int connected = 0;
    std::vector<std::pair<qint64, qint64>> progress;
    TDownloadCallbacks callbacks;
    callbacks.connected = [&] { ++connected; };
    callbacks.progress = [&](qint64 received, qint64 total) {
        // Progress must never come before the connected callback, nor after a second one.
        EXPECT_EQ(connected, 1) << "progress only after the connection";
        progress.emplace_back(received, total);
    };

    const TDownloadResult result = TTavoHttpClient::Download(Url("/downloads/TavoPDV.exe"), sink, callbacks);

    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.received, content.size());
    // The size the service announced matches the body, so this file's transfer has a known total.
    EXPECT_EQ(result.announced, content.size());
    EXPECT_TRUE(sink.data() == content) << "the file arrives byte for byte";
    EXPECT_EQ(connected, 1);
    ASSERT_FALSE(progress.empty());
    // The last report has the received count equal to the total, both at the full size.
    EXPECT_EQ(progress.back(), std::make_pair(qint64(content.size()), qint64(content.size())));
    // Received counts never decrease from one report to the next.
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_LE(progress[i - 1].first, progress[i].first);
    // The installer link may point anywhere: the service's key stays home.
    ASSERT_EQ(m_sim.Requests().size(), 1u);
    // The download made exactly one request, and that request lacked the serviceKey header.
    EXPECT_FALSE(m_sim.Requests()[0].hasHeader("serviceKey"));
}

TEST_F(DownloadTest, ABodyCutShortIsAFailureNeverAShortFile)
{
    const QByteArray content = Installer(512 * 1024);
    centralsim::CentralSim::FileServing serving;
    // The simulator stops sending after 200 KiB of the 512 KiB file.
    serving.stopAfter = 200 * 1024;
    m_sim.PublishFile("/downloads/cut.exe", content, serving);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    qint64 lastReceived = 0;
    TDownloadCallbacks callbacks;
    callbacks.progress = [&](qint64 received, qint64) { lastReceived = received; };

    const QString failure = FailureOf([&] { TTavoHttpClient::Download(Url("/downloads/cut.exe"), sink, callbacks); });

    // The message starts with the URL, so the caller can tell which download failed.
    EXPECT_THAT(failure.toStdString(), StartsWith("Falha no download de " + Url("/downloads/cut.exe").toStdString() + ": "));
    // Whatever arrived before the cut may be in the sink, but never more than was sent.
    EXPECT_LE(sink.data().size(), 200 * 1024);
    EXPECT_LT(lastReceived, content.size());
}

TEST_F(DownloadTest, ErrorStatusesForeignSchemesAndUnwritableSinksFailWithoutWritingAnErrorPage)
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    m_sim.FailWithStatus("/downloads/missing.exe", 404, "não encontrado");
    EXPECT_THAT(FailureOf([&] { TTavoHttpClient::Download(Url("/downloads/missing.exe"), sink); }).toStdString(),
                HasSubstr("404"));
    // An error status leaves the sink untouched, so no error page is saved as the file.
    EXPECT_TRUE(sink.data().isEmpty());

    m_sim.PublishFile("/downloads/TavoPDV.exe", Installer(4096));
    // The failure takes precedence over the published file at the same path, so 503 is served.
    m_sim.FailWithStatus("/downloads/TavoPDV.exe", 503, "manutenção");
    EXPECT_THAT(FailureOf([&] { TTavoHttpClient::Download(Url("/downloads/TavoPDV.exe"), sink); }).toStdString(),
                HasSubstr("503"));
    EXPECT_TRUE(sink.data().isEmpty());

    // With the failures cleared the file is served again, which leaves the read-only sink as the
    // only fault.
    m_sim.ClearFailures();
    QBuffer full;
    full.open(QIODevice::ReadOnly); // takes no byte
    EXPECT_THAT(FailureOf([&] { TTavoHttpClient::Download(Url("/downloads/TavoPDV.exe"), full); }).toStdString(),
                HasSubstr("não foi possível gravar o arquivo"));

    // A non-HTTP scheme is refused, and the message still starts with the URL.
    EXPECT_THAT(FailureOf([&] { TTavoHttpClient::Download(QStringLiteral("file:///etc/passwd"), sink); }).toStdString(),
                StartsWith("Falha no download de file:///etc/passwd: "));
    EXPECT_TRUE(sink.data().isEmpty());
}

TEST_F(DownloadTest, AnAbortEndsARunningDownload)
{
    centralsim::CentralSim::FileServing slow;
    // 2 MiB sent in 16 KiB chunks 50 ms apart is 128 chunks, or about 6.4 s for the whole file.
    slow.chunkSize = 16 * 1024;
    slow.chunkDelay = std::chrono::milliseconds(50);
    m_sim.PublishFile("/downloads/slow.exe", Installer(2 * 1024 * 1024), slow);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    // Atomic because the client reads the flag through callbacks.abort while the progress callback
    // sets it.
    std::atomic<bool> abort{false};
    TDownloadCallbacks callbacks;
    callbacks.abort = &abort;
    callbacks.progress = [&](qint64 received, qint64) {
        // Asks for the abort as soon as any byte has arrived.
        if (received > 0)
            abort = true;
    };

    const QString failure = FailureOf([&] { TTavoHttpClient::Download(Url("/downloads/slow.exe"), sink, callbacks); });

    EXPECT_THAT(failure.toStdString(), HasSubstr("interrompido"));
    // The sink holds less than the whole file, so the transfer stopped early.
    EXPECT_LT(sink.data().size(), 2 * 1024 * 1024);
}

} // namespace
} // namespace tavo::test
