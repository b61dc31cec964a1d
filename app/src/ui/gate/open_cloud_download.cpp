/*
 * Asks the desktop to open an address and, if that fails while the context widget still lives,
 * shows the address there.
 */
#include "ui/gate/open_cloud_download.h"

#include <QDesktopServices>
#include <QPointer>
#include <QWidget>

#include "ui/widgets/short_message.h"

namespace varnek {

QCoro::Task<void> openCloudDownload(QWidget* context, QUrl address) {
    const QPointer<QWidget> guard(context);
    if (!QDesktopServices::openUrl(address) && guard) {
        showShortMessage(*guard, address.toString());
    }
    co_return;
}

}  // namespace varnek
