#pragma once

#include <memory>

#include "platform/audio/speech_engine.h"

namespace varnek::qt_speech_engine {

// Qt's text-to-speech over the first engine that opens: "speechd" (speech-dispatcher, whose
// espeak-ng voices speak Mandarin, Japanese and Korean), then "flite" (English only).
std::unique_ptr<SpeechEngine> open();

}  // namespace varnek::qt_speech_engine
