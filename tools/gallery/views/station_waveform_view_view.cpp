// The station waveform view with four minutes of an earthquake's shaking: 960 wide with the
// header over the chart, 320 wide with the header above it, and the chart alone 40 high, which
// has no margins and no labels.

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>
#include <utility>

#include <QCoroAsyncGenerator>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "reactive/provider_scope.h"
#include "services/feed/catalog_feed.h"
#include "state/clock_provider.h"
#include "theme/app_theme.h"
#include "ui/station_waveform/station_waveform_chart.h"
#include "ui/station_waveform/station_waveform_view.h"

namespace varnek::gallery {
namespace {

constexpr int kSeconds = 240;
constexpr int kShakingFrom = 195;  // the P wave, seconds into the four minutes
constexpr double kPeakPgaGal = 186.0;

// log10 of the PGA and of the six band responses of second i: quiet, then a P wave, the S
// wave ten seconds later and a decay; the long periods fall off later than the short ones.
nlohmann::json frameValues(int i) {
    const double t = i - kShakingFrom;
    double share = 0.0;
    if (t >= 0 && t < 10) {
        share = 0.2 * (t + 1) / 11.0;
    } else if (t >= 10) {
        share = std::exp(-(t - 10) / 12.0);
    }
    const double pga = std::max(0.1, kPeakPgaGal * share);
    nlohmann::json values = nlohmann::json::array({std::log10(pga)});
    const double shape[] = {0.55, 0.8, 1.0, 0.7, 0.4, 0.2};
    for (const double s : shape) {
        values.push_back(std::log10(std::max(0.02, 15.0 * share * s)));
    }
    return values;
}

// A feed that sends the four minutes at once and ends.
class FourMinutesFeed final : public CatalogFeed {
public:
    explicit FourMinutesFeed(qint64 nowMs) : m_nowMs(nowMs) {}

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString) override {
        for (int i = 0; i < kSeconds; ++i) {
            const qint64 at = m_nowMs - (kSeconds - i) * 1'000LL;
            // Built before the yield: GCC 12 rejects the braced JSON inside co_yield's operand
            // ("array used as initializer").
            FeedResource frame{nlohmann::json{{"at", at}, {"values", frameValues(i)}},
                               m_nowMs + 60'000};
            co_yield std::move(frame);
        }
    }
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString, nlohmann::ordered_json,
                                                           bool) override {
        co_return;
    }
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override {}

private:
    qint64 m_nowMs;
};

Station uwajima() {
    return Station{.id = QStringLiteral("3820320"),
                   .name = QStringLiteral("宇和島市丸穂"),
                   .lat = 33.22,
                   .lon = 132.57,
                   .kind = QStringLiteral("knet")};
}

class WaveformViews : public QWidget {
public:
    explicit WaveformViews(const GalleryContext& context) {
        m_scope.overrideWith(clockProvider, [&clock = context.clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        const qint64 now = context.clock.nowMs();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(12);
        m_wide = view(now, QSize(936, 430));
        column->addWidget(m_wide);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        m_narrow = view(now, QSize(320, 430));
        row->addWidget(m_narrow, 0, Qt::AlignTop);
        // The chart alone, 40 high, with the wide view's history and colours.
        auto* low = new StationWaveformCanvas(this);
        low->setFixedHeight(40);
        const ColorScheme& colors = context.theme.colors;
        low->setPainter(StationWaveformPainter(m_wide->service().history(), colors.primary,
                                               withOpacity(colors.onSurfaceVariant, 0.35),
                                               colors.onSurfaceVariant));
        row->addWidget(low, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    // The views go before the scope they were made in.
    ~WaveformViews() override {
        delete m_wide;
        delete m_narrow;
    }

private:
    StationWaveformView* view(qint64 now, QSize size) {
        auto* made = new StationWaveformView(
            m_scope, uwajima(), std::make_unique<FourMinutesFeed>(now), [] {}, this);
        made->setFixedSize(size);
        return made;
    }

    ProviderScope m_scope;
    StationWaveformView* m_wide;
    StationWaveformView* m_narrow;
};

const GalleryRegistration kStationWaveformView{
    QStringLiteral("station_waveform_view"), QSize(960, 0),
    [](const GalleryContext& context) { return std::make_unique<WaveformViews>(context); }};

}  // namespace
}  // namespace varnek::gallery
