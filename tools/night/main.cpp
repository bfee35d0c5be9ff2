// tavo-night: a venue's night on this machine (see Night.h).
//   tavo-night --program PATH --folder DIR [--web N] [--box-office N] [--purchases N]
//              [--kills N] [--fault-every SECONDS] [--seed N] [--inject-differences]
// Exit code 0 when the reconciliation finds no difference, 1 otherwise, 2 on
// wrong arguments.
#include "Night.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

namespace {

void Usage()
{
    std::fprintf(stderr, "usage: tavo-night --program PATH --folder DIR [--web N] [--box-office N] [--purchases N] "
                         "[--kills N] [--fault-every SECONDS] [--seed N] [--inject-differences]\n");
}

} // namespace

int main(int argc, char* argv[])
{
    // The offscreen platform is only a default, so the night runs without a display while a
    // QT_QPA_PLATFORM the user set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    tavo::night::NightOptions options;
    // The program path compiled in through TAVO_PDV_PROGRAM is used unless --program replaces it.
    options.program = QStringLiteral(TAVO_PDV_PROGRAM);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        // This is the only option without a value, so it is checked before the test that a value
        // follows.
        if (arg == QLatin1String("--inject-differences")) {
            options.injectDifferences = true;
            continue;
        }
        // Any other option given last, with nothing after it, is a usage error.
        if (i + 1 >= args.size()) {
            Usage();
            return 2;
        }
        // The value is consumed here, so the loop's own increment moves past it; an unknown option
        // also takes a value before failing below.
        const QString value = args[++i];
        bool ok = true;
        if (arg == QLatin1String("--program"))
            options.program = value;
        else if (arg == QLatin1String("--folder"))
            options.folder = value;
        else if (arg == QLatin1String("--web"))
            options.webTerminals = value.toInt(&ok);
        else if (arg == QLatin1String("--box-office"))
            options.boxOfficeTerminals = value.toInt(&ok);
        else if (arg == QLatin1String("--purchases"))
            options.purchasesPerTerminal = value.toInt(&ok);
        else if (arg == QLatin1String("--kills"))
            options.kills = value.toInt(&ok);
        else if (arg == QLatin1String("--fault-every"))
            options.faultEverySeconds = value.toInt(&ok);
        else if (arg == QLatin1String("--seed"))
            options.seed = value.toUInt(&ok);
        else
            ok = false;
        // A value that does not parse, e.g. "--web abc", sets ok to false and exits with 2.
        if (!ok) {
            Usage();
            return 2;
        }
    }
    // At least one terminal is needed in total, so "--web 0 --box-office 0" fails; kills and seed
    // are not range-checked.
    if (options.folder.isEmpty() || options.webTerminals + options.boxOfficeTerminals <= 0 ||
        options.purchasesPerTerminal <= 0 || options.faultEverySeconds <= 0) {
        Usage();
        return 2;
    }
    // The exit code is whatever RunNight returns.
    return tavo::night::RunNight(options);
}
