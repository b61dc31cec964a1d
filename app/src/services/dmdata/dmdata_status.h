#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

#include "services/dmdata/dmdata_contract.h"

namespace varnek {

struct DmdataArbiter;

// A snapshot of the DMDATA client's state, made on demand. It names the
// gateway's one arbiter rather than copying it, so a reader of an older
// snapshot still sees the switches as they are now.
class DmdataStatus {
public:
    explicit DmdataStatus(const DmdataArbiter& arbiter) : m_arbiter(&arbiter) {}

    const DmdataArbiter& arbiter() const { return *m_arbiter; }

    QString message{};
    std::optional<QDateTime> lastTelegramAt{};
    std::optional<QString> lastError{};
    qint64 telegramCount = 0;
    QList<DmdataContract> contracts{};

private:
    const DmdataArbiter* m_arbiter;
};

}  // namespace varnek
