/*
 * Finds the page stack around a widget, wraps the page factory in a feature gate and pushes that
 * gate.
 */
#include "ui/pages/gated_page.h"

#include "ui/gate/cloud_feature_gate.h"
#include "ui/layout/page_stack.h"
#include "ui/pages/pushed_page.h"

namespace varnek {

QWidget* pushGatedPage(const QWidget& from, ProviderScope& scope, const QString& feature,
                       const std::optional<QString>& source,
                       std::function<std::unique_ptr<QWidget>()> page) {
    PageStack* stack = PageStack::of(&from);
    if (stack == nullptr) {
        return nullptr;
    }
    auto gate = std::make_unique<CloudFeatureGate>(scope, feature, source, std::move(page));
    gate->setObjectName(QStringLiteral("gate:") + feature);
    // The raw pointer is taken before ownership moves to the push call, since gate is empty
    // afterwards.
    QWidget* shown = gate.get();
    pushClosableOnEscape(*stack, std::move(gate));
    return shown;
}

}  // namespace varnek
