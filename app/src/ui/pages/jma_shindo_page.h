#pragma once

#include "ui/pages/pending_page.h"

namespace varnek {

// The JMA intensity database page, titled with its menu text; its back arrow closes it.
class JmaShindoPage : public PendingPage {
    Q_OBJECT
public:
    explicit JmaShindoPage(QWidget* parent = nullptr);
};

}  // namespace varnek
