#pragma once

#include <QDialog>

#include <functional>

#include "config/settings.h"
#include "services/obs/obs_str.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace varnek {

class ObsRecorder;
struct ObsStatus;

// Switches OBS recording on and sets it up. Every edit is handed on at once as a
// new Settings value; the dialog never talks to OBS itself, and it shows the
// recorder's status live.
class ObsSettingsDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    // The tail choices in seconds.
    static constexpr int kTailChoices[] = {0, 10, 20, 30, 60, 120};

    ObsSettingsDialog(Settings settings, ObsRecorder& recorder,
                      std::function<void(const Settings&)> onChanged, QWidget* parent = nullptr);

    // The offered choice nearest to a stored tail; on a tie the smaller.
    static int nearestTailChoice(qint64 tailSeconds);

private:
    void buildContent();
    void edit(const Settings::Changes& changes);
    void showMergeFields();
    void showStatus();

    Settings m_s;
    ObsRecorder& m_recorder;
    std::function<void(const Settings&)> m_onChanged;
    ObsStr m_str;

    QCheckBox* m_enable = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_password = nullptr;
    QComboBox* m_tail = nullptr;
    QCheckBox* m_merge = nullptr;
    QWidget* m_mergeFields = nullptr;
    QLineEdit* m_ffmpeg = nullptr;
    QLabel* m_phase = nullptr;
    QLabel* m_replay = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_lastFile = nullptr;
};

}  // namespace varnek
