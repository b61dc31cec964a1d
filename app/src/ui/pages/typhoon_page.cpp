/*
 * Fills in the pending page's object name and its title, from TyStr.
 */
#include "ui/pages/typhoon_page.h"

#include "products/ty_str.h"

namespace varnek {

TyphoonPage::TyphoonPage(QWidget* parent) : PendingPage({}, parent) {
    setTitle(TyStr::of(this).menu());
    setObjectName(QStringLiteral("typhoonPage"));
}

}  // namespace varnek
