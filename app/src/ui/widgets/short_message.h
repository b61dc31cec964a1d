#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace varnek {

// A short message at the bottom of context's window that closes by itself after shownMs,
// replacing the one shown before it.
void showShortMessage(QWidget& context, const QString& text, qint64 shownMs = 4'000);

}  // namespace varnek
