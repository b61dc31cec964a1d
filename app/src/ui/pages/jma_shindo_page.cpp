/*
 * Passes an empty back action to PendingPage and takes its title from JsStr.
 */
#include "ui/pages/jma_shindo_page.h"

#include "texts/js_str.h"

namespace varnek {

JmaShindoPage::JmaShindoPage(QWidget* parent) : PendingPage({}, parent) {
    setTitle(JsStr::of(this).menu());
    setObjectName(QStringLiteral("jmaShindoPage"));
}

}  // namespace varnek
