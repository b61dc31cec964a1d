#pragma once

#include <QWidget>

#include <functional>

#include "config/settings.h"

class QLabel;

namespace varnek {

class ObsRecorder;
class ObsSettingsDialog;

// The settings panel's OBS entry: a row with the recorder's live phase that opens
// the OBS settings dialog (by click, Enter or Space).
class ObsSettingsTile final : public QWidget {
    Q_OBJECT
public:
    ObsSettingsTile(Settings settings, ObsRecorder& recorder,
                    std::function<void(const Settings&)> onChanged, QWidget* parent = nullptr);

    // The panel hands the current settings on after every change.
    void setSettings(Settings settings);
    // Opens the dialog as a modal window and answers it; it deletes itself when closed.
    ObsSettingsDialog* openDialog();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showSubtitle();

    Settings m_settings;
    ObsRecorder& m_recorder;
    std::function<void(const Settings&)> m_onChanged;
    QLabel* m_subtitle = nullptr;
};

}  // namespace varnek
