/*
 * Sets the TZ environment variable and calls tzset so the C library reloads its zone. On
 * destruction it restores the previous TZ, or unsets TZ when none was set before, and calls tzset
 * again.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace tavo::test {

// The machine's time zone for the lifetime of the guard.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace tavo::test
