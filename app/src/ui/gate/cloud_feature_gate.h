#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace varnek {

class ProviderScope;

// Wraps a pushed page: while the client policy pauses its feature (or its source, when it
// has one) the page is closed and a "paused" page with a way back stands in its place. The
// page is made anew when the policy allows it again; nothing is rebuilt while the answer
// stays the same. The paused page's back button leaves through whoever listens to
// backRequested (a dialog closes itself), else it pops the page stack.
class CloudFeatureGate : public QWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<std::unique_ptr<QWidget>()>;

    CloudFeatureGate(ProviderScope& scope, QString feature, std::optional<QString> source,
                     PageFactory child, QWidget* parent = nullptr);

    // The page while it is allowed, else null.
    QWidget* page() const { return m_allowed ? m_shown : nullptr; }
    bool allowed() const { return m_allowed; }

Q_SIGNALS:
    void backRequested();

private:
    void showAllowed(bool allowed);
    std::unique_ptr<QWidget> pausedPage();

    QString m_feature;
    std::optional<QString> m_source;
    PageFactory m_child;
    QVBoxLayout* m_layout;
    QWidget* m_shown = nullptr;
    bool m_allowed = false;
};

}  // namespace varnek
