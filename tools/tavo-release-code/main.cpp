// tavo-release-code: prints the release code of a day for supervisors.
//   tavo-release-code             the code of today (local date)
//   tavo-release-code yyyy-mm-dd  the code of that date
#include "framework/Tavo.PDV.SenhaLiberacao.h"

#include <QDate>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc > 2 || (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))) {
        std::fprintf(stderr, "usage: tavo-release-code [yyyy-mm-dd]\n");
        return 2;
    }
    QString code;
    if (argc == 2) {
        const QDate date = QDate::fromString(QString::fromLocal8Bit(argv[1]), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid()) {
            std::fprintf(stderr, "tavo-release-code: \"%s\" is not a date in the form yyyy-mm-dd\n", argv[1]);
            return 2;
        }
        code = tavo::ReleaseCode(date);
    } else {
        code = tavo::TodaysReleaseCode();
    }
    std::printf("%s\n", qPrintable(code));
    return 0;
}
