#pragma once

#include <functional>

#include "ui/pages/pending_page.h"

namespace varnek {

class MomentTensorService;

// The moment-tensor page over the home screen's moment-tensor service; its back arrow runs
// the close action.
class MomentTensorPage : public PendingPage {
    Q_OBJECT
public:
    MomentTensorPage(MomentTensorService& service, std::function<void()> onClose,
                     QWidget* parent = nullptr);

    MomentTensorService& service() const { return m_service; }

private:
    MomentTensorService& m_service;
};

}  // namespace varnek
