#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "services/dmdata/telegrams/dmdata_telegram.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"

template <typename T>
class QFutureWatcher;

namespace varnek {

class Clock;

// What one tsunami or earthquake-information telegram gave.
struct DmdataParsedBulletin {
    DmdataTelegram telegram;
    std::optional<TsunamiAlert> tsunami{};
    std::optional<DmdataEarthquakeInfo> earthquake{};
    std::optional<QString> failure{};  // the body did not parse
};

// Parses bulletin telegrams and hands the results over in arrival order. A
// large body (a busy day's intensity report passes 400 KB) is parsed on a
// worker, and every later telegram waits behind it, so none holds the UI loop
// and none overtakes an earlier one.
class DmdataBulletinParses : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kWorkerBodyBytes = 64 * 1024;
    using Apply = std::function<void(const DmdataParsedBulletin&)>;

    DmdataBulletinParses(const Clock& clock, Apply apply);
    ~DmdataBulletinParses() override;

    // A tsunami or earthquake-information telegram.
    void add(const DmdataTelegram& telegram);
    // Drops every parse not yet handed over; workers still running finish unheard.
    void clear();
    bool isIdle() const { return m_pending.empty(); }

private:
    struct Pending {
        std::optional<DmdataParsedBulletin> parsed;
        std::unique_ptr<QFutureWatcher<DmdataParsedBulletin>> worker;
    };
    void handOver();

    const Clock& m_clock;
    Apply m_apply;
    std::deque<std::unique_ptr<Pending>> m_pending;
    bool m_handingOver = false;
};

}  // namespace varnek
