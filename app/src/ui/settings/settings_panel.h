#pragma once

#include <QWidget>

#include <functional>
#include <vector>

#include "config/settings.h"
#include "services/cloud_policy.h"
#include "state/source_status_provider.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QStackedWidget;

namespace varnek {

class AudioService;
class Clock;
class ObsRecorder;
class ObsSettingsTile;
class SourceStatusPage;
class TtsService;

struct SettingsPanelActions {
    std::function<void(const Settings&)> change;  // every edit, at once
    std::function<void()> close;
    std::function<void()> save;          // save and close
    std::function<void()> pickLocation;  // "在地图上标点"
    std::function<void()> startWizard;   // empty: no wizard entry
};

// The settings shown over the home screen. Every edit goes to the change action at once; the
// panel keeps the settings it was last given. Not embedded, it places itself full height
// along the right edge of its parent, kWidth wide, or across the whole parent while that is
// narrower than kCompactBelow.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kCompactBelow = 760;

    SettingsPanel(Settings settings, CloudPolicy policy, SourceStatusList rows, AudioService* audio,
                  TtsService* tts, ObsRecorder* obs, bool embedded, SettingsPanelActions actions,
                  Clock& clock, QWidget* parent = nullptr);

    // Newer inputs while the panel is open; the controls change in place.
    void setSettings(const Settings& settings);
    void setRows(const SourceStatusList& rows);

    const Settings& settings() const { return m_settings; }
    // The source-status page while it is opened from the summary entry, else null.
    SourceStatusPage* sourceStatusPage() const { return m_statusPage; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Switch {
        QCheckBox* box;
        bool Settings::*field;
    };
    QWidget* mainPage();
    void addSwitch(QWidget* parent, const QString& name, const QString& label,
                   bool Settings::*field);
    void edit(bool Settings::*field, bool on);
    void placeInParent();
    void openSourceStatus();
    void showLocation();

    Settings m_settings;
    CloudPolicy m_policy;
    SourceStatusList m_rows;
    AudioService* m_audio;
    TtsService* m_tts;
    ObsRecorder* m_obs;
    bool m_embedded;
    SettingsPanelActions m_actions;
    Clock& m_clock;
    std::vector<Switch> m_switches;
    QStackedWidget* m_pages;
    QLabel* m_location = nullptr;
    QLabel* m_statusSummary = nullptr;
    ObsSettingsTile* m_obsTile = nullptr;
    SourceStatusPage* m_statusPage = nullptr;
};

}  // namespace varnek
