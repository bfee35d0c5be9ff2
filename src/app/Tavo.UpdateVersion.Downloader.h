#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

namespace tavo {

// Where the update installer is kept: the folder "Temp" of the program's
// folder and the installer's fixed name.
QString UpdateInstallerFolder();
QString UpdateInstallerPath();

// The status line of a running download:
// "<KB> / <KB> KB  -  <speed> KB/s  -  hh:mm:ss": the KB figures (bytes /
// 1024, rounded) grouped without decimals, the speed with two decimals and no
// grouping, Brazilian separators; the time as hours, minutes and seconds.
QString DownloadProgressText(qint64 received, qint64 total, double kilobytesPerSecond, qint64 seconds);

// Downloads one installer with libcurl on a thread of its own and reports
// through its signals, which reach the receivers on their own (user-interface)
// thread. The file appears at its destination only once every byte the
// server announced arrived; an interrupted or failed download leaves nothing
// there. Then its signature (the address + ".sig") is fetched and checked
// against the program's key (Tavo.UpdateVersion.Signature.h): an installer
// without it, or whose signature does not verify, is deleted and the download
// ends refused. Files and folders made are the program's user's only.
class TUpdateDownloader : public QObject {
    Q_OBJECT
public:
    // Stopped: idle or ended by StopDownload; Downloading: running or ended
    // by itself (completely or not); Paused is never entered by this
    // downloader.
    enum class TDownloadState { Stopped, Downloading, Paused };
    Q_ENUM(TDownloadState)

    explicit TUpdateDownloader(QObject* parent = nullptr);
    // Ends a running download and waits for its thread.
    ~TUpdateDownloader() override;

    void SetUrl(const QString& url) { m_url = url; }
    QString Url() const { return m_url; }
    void SetDestination(const QString& filePath) { m_destination = filePath; }
    QString Destination() const { return m_destination; }

    // Starts the download and returns at once. Does nothing while one runs.
    void StartDownload();
    // Asks a running download to end; returns at once (Finished follows).
    void StopDownload();
    // Asks a running download to end and waits until its thread ended.
    void StopAndWait();
    bool IsRunning() const { return m_running; }
    TDownloadState State() const { return m_state; }
    // After a complete download: the installer's verified signature.
    QByteArray Signature() const { return m_signature; }
    // After a refused download: why the installer was refused (it is deleted).
    QString Refusal() const { return m_refusal; }

signals:
    // The connection to the server is made.
    void Connected();
    // Bytes arrived (total -1 while unknown), with the average speed in KB/s
    // and the estimated seconds still needed (0 while unknown). At most about
    // ten a second, and always once with the final figures.
    void Progress(qint64 received, qint64 total, double kilobytesPerSecond, qint64 seconds);
    // The transfer ended: `complete` when the whole file is at its
    // destination with a verified signature; otherwise `error` says why
    // (empty when stopped; Refusal() also set when the signature failed).
    void Finished(tavo::TUpdateDownloader::TDownloadState state, bool complete, const QString& error);

private:
    void Run(const QString& url, const QString& destination);
    void Join();

    QString m_url;
    QString m_destination;
    std::thread m_thread;
    std::atomic<bool> m_abort{false};
    bool m_running = false;
    TDownloadState m_state = TDownloadState::Stopped;
    QByteArray m_signature;
    QString m_refusal;
};

} // namespace tavo
