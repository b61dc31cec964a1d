#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

struct DmdataArbiter;

// A snapshot of the DMDATA client's state, made on demand.
struct DmdataStatus {
    const DmdataArbiter* arbiter = nullptr;  // the live switches, not a copy
    QString message{};
    std::optional<QDateTime> lastTelegramAt{};
    std::optional<QString> lastError{};
    qint64 telegramCount = 0;
};

}  // namespace varnek
