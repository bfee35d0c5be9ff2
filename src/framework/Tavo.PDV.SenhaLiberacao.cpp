#include "framework/Tavo.PDV.SenhaLiberacao.h"

#include "framework/Tavo.Clock.h"

#include <QMessageAuthenticationCode>

namespace tavo {
namespace {

// The key of the digest. Changing it changes every code: terminals and the
// supervisors' command must carry the same one.
constexpr char ReleaseKey[] = "Tavo|PDV|liberacao|7c1e9a5d3f0b4826e9d1c7a3b5f2e8d0";

constexpr quint64 Lowest = 10'000'000; // eight digits, no leading zero
constexpr quint64 Span = 90'000'000;

} // namespace

QString ReleaseCode(const QDate& date)
{
    const QByteArray digest =
        QMessageAuthenticationCode::hash(date.toString(Qt::ISODate).toLatin1(), QByteArray(ReleaseKey),
                                         QCryptographicHash::Sha256);
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<quint8>(digest.at(i));
    return QString::number(Lowest + value % Span);
}

QString TodaysReleaseCode() { return ReleaseCode(Clock::today()); }

} // namespace tavo
