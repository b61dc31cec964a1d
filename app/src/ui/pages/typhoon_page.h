#pragma once

#include "ui/pages/pending_page.h"

namespace varnek {

// The typhoon tracks page, titled with its menu text; its back arrow closes it.
class TyphoonPage : public PendingPage {
    Q_OBJECT
public:
    explicit TyphoonPage(QWidget* parent = nullptr);
};

}  // namespace varnek
