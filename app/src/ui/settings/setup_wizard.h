#pragma once

#include <QWidget>

#include <functional>

#include "config/settings.h"

namespace varnek {

class TtsService;

// The first-run wizard that covers the whole window: the interface language and the alert
// outputs, then finish, which hands the settings on with setup marked as done.
class SetupWizard : public QWidget {
    Q_OBJECT
public:
    SetupWizard(Settings settings, std::function<void(const Settings&)> onFinish, TtsService* tts,
                QWidget* parent = nullptr);

    const Settings& settings() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Settings m_settings;
    TtsService* m_tts;
};

}  // namespace varnek
