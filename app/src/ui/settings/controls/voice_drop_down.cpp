#include "ui/settings/controls/voice_drop_down.h"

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
    setEnabled(!voices.isEmpty());
}

QString VoiceDropDown::shownVoice() const {
    return currentData().toString();
}

}  // namespace varnek
