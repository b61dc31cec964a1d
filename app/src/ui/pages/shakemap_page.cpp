/*
 * Sets the pending page's title once, at construction, from the SmStr menu text.
 */
#include "ui/pages/shakemap_page.h"

#include "texts/sm_str.h"

namespace varnek {

ShakemapPage::ShakemapPage(QWidget* parent) : PendingPage({}, parent) {
    setTitle(SmStr::of(this).menu());
    setObjectName(QStringLiteral("shakemapPage"));
}

}  // namespace varnek
