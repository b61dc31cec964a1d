#pragma once

#include <QString>

class QWidget;

namespace varnek {

// A short message at the bottom of context's window that closes by itself after a few
// seconds, replacing the one shown before it.
void showShortMessage(QWidget& context, const QString& text);

}  // namespace varnek
