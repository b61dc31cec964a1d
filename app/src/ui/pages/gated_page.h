#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace varnek {

class ProviderScope;

// Opens the page over the page stack `from` is shown in, inside the feature gate of its feature
// (and source), closable with Esc. The gate makes the page (again) whenever the policy allows
// it. Returns the gate; null when `from` is in no page stack.
QWidget* pushGatedPage(const QWidget& from, ProviderScope& scope, const QString& feature,
                       const std::optional<QString>& source,
                       std::function<std::unique_ptr<QWidget>()> page);

}  // namespace varnek
