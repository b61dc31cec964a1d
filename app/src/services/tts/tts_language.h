#pragma once

namespace varnek {

// The languages the speech service speaks, in the order every chooser lists them.
enum class TtsLanguage { zh, en, ja, ko };

}  // namespace varnek
