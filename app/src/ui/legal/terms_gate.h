#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "config/settings.h"
#include "config/settings_service.h"

class QStackedLayout;

namespace varnek {

class Clock;
class ProviderScope;
class TermsAcceptanceView;
class TermsDeclinedView;

// The first gate of the root view: nothing behind it is built until the user has accepted the
// current terms. It loads the settings file and publishes it, then shows its child at once when
// the stored acceptance is current, else the acceptance screen (or, after "do not agree", the
// declined screen). Accepting stores the version, the instant, the diagnostics choice and the
// chosen interface language, publishes them and only then makes the child, once. Crash
// reporting starts with the stored or just given consent.
class TermsGate : public QWidget {
    Q_OBJECT
public:
    // A stored acceptance counts from this version of the terms on.
    static constexpr qint64 kCurrentTermsVersion = 5;

    using ChildFactory = std::function<std::unique_ptr<QWidget>()>;

    TermsGate(ProviderScope& scope, SettingsService settingsService, ChildFactory makeChild,
              QWidget* parent = nullptr);
    ~TermsGate() override;

    // True once the terms are accepted and the child is shown.
    bool isOpen() const { return m_child != nullptr; }
    QWidget* child() const { return m_child; }

Q_SIGNALS:
    void opened();

private:
    QCoro::Task<void> load();
    void build();
    TermsAcceptanceView& acceptance();
    TermsDeclinedView& declinedView();
    QCoro::Task<void> accept();
    void decline();
    void startMonitoring(const Settings& settings);

    ProviderScope& m_scope;
    Clock& m_clock;
    SettingsService m_settingsService;
    ChildFactory m_makeChild;

    std::optional<Settings> m_settings;  // none while loading
    bool m_accepted = false;
    bool m_declined = false;
    bool m_agreed = false;
    bool m_crashReporting = false;
    bool m_saving = false;
    QString m_language = QStringLiteral("zh");

    QStackedLayout* m_stack;
    QWidget* m_loading;
    TermsAcceptanceView* m_acceptance = nullptr;
    TermsDeclinedView* m_declinedView = nullptr;
    QWidget* m_child = nullptr;
};

}  // namespace varnek
