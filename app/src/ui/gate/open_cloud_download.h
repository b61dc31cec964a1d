#pragma once

#include <QUrl>

#include <qcoro/qcorotask.h>

class QWidget;

namespace varnek {

// Opens address in the user's browser. When the desktop cannot open it, a short message
// shows the address itself so that the user can copy it. Never fails.
QCoro::Task<void> openCloudDownload(QWidget* context, QUrl address);

}  // namespace varnek
