// central-sim: the central ticketing service's stand-in for demonstrations.
//   central-sim --port N --seed FILE [--host H] [--app-path /api] [--empty-events 404|200]
//               [--dates-from dd/MM/yyyy] [--state FILE]
// --dates-from: the seed's dates were written as seen on that day; they are
// moved by the days from it to today, so its sale windows stay open.
// --state: what terminals send is kept in FILE (a journal), and a simulator
// started again with the same seed and FILE holds it again: sales, cash rows,
// boxes sold.
#include "CentralSim.h"
#include "framework/Tavo.Clock.h"
#include "framework/Tavo.PDV.SenhaLiberacao.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <exception>

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: central-sim --port N --seed FILE [--host 127.0.0.1] [--app-path /api] "
                         "[--empty-events 404|200] [--dates-from dd/MM/yyyy] [--state FILE]\n");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString seed;
    QString host = QStringLiteral("127.0.0.1");
    QString appPath;
    QString state;
    int port = -1;
    int emptyEvents = 404;
    QDate datesFrom;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        const QString value = args.value(i + 1);
        if (arg == QLatin1String("--port") && i + 1 < args.size()) {
            bool ok = false;
            port = value.toInt(&ok);
            if (!ok || port < 0 || port > 65535) {
                std::fprintf(stderr, "central-sim: invalid port %s\n", qPrintable(value));
                return 2;
            }
            ++i;
        } else if (arg == QLatin1String("--seed") && i + 1 < args.size()) {
            seed = value;
            ++i;
        } else if (arg == QLatin1String("--host") && i + 1 < args.size()) {
            host = value;
            ++i;
        } else if (arg == QLatin1String("--empty-events") && i + 1 < args.size()
                   && (value == QLatin1String("404") || value == QLatin1String("200"))) {
            emptyEvents = value.toInt();
            ++i;
        } else if (arg == QLatin1String("--dates-from") && i + 1 < args.size()) {
            datesFrom = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
            if (!datesFrom.isValid()) {
                std::fprintf(stderr, "central-sim: invalid date %s (dd/MM/yyyy)\n", qPrintable(value));
                return 2;
            }
            ++i;
        } else if (arg == QLatin1String("--state") && i + 1 < args.size()) {
            state = value;
            ++i;
        } else if (arg == QLatin1String("--app-path") && i + 1 < args.size()) {
            appPath = value;
            ++i;
        } else {
            Usage();
            return 2;
        }
    }
    if (port < 0 || seed.isEmpty()) {
        Usage();
        return 2;
    }

    // SIGINT and SIGTERM are taken by sigwait below, never by a handler: the
    // mask is set before any thread starts, so every thread inherits it.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        centralsim::CentralSim sim;
        QJsonObject document = centralsim::ReadSeedFile(seed);
        if (datesFrom.isValid())
            document = centralsim::MoveSeedDates(document, datesFrom.daysTo(tavo::Clock::today()));
        sim.LoadSeed(document);
        if (!state.isEmpty())
            sim.KeepStateIn(state);
        sim.SetAppPath(appPath.toStdString());
        sim.SetEmptyEventListStatus(emptyEvents);
        const int bound = sim.Start(host.toStdString(), port);
        std::printf("central-sim listening on http://%s:%d%s\n", qPrintable(host), bound, qPrintable(appPath));
        // The supervisors' password of the day, for the demo's reprints and settings.
        std::printf("release code of %s: %s\n", qPrintable(tavo::Clock::today().toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(tavo::TodaysReleaseCode()));
        std::fflush(stdout);
        int received = 0;
        sigwait(&stopSignals, &received);
        sim.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "central-sim: %s\n", e.what());
        return 1;
    }
    return 0;
}
