#include "services/dmdata/telegrams/dmdata_bulletin_parses.h"

#include <exception>
#include <stdexcept>

#include "async/in_order_results.h"
#include "clock/clock.h"

namespace varnek {
namespace {

// The time of arrival as a clock that a worker may read: the parsers take the
// current time from it for texts without a readable time of their own.
class ArrivalInstantClock final : public Clock {
public:
    explicit ArrivalInstantClock(qint64 nowMs) : m_nowMs(nowMs) {}
    qint64 nowMs() const override { return m_nowMs; }
    qint64 monotonicMs() const override { return 0; }
    std::unique_ptr<ClockTimer> createTimer() override {
        throw std::logic_error("a parse keeps no timers");
    }

private:
    qint64 m_nowMs;
};

// Whether the body passes `limit` bytes in UTF-8, without converting it. Every UTF-16 unit is
// one to three bytes, so only a body between the two bounds is counted.
bool utf8LongerThan(const QString& text, qsizetype limit) {
    if (text.size() > limit) {
        return true;
    }
    if (text.size() * 3 <= limit) {
        return false;
    }
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate pair is four bytes, two for each half.
        bytes += unit < 0x80 ? 1 : unit < 0x800 || c.isSurrogate() ? 2 : 3;
    }
    return bytes > limit;
}

DmdataParsedBulletin parseBulletin(DmdataTelegram telegram, qint64 arrivalMs) {
    const ArrivalInstantClock clock(arrivalMs);
    const DmdataTelegramParser parser(clock);
    DmdataParsedBulletin parsed{std::move(telegram)};
    try {
        if (parsed.telegram.isTsunami()) {
            parsed.tsunami = parser.parseTsunami(parsed.telegram);
        } else {
            parsed.earthquake = parser.parseEarthquake(parsed.telegram);
        }
    } catch (const std::exception& error) {
        parsed.failure = QString::fromUtf8(error.what());
    }
    return parsed;
}

}  // namespace

DmdataBulletinParses::DmdataBulletinParses(const Clock& clock, Apply apply)
    : m_clock(clock),
      m_parses(std::make_unique<InOrderResults<DmdataParsedBulletin>>(
          [apply = std::move(apply)](DmdataParsedBulletin parsed) { apply(parsed); })) {}

DmdataBulletinParses::~DmdataBulletinParses() = default;

void DmdataBulletinParses::add(const DmdataTelegram& telegram) {
    const qint64 arrivalMs = m_clock.nowMs();
    if (utf8LongerThan(telegram.body, kWorkerBodyBytes)) {
        m_parses->addOnWorker([telegram, arrivalMs] { return parseBulletin(telegram, arrivalMs); });
    } else {
        m_parses->addReady(parseBulletin(telegram, arrivalMs));
    }
}

void DmdataBulletinParses::clear() {
    m_parses->clear();
}

bool DmdataBulletinParses::isIdle() const {
    return m_parses->isIdle();
}

}  // namespace varnek
