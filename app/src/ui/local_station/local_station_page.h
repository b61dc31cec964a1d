#pragma once

#include <QWidget>

#include <functional>

namespace varnek {

class Clock;
class LocalStationServer;
class LocalSpectrumChart;
class LocalWaveformChart;

// The user's switch for the LAN server: whether it may listen, and how to change that.
struct LocalStationSwitch {
    bool enabled = false;
    std::function<void(bool enabled)> setEnabled;
};

// The phone station in full: the LAN server with its one-time address, the station's name,
// liveness, intensity and readings, its live waveform and spectrum, and how to connect a
// phone. It shows one snapshot of the server, taken anew at each change the server tells.
class LocalStationPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1'080;

    LocalStationPage(LocalStationServer& server, Clock& clock, LocalStationSwitch serverSwitch,
                     std::function<void()> onBack, QWidget* parent = nullptr);
    ~LocalStationPage() override;

    // Shows the switch in this position, as the settings now hold it.
    void setServerEnabled(bool enabled);

protected:
    bool event(QEvent* event) override;

private:
    class ServerCard;
    class Header;
    class Metrics;
    class ChartCard;
    class UsageCard;

    // Builds the cards anew in the page's language and theme.
    void build();
    // Shows the server's current state and snapshot.
    void rebuild();

    LocalStationServer& m_server;
    Clock& m_clock;
    LocalStationSwitch m_switch;
    std::function<void()> m_onBack;
    QWidget* m_frame = nullptr;
    ServerCard* m_serverCard = nullptr;
    Header* m_header = nullptr;
    Metrics* m_metrics = nullptr;
    LocalWaveformChart* m_waveform = nullptr;
    LocalSpectrumChart* m_spectrum = nullptr;
};

}  // namespace varnek
