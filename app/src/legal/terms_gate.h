#pragma once

#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

#include "config/settings_service.h"

class QStackedLayout;

namespace varnek {

class ProviderScope;

// The terms-of-use gate. It loads the settings file, publishes the record through the
// settings provider and only then shows its child, so that nothing behind it runs on the
// built-in defaults. A stored acceptance of the current terms starts crash reporting with the
// stored consent. The terms document and its acceptance screen are not here yet.
class TermsGate : public QWidget {
    Q_OBJECT
public:
    // A stored acceptance counts from this version of the terms on.
    static constexpr qint64 kCurrentTermsVersion = 5;

    TermsGate(ProviderScope& scope, SettingsService settingsService, std::unique_ptr<QWidget> child,
              QWidget* parent = nullptr);
    ~TermsGate() override;

    // True once the settings file has been published and the child is shown.
    bool isOpen() const;

Q_SIGNALS:
    void opened();

private:
    QCoro::Task<void> loadAndPublish();
    void startMonitoring(const Settings& settings);

    ProviderScope& m_scope;
    SettingsService m_settingsService;
    QStackedLayout* m_stack;
    QWidget* m_child;
};

}  // namespace varnek
