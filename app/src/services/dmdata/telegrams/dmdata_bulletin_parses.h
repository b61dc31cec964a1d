#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

#include "services/dmdata/telegrams/dmdata_telegram.h"
#include "services/dmdata/telegrams/dmdata_telegram_parser.h"

namespace varnek {

class Clock;
template <typename Result>
class InOrderResults;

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
class DmdataBulletinParses {
public:
    static constexpr qsizetype kWorkerBodyBytes = 64 * 1024;
    using Apply = std::function<void(const DmdataParsedBulletin&)>;

    DmdataBulletinParses(const Clock& clock, Apply apply);
    ~DmdataBulletinParses();
    DmdataBulletinParses(const DmdataBulletinParses&) = delete;
    DmdataBulletinParses& operator=(const DmdataBulletinParses&) = delete;

    // A tsunami or earthquake-information telegram.
    void add(const DmdataTelegram& telegram);
    // Drops every parse not yet handed over; workers still running finish unheard.
    void clear();
    bool isIdle() const;

private:
    const Clock& m_clock;
    std::unique_ptr<InOrderResults<DmdataParsedBulletin>> m_parses;
};

}  // namespace varnek
