#pragma once

#include <QObject>
#include <QString>

namespace varnek {

// The program's sound output: plays one WAV file at a time, asynchronously.
// Portable stand-in for the Windows call the player was first written for.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        accepted,     // playing has been set off; started() follows when it really begins
        busy,         // another sound of the program plays and stopFirst was not asked
        unreadable,   // the file is missing or not a PCM WAV this output can play
        unavailable,  // no output device or a failing backend: silence
    };

    using QObject::QObject;

    // Decodes the file now and keeps it, so a later start of it needs no decode.
    virtual void preload(const QString& path) = 0;
    // Sets the file off and returns at once. With stopFirst a sound that still
    // plays is stopped first; without, the start is refused while one plays.
    virtual StartResult start(const QString& path, bool stopFirst) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    // The audio server has taken the first samples of the sound of path.
    void started(const QString& path);
};

}  // namespace varnek
