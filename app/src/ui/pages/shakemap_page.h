#pragma once

#include "ui/pages/pending_page.h"

namespace varnek {

// The USGS ShakeMap page, titled with its menu text; its back arrow closes it.
class ShakemapPage : public PendingPage {
    Q_OBJECT
public:
    explicit ShakemapPage(QWidget* parent = nullptr);
};

}  // namespace varnek
