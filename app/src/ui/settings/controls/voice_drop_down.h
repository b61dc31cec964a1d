#pragma once

#include <QComboBox>
#include <QList>

#include "platform/audio/speech_engine.h"

namespace varnek {

// A choice of the speaking voice: the automatic item (valued with the empty text) first, then
// the installed voices in the order given. A name that is not installed shows the automatic
// item; the list is disabled while no voice is installed.
class VoiceDropDown : public QComboBox {
    Q_OBJECT
public:
    // title: the name assistive tools read for the control.
    explicit VoiceDropDown(const QString& title, QWidget* parent = nullptr);

    // Replaces the items and shows `selected` without reporting it.
    void showVoices(const QString& autoText, const QList<SpeechVoice>& voices,
                    const QString& selected);
    // The name of the voice shown; empty for the automatic item.
    QString shownVoice() const;

Q_SIGNALS:
    void chosen(const QString& voiceName);
};

}  // namespace varnek
