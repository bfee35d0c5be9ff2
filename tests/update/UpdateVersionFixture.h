/*
 * Shared fixture for the update-check tests. It connects a terminal to the central-service
 * simulator, replaces the platform's program start with a recorder, and polls for the modal update
 * window. A test seeds the simulator through PublishVersion or PublishNoVersion and registers a
 * window action with OnUpdateWindow before making the blocking call. It then inspects m_started,
 * m_messages, the log and the simulator's requests. SetUp arms a watcher that fails the test on
 * any window, and each later OnUpdateWindow replaces that watcher; TearDown destroys the watcher
 * before it restores the platform overrides.
 */
#pragma once

#include "app/Tavo.UpdateVersion.View.h"
#include "framework/Tavo.Helpful.h"
#include "framework/Tavo.Termination.h"
#include "support/CentralSimFixture.h"
#include "support/QtPrinting.h"
#include "support/ScriptedMessageAppender.h"
#include "support/TerminalFixture.h"
#include "support/WaitUntil.h"
#include "ui/Tavo.Platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace tavo::test {

// Bytes that differ from position to position, so a shifted or repeated
// piece of a download shows.
inline QByteArray Installer(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 13 + i / 509) & 0xff);
    return bytes;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, so comparing it with an expected
    // installer fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A terminal talking to the central-service simulator (see TerminalFixture),
// scripted message boxes and a platform that records the programs started.
class UpdateVersion : public TerminalFixture {
protected:
    void SetUp() override
    {
        TerminalFixture::SetUp();
        // The termination flag is reset both here and in TearDown, so a request from an earlier
        // test cannot be seen by this one.
        ResetTermination();
        TPlatform::Overrides overrides;
        // Every start attempt is recorded with its arguments, and the result is m_startSucceeds,
        // so a test can make the installer fail to start.
        overrides.startProgram = [this](const QString& path, const QStringList& arguments) {
            m_started.push_back({path, arguments});
            return m_startSucceeds;
        };
        TPlatform::SetOverrides(overrides);
        // A window nobody expected fails the test instead of waiting forever.
        OnUpdateWindow([](TTavoUpdateVersionView& view) {
            ADD_FAILURE() << "unexpected update window";
            view.reject();
        });
    }

    void TearDown() override
    {
        m_watcher.reset();
        TPlatform::ResetOverrides();
        ResetTermination();
        TerminalFixture::TearDown();
    }

    // The service publishes `versao` of the terminal program at `link`.
    void PublishVersion(const QString& versao, const QString& link)
    {
        QJsonObject seed = Seed();
        // The whole "versoes" object is replaced, so only the TavoPDV entry is served.
        seed.insert(QStringLiteral("versoes"),
                    QJsonObject{{QStringLiteral("TavoPDV"),
                                 QJsonObject{{QStringLiteral("versao"), versao}, {QStringLiteral("link"), link}}}});
        m_sim.LoadSeed(seed);
    }

    // The service publishes no version of the terminal program (404).
    void PublishNoVersion()
    {
        QJsonObject seed = Seed();
        // With the key gone, the simulator answers the version request with 404 (see the comment
        // above).
        seed.remove(QStringLiteral("versoes"));
        m_sim.LoadSeed(seed);
    }

    static QJsonObject Seed()
    {
        QFile file(CentralSimFixture::SeedFile());
        // EXPECT rather than ASSERT: when it fails, an empty object is still returned from the
        // unparsable content.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QString Url(const std::string& path) const { return QString::fromStdString(m_sim.BaseUrl() + path); }
    QString Log() { return QString::fromUtf8(programFolder().read(QStringLiteral("Logs/Logs.txt"))); }
    QString InstallerPath() { return programFolder().file(QStringLiteral("Temp/ApplicationUpdateInstaller.exe")); }

    std::vector<std::string> RequestPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : m_sim.Requests())
            paths.push_back(request.path);
        return paths;
    }

    std::vector<std::string> VersionRequests() const
    {
        std::vector<std::string> paths;
        for (const std::string& path : RequestPaths())
            if (path.rfind("/rest/versao/", 0) == 0)
                paths.push_back(path);
        return paths;
    }

    // Runs `action` once the update window is shown modally.
    void OnUpdateWindow(std::function<void(TTavoUpdateVersionView&)> action)
    {
        // Assigning a new timer destroys the previous one, so only the most recently registered
        // action can run.
        m_watcher = std::make_unique<QTimer>();
        m_watcher->setInterval(10);
        QObject::connect(m_watcher.get(), &QTimer::timeout, [this, action] {
            auto* view = qobject_cast<TTavoUpdateVersionView*>(QApplication::activeModalWidget());
            // Other modal dialogs, or a view that is not yet visible, are skipped until a later 10
            // ms tick.
            if (view == nullptr || !view->isVisible())
                return;
            // The timer is stopped before the action runs, because the action may spin the event
            // loop (waitUntil) and would otherwise run again for the same window.
            m_watcher->stop();
            ++m_windowsShown;
            action(*view);
        });
        m_watcher->start();
    }

    // Closes the update window as soon as it shows.
    void CloseUpdateWindow()
    {
        OnUpdateWindow([](TTavoUpdateVersionView& view) { view.reject(); });
    }

    static QPushButton* Button(QWidget& view, const char* name)
    {
        auto* button = view.findChild<QPushButton*>(QString::fromLatin1(name));
        // A missing button is recorded as a failure naming it, but null is still returned to the
        // caller.
        EXPECT_NE(button, nullptr) << name;
        return button;
    }
    static QString Status(QWidget& view) { return view.findChild<QLabel*>(QStringLiteral("LblDownloadInfo"))->text(); }
    static QProgressBar* Bar(QWidget& view) { return view.findChild<QProgressBar*>(QStringLiteral("ProgressBar")); }

    ScopedScriptedMessages m_messages;
    std::unique_ptr<QTimer> m_watcher;
    int m_windowsShown = 0;
    struct Started {
        QString path;
        QStringList arguments;
    };
    std::vector<Started> m_started;
    bool m_startSucceeds = true;
};

} // namespace tavo::test
