#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/drills/jmaxml_sample.h"
#include "state/training_state.h"
#include "texts/localized_text.h"

class QLineEdit;
class QPushButton;

namespace varnek {

class ClampedText;
class DrillActionBar;
class DrillNumberField;
class DrillPresets;
class DrillStatusCard;
class DrillSwitchRow;
class ProviderScope;
class StaticLayers;
struct TsunamiSegment;

// What a drill panel reads besides its scope; the program's own where null.
struct TrainingPanelSources {
    StaticLayers* coast = nullptr;
    DrillPresets* presets = nullptr;
};

// The drill panel: starts test warnings that travel the road of real ones
// (from one-tap presets or typed values), advances, lifts, repeats and ends
// them, replays the 2011 Tohoku warnings, lights a tsunami drill, and runs
// the offline JMA XML samples. It holds no drill itself: every action is a
// call on the drill state, which it shows.
class TrainingPanel : public QWidget {
    Q_OBJECT
public:
    // onDrillStarted is called after a drill was started from the custom
    // fields or a preset (not after a replay, a PLUM flip or a sample).
    TrainingPanel(ProviderScope& scope, std::function<void()> onDrillStarted,
                  QWidget* parent = nullptr, TrainingPanelSources sources = {});
    ~TrainingPanel() override;

    // The first six distinct non-empty names of the coast segments, in order.
    static QStringList drillRegionNames(const QList<TsunamiSegment>& segments);

    // Opens the sample browser once the sample list is in and runs the pick.
    QCoro::Task<void> browseSamples();
    QCoro::Task<void> runSample(JmaXmlSample sample);

    bool busy() const { return m_busy; }
    const std::optional<JmaXmlSample>& currentSample() const { return m_currentSample; }

Q_SIGNALS:
    // The sample list has loaded or failed to.
    void samplesSettled();

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class SampleLoad { pending, loaded, failed };

    QWidget* buildColumn();
    void startSampleLoad();
    void showDrill(const TrainingState& state);
    void showSampleStatus();
    void setBusy(bool busy);
    void fillDefaultPlace();
    void trigger();
    void applyPreset(int index);
    void flipPlum(bool on);
    void flipTsunami(bool on);

    ProviderScope& m_scope;
    std::function<void()> m_onDrillStarted;
    TrainingPanelSources m_sources;
    TextLanguage m_language;
    SampleLoad m_sampleLoad = SampleLoad::pending;
    QList<JmaXmlSample> m_samples;
    std::optional<JmaXmlSample> m_currentSample;
    bool m_busy = false;

    QPushButton* m_browse = nullptr;
    ClampedText* m_sampleStatus = nullptr;
    QLineEdit* m_place = nullptr;
    DrillNumberField* m_latitude = nullptr;
    DrillNumberField* m_longitude = nullptr;
    DrillNumberField* m_magnitude = nullptr;
    DrillNumberField* m_depth = nullptr;
    DrillSwitchRow* m_plum = nullptr;
    DrillSwitchRow* m_repeat = nullptr;
    DrillSwitchRow* m_tsunami = nullptr;
    DrillStatusCard* m_status = nullptr;
    DrillActionBar* m_actions = nullptr;
};

}  // namespace varnek
