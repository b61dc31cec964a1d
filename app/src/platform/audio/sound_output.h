#pragma once

#include <QObject>
#include <QString>

namespace varnek {

// The program's sound output: plays one WAV file at a time, asynchronously.
// Portable stand-in for the Windows call the player was first written for.
// No call waits for the sound: the caller learns how a start went from the signals.
class SoundOutput : public QObject {
    Q_OBJECT
public:
    enum class Refusal {
        busy,         // another sound of the program plays and stopFirst was not asked
        unreadable,   // the file is missing or not a PCM WAV this output can play
        unavailable,  // no output device or a failing backend: silence
    };
    Q_ENUM(Refusal)

    using QObject::QObject;

    // Decodes the file ahead and keeps it, so a later start of it needs no decode.
    virtual void preload(const QString& path) = 0;
    // Hands the file over and returns at once; started() or refused() follows. With stopFirst
    // a sound that still plays is stopped first; without, the start is refused while one
    // plays. Starts and stops take effect in the order they were made.
    virtual void start(const QString& path, bool stopFirst) = 0;
    virtual void stop() = 0;
    // A sound is being written or still drains from the output.
    virtual bool isPlaying() const = 0;

Q_SIGNALS:
    // The audio server has taken the first samples of the sound of path.
    void started(const QString& path);
    // The sound of path will not be heard.
    void refused(const QString& path, varnek::SoundOutput::Refusal why);
};

}  // namespace varnek
