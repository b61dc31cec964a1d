#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace varnek {

class ProviderScope;

// Shows its child while the client policy allows the feature (and the source,
// when one is given); otherwise a page that says the feature is paused. It
// switches only when that answer changes, so the child keeps its state.
class CloudFeatureGate : public QWidget {
    Q_OBJECT
public:
    CloudFeatureGate(ProviderScope& scope, QString feature, std::optional<QString> source,
                     std::unique_ptr<QWidget> child, QWidget* parent = nullptr);

    bool allowed() const { return m_allowed; }

Q_SIGNALS:
    // The paused page's back button.
    void backRequested();

private:
    void show(bool allowed);

    QWidget* m_child;
    QWidget* m_paused;
    bool m_allowed = false;
};

}  // namespace varnek
