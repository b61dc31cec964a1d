/*
 * Plays scripted steps as feed streams: both public stream calls end in play(), which records the
 * request, then yields, throws or sleeps step by step. Streams share the feed's scripts, records
 * and disposed flag, so a feed must outlive the streams it gave out.
 */
#include "support/feed/fake_catalog_feed.h"

#include <stdexcept>
#include <utility>

#include "clock/clock.h"

namespace varnek::testing {

namespace {

// 2023-11-14T22:13:20Z, the virtual clocks' default start, plus an hour.
constexpr qint64 kResourceExpiry = 1'700'000'000'000 + 3'600'000;

// Lives in a stream's frame: a frame destroyed before the stream finished was dropped.
struct StreamEndWatch {
    // A reference into the feed, so the count survives the frame that held this watch.
    int& cancellations;
    bool finished = false;
    ~StreamEndWatch() {
        if (!finished) {
            ++cancellations;
        }
    }
};

}  // namespace

FakeCatalogFeed::FakeCatalogFeed(Clock* clock) : m_clock(clock) {}

FakeCatalogFeed::~FakeCatalogFeed() = default;

FeedResource FakeCatalogFeed::resource(nlohmann::json data) {
    return FeedResource{std::move(data), kResourceExpiry};
}

void FakeCatalogFeed::script(const QString& scope, std::vector<Step> steps) {
    m_scripts.insert(scope, std::move(steps));
}

QCoro::AsyncGenerator<FeedResource> FakeCatalogFeed::resources(QString scope) {
    return play(std::move(scope), QString());
}

// A refresh is looked up under its own name: "offers" with refresh plays the script stored for
// "offers.refresh", not the one for "offers".
QCoro::AsyncGenerator<FeedResource> FakeCatalogFeed::resourcesWithInput(
    QString scope, nlohmann::ordered_json input, bool refresh) {
    if (refresh) {
        scope += QStringLiteral(".refresh");
    }
    return play(std::move(scope), QString::fromStdString(input.dump()));
}

// Parameters are taken by value because the coroutine frame outlives the call. The body starts at
// the first pull, so a stream that is created but never pulled is neither recorded nor counted as
// dropped.
QCoro::AsyncGenerator<FeedResource> FakeCatalogFeed::play(QString scope, QString input) {
    m_scopes.append(scope);
    m_inputs.append(input);
    StreamEndWatch watch{m_cancellations};
    if (m_disposed) {
        watch.finished = true;
        throw CloudError(QStringLiteral("session_expired"));
    }
    // A copy, so that calling script() while this stream is suspended cannot change or free the
    // steps being walked.
    const std::vector<Step> steps = m_scripts.value(scope);
    for (const Step& step : steps) {
        if (const auto* resource = std::get_if<FeedResource>(&step)) {
            co_yield FeedResource(*resource);
        } else if (const auto* refusal = std::get_if<CloudError>(&step)) {
            watch.finished = true;
            throw *refusal;
        } else if (const auto* malformed = std::get_if<FormatError>(&step)) {
            watch.finished = true;
            throw *malformed;
        } else if (const auto* pause = std::get_if<Pause>(&step)) {
            if (m_clock == nullptr) {
                throw std::logic_error("FakeCatalogFeed: a pause needs a clock");
            }
            co_await m_clock->sleep(pause->ms);
        } else {
            break;
        }
    }
    watch.finished = true;
}

void FakeCatalogFeed::dispose() {
    ++m_disposals;
    if (m_outsideDisposals != nullptr) {
        ++*m_outsideDisposals;
    }
    m_disposed = true;
}

}  // namespace varnek::testing
