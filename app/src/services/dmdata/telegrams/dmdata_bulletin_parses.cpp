#include "services/dmdata/telegrams/dmdata_bulletin_parses.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <exception>
#include <stdexcept>

#include "clock/clock.h"
#include "io/worker_pool.h"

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
    : m_clock(clock), m_apply(std::move(apply)) {}

DmdataBulletinParses::~DmdataBulletinParses() = default;

void DmdataBulletinParses::add(const DmdataTelegram& telegram) {
    auto pending = std::make_unique<Pending>();
    const qint64 arrivalMs = m_clock.nowMs();
    if (utf8LongerThan(telegram.body, kWorkerBodyBytes)) {
        pending->worker = std::make_unique<QFutureWatcher<DmdataParsedBulletin>>();
        Pending* slot = pending.get();
        connect(pending->worker.get(), &QFutureWatcherBase::finished, this, [this, slot] {
            // Taken, not copied: a large report holds thousands of stations.
            slot->parsed = slot->worker->future().takeResult();
            // Handed over from the loop: the watcher, which goes with its entry, is still
            // inside its own signal here.
            QMetaObject::invokeMethod(
                this, [this] { handOver(); }, Qt::QueuedConnection);
        });
        pending->worker->setFuture(
            QtConcurrent::run(&worker::pool(), parseBulletin, telegram, arrivalMs));
    } else {
        pending->parsed = parseBulletin(telegram, arrivalMs);
    }
    m_pending.push_back(std::move(pending));
    handOver();
}

void DmdataBulletinParses::clear() {
    m_pending.clear();
}

void DmdataBulletinParses::handOver() {
    // A result applied from here may lead to more telegrams being added or to a
    // clear(); the outer call goes on with whatever is then first.
    if (m_handingOver) {
        return;
    }
    m_handingOver = true;
    while (!m_pending.empty() && m_pending.front()->parsed) {
        const DmdataParsedBulletin parsed = std::move(*m_pending.front()->parsed);
        m_pending.pop_front();
        m_apply(parsed);
    }
    m_handingOver = false;
}

}  // namespace varnek
