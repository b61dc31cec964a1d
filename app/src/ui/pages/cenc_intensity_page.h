#pragma once

#include "ui/pages/pending_page.h"

namespace varnek {

// The CENC intensity report page, titled with its menu text; its back arrow closes it.
class CencIntensityPage : public PendingPage {
    Q_OBJECT
public:
    explicit CencIntensityPage(QWidget* parent = nullptr);
};

}  // namespace varnek
