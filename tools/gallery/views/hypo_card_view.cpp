// The hypocentre card while three local events are tracked: the first of the
// rotation on show, a good solution with a magnitude.

#include <QDateTime>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "reactive/provider_scope.h"
#include "services/hypo/hypo_estimate.h"
#include "state/clock_provider.h"
#include "state/sources/hypo_provider.h"
#include "ui/cards/hypo_card.h"

namespace varnek::gallery {
namespace {

constexpr qint64 kRotationMs = 6'000;

// Fills a whole estimate with the values of a good solution; sampleRotation() calls it once per
// event and then overwrites fields of the two weaker ones. Times hang on the gallery instant, not
// on the wall clock: solved 1 s before it, with the origin another 11.4 s back, so 12.4 s before
// it.
HypoEstimate sampleEstimate(const QString& id, qint64 firstOnsetMs, double lat, double lon) {
    const QDateTime solved = QDateTime::fromMSecsSinceEpoch(kGalleryInstantMs - 1'000, Qt::UTC);
    HypoEstimate estimate;
    estimate.id = id;
    estimate.lat = lat;
    estimate.lon = lon;
    estimate.depthKm = 14.6;
    estimate.originTime = solved.addMSecs(-11'400);
    estimate.updatedAt = solved;
    estimate.estimatedAt = solved;
    estimate.firstDetectedAt = QDateTime::fromMSecsSinceEpoch(firstOnsetMs, Qt::UTC);
    estimate.rmsS = 0.184;
    estimate.pickCount = 9;
    estimate.inliers = 8;
    estimate.outliers = 1;
    estimate.gapDeg = 112;
    estimate.sLikeCount = 2;
    estimate.quietCount = 5;
    estimate.quietUsed = true;
    estimate.reportNum = 4;
    estimate.magnitude = 4.8;
    estimate.depthSpreadKm = 18;
    estimate.score = 76.2;
    estimate.detection = 0.93;
    estimate.horizErrKm = 4.1;
    estimate.neff = 6.8;
    return estimate;
}

HypoEstimate sampleRotation() {
    // The first onset lies 3.4 s after the shared origin time. The others follow 2.5 s and 4.1 s
    // later, at 6.5 s and 4.9 s before the instant, still ahead of the solve time.
    const qint64 onset = kGalleryInstantMs - 9'000;
    HypoEstimate main =
        sampleEstimate(QStringLiteral("hyp:live:1704093021000:7"), onset, 36.112, 140.097);
    HypoEstimate second =
        sampleEstimate(QStringLiteral("hyp:live:1704093023500:8"), onset + 2'500, 34.954, 139.121);
    second.pickCount = 4;
    second.inliers = 3;
    second.outliers = 0;
    second.score = 48;
    // Clears the template's 4.8, so this entry has no magnitude at all; the third one keeps it.
    second.magnitude.reset();
    second.depthSpreadKm = 64;
    HypoEstimate third =
        sampleEstimate(QStringLiteral("hyp:live:1704093025100:9"), onset + 4'100, 37.402, 141.015);
    third.pickCount = 3;
    third.inliers = 3;
    third.score = 24;
    // The list takes copies, so changes to second or third have to come before this line.
    main.siblings = {second, third};
    return main;
}

class HypoHost : public QWidget {
public:
    explicit HypoHost(const GalleryContext& context) : m_scope(std::make_unique<ProviderScope>()) {
        Clock& clock = context.clock;
        m_scope->overrideWith(clockProvider, [&clock](ProviderScope&) {
            // The shared pointer has no owner behind it, so dropping the instance leaves the
            // gallery's clock alive.
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        // Set before the card is built, so the card finds the estimates already there in its
        // constructor.
        m_scope->read(hypoProvider).setState(std::optional(sampleRotation()));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        m_card = std::make_unique<HypoCard>(*m_scope, kRotationMs, this);
        layout->addWidget(m_card.get());
    }

private:
    // Declared before the card, hence destroyed after it: the card holds on to this scope. The
    // card's own destructor also takes it off the parent's child list, so QWidget does not delete
    // it again.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<HypoCard> m_card;
};

const GalleryRegistration kHypoCard{
    QStringLiteral("hypo_card"), QSize(276, 0),
    [](const GalleryContext& context) { return std::make_unique<HypoHost>(context); }};

}  // namespace
}  // namespace varnek::gallery
