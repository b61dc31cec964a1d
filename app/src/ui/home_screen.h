#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

namespace varnek {

class AggregationService;
class ClockTimer;
class MapView;
class ProviderScope;
struct CloudPolicy;

// The main window: the view that the sign-in gate shows while a user is signed in: the map
// full size with the lists of warnings and events beside it. It owns
// the services that read the makers' feed: it builds the warning aggregation on a feed of
// the signed-in account, hands it to the drills, starts it while the client policy allows
// earthquakes, publishes what it merges through the earthquake provider and its source
// health every 2 s, and rebuilds it when the policy's earthquake permission or paused
// sources change. Removing the screen disposes all of it. Once shown it also starts the
// server-time synchronisation without waiting for it.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSourceStatusIntervalMs = 2'000;
    static constexpr int kListsWidth = 360;

    explicit HomeScreen(ProviderScope& scope, QWidget* parent = nullptr);
    ~HomeScreen() override;

    MapView& map() const { return *m_map; }
    // The aggregation in use; null once disposed.
    AggregationService* aggregation() const { return m_aggregation.get(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PolicyKey {
        bool earthquakes = true;
        QSet<QString> disabledSources;
        bool operator==(const PolicyKey&) const = default;
    };
    static PolicyKey policyKey(const CloudPolicy& policy);

    std::unique_ptr<AggregationService> newAggregation();
    void startAggregation();
    void applyCloudPolicy();
    void publishSourceStatus();
    void dispose();

    ProviderScope& m_scope;
    MapView* m_map;
    std::unique_ptr<AggregationService> m_aggregation;
    std::unique_ptr<ClockTimer> m_statusTimer;
    bool m_started = false;
};

}  // namespace varnek
