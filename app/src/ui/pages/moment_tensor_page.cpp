/*
 * Sets up the moment-tensor page on PendingPage's frame and borrows the panel's title text, so
 * both show one wording; the service is only kept by reference.
 */
#include "ui/pages/moment_tensor_page.h"

#include "ui/language/view_language.h"
#include "ui/pages/moment_tensor_panel.h"

namespace varnek {

MomentTensorPage::MomentTensorPage(MomentTensorService& service, std::function<void()> onClose,
                                   QWidget* parent)
    : PendingPage(std::move(onClose), parent), m_service(service) {
    setObjectName(QStringLiteral("momentTensorPage"));
    setTitle(moment_tensor_panel::title(viewLanguage(parent != nullptr ? *parent : *this)));
}

}  // namespace varnek
