#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace varnek::testing {

// Sets the computer's local time zone (a POSIX TZ value such as "JST-9") for one scope and
// puts the previous one back.
class LocalTimeZone {
public:
    explicit LocalTimeZone(const char* zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone() {
        if (m_hadZone) {
            qputenv("TZ", m_previous);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

}  // namespace varnek::testing
