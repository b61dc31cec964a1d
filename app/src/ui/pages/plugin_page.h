#pragma once

#include "ui/pages/pending_page.h"

namespace varnek {

// The plugin manager page. Its back arrow runs onBack; with onSaveAndClose it also offers a
// save-and-close bar, without it none.
class PluginPage : public PendingPage {
    Q_OBJECT
public:
    explicit PluginPage(std::function<void()> onBack, std::function<void()> onSaveAndClose = {},
                        QWidget* parent = nullptr);
};

}  // namespace varnek
