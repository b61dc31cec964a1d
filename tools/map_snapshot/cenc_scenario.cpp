/*
 * Stands in for the CENC feed in a map scenario with one fixed product. productFrom reads the
 * product from the scenario's block, and publish overrides the service provider so that streams
 * opened through it deliver that product. Nothing is fetched.
 */
#include "cenc_scenario.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <stdexcept>

#include "reactive/provider_scope.h"
#include "state/sources/cenc_providers.h"

namespace varnek::cenc_scenario {

namespace {

constexpr qint64 kScenarioProductLifeMs = 24 * 3'600'000LL;

// Delivers the one product to every stream once its reader is connected.
class ScenarioCencService final : public CencService {
public:
    explicit ScenarioCencService(CencLatest latest) : m_latest(std::move(latest)) {}

    std::unique_ptr<CencLatestStream> watchLatest() override {
        auto stream = std::make_unique<CencLatestStream>();
        // The zero timer fires from the event loop, after the caller has received the stream and
        // can connect to it. With the stream as context, the call is dropped if the stream is
        // destroyed first.
        QTimer::singleShot(0, stream.get(), [stream = stream.get(), latest = m_latest] {
            Q_EMIT stream->received(latest);
        });
        return stream;
    }
    // A map scenario draws the latest product only.
    QCoro::Task<QList<CencEvent>> fetchCatalog(bool, bool) override {
        co_return QList<CencEvent>();
    }
    QCoro::Task<CencIntensityReport> fetchReport(qint64, bool) override {
        co_return CencIntensityReport();
    }
    void dispose() override {}

private:
    CencLatest m_latest;
};

// Names the missing key in the error; the reference points into block, which must outlive it.
const nlohmann::json& member(const nlohmann::json& block, const char* key) {
    const auto found = block.find(key);
    if (found == block.end()) {
        throw std::runtime_error(std::string("\"cenc\" has no \"") + key + '"');
    }
    return *found;
}

}  // namespace

CencProduct productFrom(const nlohmann::json& block) {
    if (!block.is_object()) {
        throw std::runtime_error("\"cenc\" is not an object");
    }
    return {CencEvent::fromFeed(member(block, "event")),
            CencIntensityReport::fromFeed(member(block, "report"))};
}

void publish(ProviderScope& scope, const CencProduct& product, qint64 instantMs) {
    const CencLatest latest{instantMs + kScenarioProductLifeMs, product};
    // Captured by value, because the factories can run after publish has returned.
    scope.overrideWith(cencServiceProvider, [latest](ProviderScope& s) {
        return std::make_unique<CencServiceNotifier>(
            s, [latest](std::unique_ptr<CatalogFeed> feed) {
                // The scenario service does not use the feed it is offered, so the feed is
                // disposed here.
                feed->dispose();
                return std::make_unique<ScenarioCencService>(latest);
            });
    });
}

}  // namespace varnek::cenc_scenario
