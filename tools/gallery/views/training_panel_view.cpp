// The drill panel while no drill runs, and while the 2011 Tohoku replay is at its ninth report.

#include <QSize>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "map/static_layers.h"
#include "state/clock_provider.h"
#include "state/training_provider.h"
#include "ui/drills/drill_presets.h"
#include "ui/drills/training_panel.h"

namespace varnek::gallery {
namespace {

// The panel with the scope and the preset list it reads, which go after it.
class TrainingPanelWithScope : public QWidget {
public:
    TrainingPanelWithScope(Clock& clock, bool replaying) : m_coast(QStringLiteral("")) {
        m_scope.overrideWith(clockProvider, [&clock](ProviderScope&) {
            return std::make_unique<Instance<Clock>>(
                std::shared_ptr<Clock>(std::shared_ptr<Clock>{}, &clock));
        });
        if (replaying) {
            TrainingNotifier& training = m_scope.read(trainingProvider);
            training.startTohoku311();
            // The gallery's clock stands still: show the replay as it stands 22.2 s in.
            const TrainingReport& ninth = training::kTohoku311Reports[8];
            training.setState(training.state()->copyWith({.latitude = ninth.latitude,
                                                          .longitude = ninth.longitude,
                                                          .magnitude = ninth.magnitude,
                                                          .reportNum = 9,
                                                          .scenarioElapsedS = ninth.offsetS}));
        }
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new TrainingPanel(m_scope, {}, this, {&m_coast, &m_presets}));
    }

    ~TrainingPanelWithScope() override {
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
    }

private:
    ProviderScope m_scope;
    StaticLayers m_coast;
    DrillPresets m_presets;
};

const GalleryRegistration kIdle{
    QStringLiteral("training_panel"), QSize(480, 840), [](const GalleryContext& context) {
        return std::make_unique<TrainingPanelWithScope>(context.clock, false);
    }};

const GalleryRegistration kReplay{
    QStringLiteral("training_panel_replay"), QSize(400, 1000), [](const GalleryContext& context) {
        return std::make_unique<TrainingPanelWithScope>(context.clock, true);
    }};

}  // namespace
}  // namespace varnek::gallery
