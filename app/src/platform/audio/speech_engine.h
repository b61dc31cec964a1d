#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace varnek {

// One installed voice: its name and its locale ("zh-CN"; empty when the engine names none).
struct SpeechVoice {
    QString name;
    QString locale;

    friend bool operator==(const SpeechVoice&, const SpeechVoice&) = default;
};

// One text to speak, with everything the engine needs to speak it as the settings ask.
struct SpeechRequest {
    QString text;         // plain text, already clamped
    QString markup;       // the same request as SAPI speech markup, for engines that read it
    QString voiceName;    // the chosen voice; empty: a voice of localeCode
    QString localeCode;   // the spoken language's locale ("zh-CN")
    double rate = 0.0;    // -1 .. 1, 0 normal
    double pitch = 0.0;   // -1 .. 1, 0 normal
    double volume = 1.0;  // 0 .. 1
};

// A speech synthesiser as the speech worker drives it. It lives on the worker's thread and is
// used only there. Windows' SAPI binding is not part of this build; the portable engine is Qt's.
class SpeechEngine : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // False when no synthesiser could be opened; failure() then tells why.
    virtual bool available() const = 0;
    virtual QString failure() const = 0;
    virtual QList<SpeechVoice> voices() const = 0;

    // Starts speaking; urgent silences whatever is being spoken first. finished() follows
    // once the text has been spoken, or could not be.
    virtual void speak(const SpeechRequest& request, bool urgent) = 0;
    // Silences the engine at once; a purged text reports no finished().
    virtual void purge() = 0;

Q_SIGNALS:
    void finished();
};

// Makes an engine; called on the thread that will own it.
using SpeechEngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

}  // namespace varnek
