// The arrival countdown during a JMA warning whose epicentre lies 100 km north
// of home: the P wave is in, the S wave still on its way. A second view shows
// the same warning without a home point.

#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "clock/clock.h"
#include "config/settings.h"
#include "gallery_registry.h"
#include "models/earthquake_event.h"
#include "reactive/provider_scope.h"
#include "services/cloud/cloud_policy.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "state/sources/earthquake_provider.h"
#include "support/samples/sample_eew.h"
#include "ui/cards/wave_countdown.h"

namespace varnek::gallery {
namespace {

constexpr double kHomeLat = 35.68;
constexpr double kHomeLon = 139.77;

// 20 s before the gallery's instant: P (about 17 s to travel) is in, S is not.
EarthquakeEvent sampleWarning() {
    return testing::SampleEew(QStringLiteral("20240101161010"),
                              QStringLiteral("2024-01-01T07:10:10.000Z"),
                              QStringLiteral("2024-01-01T07:10:22.000Z"))
        .at(QStringLiteral("茨城県南部"), kHomeLat + 100.0 / 110.574, kHomeLon, 10)
        .shindo(QStringLiteral("5+"), 5.6)
        .report(4);
}

// The card with the scope of providers it reads, which lives as long as the card.
class CountdownHost : public QWidget {
public:
    CountdownHost(const GalleryContext& context, bool withHome)
        : m_scope(std::make_unique<ProviderScope>()) {
        Clock& clock = context.clock;
        m_scope->overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        m_scope->read(settingsProvider).update([&](const Settings& settings) {
            Settings next = settings;
            next.appLanguage = context.languageCode;
            if (withHome) {
                next.localLat = QString::number(kHomeLat);
                next.localLon = QString::number(kHomeLon);
                next.localName = QStringLiteral("Tokyo");
            }
            return next;
        });
        // The gallery has no J-SHIS ground service: the amplification stays the neutral 1.0.
        m_scope->read(cloudProvider)
            .setState(CloudState{.policy = {.disabledSources = {QStringLiteral("jshisGround")}}});
        const QList<EarthquakeEvent> active{sampleWarning()};
        m_scope->read(earthquakeProvider).update(active, active);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        m_card = std::make_unique<WaveCountdownCard>(*m_scope, this);
        layout->addWidget(m_card.get());
    }

private:
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<WaveCountdownCard> m_card;
};

const GalleryRegistration kCounting{
    QStringLiteral("wave_countdown"), QSize(464, 0),
    [](const GalleryContext& context) { return std::make_unique<CountdownHost>(context, true); }};

const GalleryRegistration kNoLocation{
    QStringLiteral("wave_countdown_no_location"), QSize(464, 0),
    [](const GalleryContext& context) { return std::make_unique<CountdownHost>(context, false); }};

}  // namespace
}  // namespace varnek::gallery
