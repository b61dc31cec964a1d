#include "ui/settings/controls/voice_drop_down.h"

#include <QPalette>

namespace varnek {

VoiceDropDown::VoiceDropDown(const QString& title, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(title);
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT chosen(itemData(index).toString()); });
}

void VoiceDropDown::showVoices(const QString& autoText, const QList<SpeechVoice>& voices,
                               const QString& selected) {
    const QSignalBlocker quiet(this);
    clear();
    addItem(autoText, QString());
    for (const SpeechVoice& voice : voices) {
        addItem(voice.name, voice.name);
    }
    const int index = selected.isEmpty() ? 0 : findData(selected);
    setCurrentIndex(std::max(index, 0));
    // Disabled, it keeps its surface and shows its item dimmed: the dark theme sets no
    // disabled colours, and the style's own would put light text on a light box.
    QPalette look = palette();
    for (const QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window}) {
        look.setColor(QPalette::Disabled, role, look.color(QPalette::Active, role));
    }
    for (const QPalette::ColorRole role :
         {QPalette::ButtonText, QPalette::Text, QPalette::WindowText}) {
        QColor dimmed = look.color(QPalette::Active, role);
        dimmed.setAlphaF(0.45F);
        look.setColor(QPalette::Disabled, role, dimmed);
    }
    setPalette(look);
    setEnabled(!voices.isEmpty());
}

QString VoiceDropDown::shownVoice() const {
    return currentData().toString();
}

}  // namespace varnek
