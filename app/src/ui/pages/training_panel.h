#pragma once

#include <QWidget>

#include <functional>

namespace varnek {

class ProviderScope;

// The drill panel: starts a test early warning that travels the road of real ones, from one
// of the one-tap presets or with the default hypocentre off Miyagi, and then calls
// onDrillStarted. The running drill lives in the drill state, not in the panel.
class TrainingPanel : public QWidget {
    Q_OBJECT
public:
    TrainingPanel(ProviderScope& scope, std::function<void()> onDrillStarted,
                  QWidget* parent = nullptr);

private:
    void trigger(const QString& place, double latitude, double longitude, double magnitude,
                 double depth);

    ProviderScope& m_scope;
    std::function<void()> m_onDrillStarted;
};

}  // namespace varnek
