/*
 * Downloads the update installer on a worker thread, fetches its signature and checks the saved
 * file, deleting the file when the check refuses it or is interrupted. TUpdateDownloader holds one
 * std::thread: StartDownload launches Run, and StopDownload only raises m_abort, which the HTTP
 * download polls through its callbacks. Run posts progress, connection and the final result back
 * with queued invokeMethod calls. Progress, Connected and Finished are therefore emitted, and
 * m_running, m_signature, m_refusal and m_state are written, on the object's own thread.
 * DownloadProgressText formats one Progress report for display.
 */
#include "app/Tavo.UpdateVersion.Downloader.h"

#include "app/Tavo.UpdateVersion.Signature.h"
#include "framework/Tavo.Exceptions.h"
#include "framework/Tavo.PrivateFiles.h"
#include "framework/Tavo.ProgramFolder.h"
#include "web/Tavo.Web.HttpClient.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <chrono>
#include <cmath>

namespace tavo {

namespace {

// A signature is 64 bytes; an answer much larger is no signature and is not
// kept in memory.
class SignatureBuffer : public QBuffer {
protected:
    qint64 writeData(const char* data, qint64 length) override
    {
        // The limit is checked before appending: 4000 bytes already held plus a 200-byte chunk
        // gives 4200, so the write returns -1 and the answer is not kept.
        if (size() + length > 4096) {
            setErrorString(QStringLiteral("a assinatura tem mais de 4096 bytes"));
            return -1;
        }
        return QBuffer::writeData(data, length);
    }
};

// Fetches the installer's signature and checks the file at `destination`
// with it; empty when it verifies, otherwise the reason for the refusal.
QString VerifyInstaller(const QString& url, const QString& destination, const std::atomic<bool>* stop,
                        QByteArray& signature)
{
    SignatureBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TDownloadCallbacks callbacks;
    callbacks.abort = stop;
    try {
        TTavoHttpClient::Download(UpdateSignatureUrl(url), buffer, callbacks);
    } catch (const std::exception& e) {
        // A failure caused by a stop is passed on so Run deletes the file and reports the stop;
        // any other failure becomes the refusal text.
        if (stop && stop->load())
            throw;
        return QStringLiteral("a assinatura digital do instalador não pôde ser obtida (%1)").arg(messageOf(e));
    }
    signature = buffer.data();
    // The signature is handed back even when the check fails; Run clears it in that case.
    return CheckUpdateSignatureOfFile(destination, signature);
}

} // namespace

QString UpdateInstallerFolder()
{
    return ProgramFolder::file(QStringLiteral("Temp"));
}

QString UpdateInstallerPath()
{
    return QDir(UpdateInstallerFolder()).filePath(QStringLiteral("ApplicationUpdateInstaller.exe"));
}

// Example: received 1263616, total 2097152, speed 512.5 and seconds 3725 give "1.234 / 2.048 KB  -
// 512,50 KB/s  -  01:02:05". Negative seconds or total show as zero, and the speed has no group
// separator.
QString DownloadProgressText(qint64 received, qint64 total, double kilobytesPerSecond, qint64 seconds)
{
    // The terminal's regional forms: "1.234" and "512,50".
    const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    QLocale speedLocale = locale;
    speedLocale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto kilobytes = [&locale](qint64 bytes) {
        return locale.toString(static_cast<qint64>(std::llround(static_cast<double>(bytes) / 1024.0)));
    };
    const qint64 clamped = std::max<qint64>(seconds, 0);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(clamped / 3600, 2, 10, QLatin1Char('0'))
                             .arg(clamped / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(clamped % 60, 2, 10, QLatin1Char('0'));
    return kilobytes(received) + QStringLiteral(" / ") + kilobytes(std::max<qint64>(total, 0)) +
           QStringLiteral(" KB  -  ") + speedLocale.toString(kilobytesPerSecond, 'f', 2) + QStringLiteral(" KB/s  -  ") +
           time;
}

TUpdateDownloader::TUpdateDownloader(QObject* parent) : QObject(parent) {}

TUpdateDownloader::~TUpdateDownloader()
{
    StopAndWait();
}

void TUpdateDownloader::StartDownload()
{
    if (m_running)
        return;
    // Assigning to a still-joinable std::thread calls std::terminate, so the finished thread must
    // be joined before a new one is stored.
    Join(); // the thread of an earlier download has ended; collect it
    m_abort = false;
    m_signature.clear();
    m_refusal.clear();
    m_running = true;
    m_state = TDownloadState::Downloading;
    // The URL and destination are copied into the lambda, so later changes to m_url or
    // m_destination do not reach a running download.
    m_thread = std::thread([this, url = m_url, destination = m_destination] { Run(url, destination); });
}

void TUpdateDownloader::StopDownload()
{
    // Only a flag; the thread ends when the download or the signature fetch next polls it.
    if (m_running)
        m_abort = true;
}

void TUpdateDownloader::StopAndWait()
{
    StopDownload();
    // The flag is raised first so that the destructor waits only for the thread to notice it, not
    // for a whole download.
    Join();
}

void TUpdateDownloader::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TUpdateDownloader::Run(const QString& url, const QString& destination)
{
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    // Starting at the clock's epoch makes the first progress call always report.
    auto lastReport = Clock::time_point{};

    const auto report = [this, started](qint64 received, qint64 total) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
        const double bytesPerSecond = elapsed > 0 ? static_cast<double>(received) / elapsed : 0.0;
        qint64 remaining = 0;
        // With an unknown total (-1, below received) or no speed yet, the remaining time stays 0.
        // Example: 524288 of 1048576 bytes after 2 s is 262144 B/s, which gives 2 s remaining and
        // 256 KB/s.
        if (total >= received && bytesPerSecond > 0)
            remaining = static_cast<qint64>(std::ceil(static_cast<double>(total - received) / bytesPerSecond));
        const double speed = bytesPerSecond / 1024.0;
        QMetaObject::invokeMethod(
            this, [this, received, total, speed, remaining] { emit Progress(received, total, speed, remaining); },
            Qt::QueuedConnection);
    };

    TDownloadCallbacks callbacks;
    callbacks.abort = &m_abort;
    callbacks.connected = [this] { QMetaObject::invokeMethod(this, [this] { emit Connected(); }, Qt::QueuedConnection); };
    qint64 lastReceived = 0;
    qint64 lastTotal = -1;
    // The lambda captures Run's locals by reference, which holds because Download is called
    // synchronously here. Reports are throttled to one every 100 ms, but the last counts are kept
    // on every call for the failure report.
    callbacks.progress = [&](qint64 received, qint64 total) {
        lastReceived = received;
        lastTotal = total;
        const auto now = Clock::now();
        if (now - lastReport < std::chrono::milliseconds(100))
            return;
        lastReport = now;
        report(received, total);
    };

    bool complete = false;
    QString error;
    QString refusal;
    QByteArray signature;
    try {
        if (!privatefiles::MakeFolder(QFileInfo(destination).absolutePath()))
            throw Exception(QStringLiteral("Não foi possível criar a pasta de %1").arg(destination));
        // The file takes its name only once it is whole.
        QSaveFile file(destination);
        if (!file.open(QIODevice::WriteOnly) || !privatefiles::Restrict(file))
            throw Exception(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(destination, file.errorString()));
        const TDownloadResult result = TTavoHttpClient::Download(url, file, callbacks);
        // This final report bypasses the throttle; when no length was announced, the received
        // count stands as the total.
        report(result.received, result.announced >= 0 ? result.announced : result.received);
        // commit gives the temporary file the destination name; a file that is not committed is
        // discarded, so a partial download never appears under that name.
        if (!file.commit())
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(destination, file.errorString()));
        try {
            refusal = VerifyInstaller(url, destination, &m_abort, signature);
        } catch (...) {
            // Any exception during verification, a stop included, deletes the committed installer
            // before it is passed on.
            QFile::remove(destination);
            throw;
        }
        if (refusal.isEmpty()) {
            complete = true;
        } else {
            QFile::remove(destination);
            signature.clear();
            error = QStringLiteral("Instalador recusado (%1), arquivo apagado: %2").arg(refusal, url);
        }
    } catch (const std::exception& e) {
        if (lastReceived > 0)
            report(lastReceived, lastTotal);
        error = messageOf(e);
    }

    // Stopped is reported only when the work did not complete; the error text and refusal are then
    // blanked so that the stop itself is the outcome.
    const bool stopped = m_abort.load();
    QMetaObject::invokeMethod(
        this,
        [this, stopped, complete, error, refusal, signature] {
            // These members are written only here, on the object's thread, which is what lets
            // StartDownload read m_running without a lock.
            m_running = false;
            m_signature = signature;
            m_refusal = stopped ? QString() : refusal;
            m_state = stopped && !complete ? TDownloadState::Stopped : TDownloadState::Downloading;
            emit Finished(m_state, complete, stopped && !complete ? QString() : error);
        },
        Qt::QueuedConnection);
}

} // namespace tavo
