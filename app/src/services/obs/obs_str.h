#pragma once

#include <QString>

#include <optional>

#include "services/obs/obs_status.h"

class QWidget;

namespace varnek {

// The texts of the OBS settings entry and dialog in one interface language:
// "en", "ja" and "ko" have their own, any other code is Chinese.
struct ObsStr {
    QString lang;

    // The interface language of the view (of code without a view when it has none).
    static ObsStr of(const QWidget& context);

    QString title() const;
    QString intro() const;
    QString enable() const;
    QString host() const;
    QString port() const;
    QString password() const;
    QString tail() const;
    QString merge() const;
    QString mergeHint() const;
    QString ffmpegPath() const;
    QString lastFile() const;
    QString menuOff() const;
    QString close() const;

    // "20 秒", "20 s", "20초".
    QString seconds(int n) const;
    // The replay buffer length, with a recommendation unless it is 10 s.
    QString replay(int n) const;
    QString phase(ObsPhase phase) const;
    // The text of a note with its detail; none for ObsNote::none.
    std::optional<QString> note(ObsNote note, const QString& detail) const;
};

}  // namespace varnek
