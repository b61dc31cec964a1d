#pragma once

#include <functional>

#include "ui/pages/pending_page.h"

namespace varnek {

// The phone-station page, titled with its menu text; its back arrow runs the back action.
class LocalStationPage : public PendingPage {
    Q_OBJECT
public:
    explicit LocalStationPage(std::function<void()> onBack, QWidget* parent = nullptr);
};

}  // namespace varnek
