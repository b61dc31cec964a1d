#include "ui/legal/terms_gate.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <utility>

#include "async/alive_guard.h"
#include "async/unawaited_task.h"
#include "clock/iso_time.h"
#include "config/data_dir.h"
#include "monitoring/monitoring.h"
#include "monitoring/monitoring_provider.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "ui/legal/terms_acceptance_view.h"
#include "ui/legal/terms_declined_view.h"
#include "ui/legal/terms_document.h"
#include "ui/settings/save_failure_notice.h"
#include "ui/widgets/progress_ring.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcTermsGate, "varnek.legal.terms")

// The interface languages; the Traditional Chinese document has none of its own.
bool isInterfaceLanguage(const QString& code) {
    return code == u"zh" || code == u"en" || code == u"ja" || code == u"ko";
}

}  // namespace

TermsGate::TermsGate(ProviderScope& scope, SettingsService settingsService, ChildFactory makeChild,
                     QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_clock(scope.read(clockProvider).get()),
      m_settingsService(std::move(settingsService)),
      m_makeChild(std::move(makeChild)),
      m_stack(new QStackedLayout(this)),
      m_loading(new QWidget(this)) {
    auto* loadingColumn = new QVBoxLayout(m_loading);
    auto* ring = new ProgressRing(m_clock, 36, 2, m_loading);
    ring->setObjectName(QStringLiteral("loading"));
    loadingColumn->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    build();
    startUnawaited(QStringLiteral("terms load"), load());
}

TermsGate::~TermsGate() = default;

// Made when first shown: with the terms accepted, as at nearly every start, never. Laid out, the
// terms' text is tens of milliseconds of the first frame.
TermsAcceptanceView& TermsGate::acceptance() {
    if (m_acceptance != nullptr) {
        return *m_acceptance;
    }
    m_acceptance = new TermsAcceptanceView(m_clock, this);
    m_stack->addWidget(m_acceptance);
    connect(m_acceptance, &TermsAcceptanceView::agreedChanged, this, [this](bool agreed) {
        m_agreed = agreed;
        build();
    });
    connect(m_acceptance, &TermsAcceptanceView::crashReportingChanged, this, [this](bool on) {
        m_crashReporting = on;
        build();
    });
    connect(m_acceptance, &TermsAcceptanceView::languageChosen, this,
            [this](const QString& language) {
                m_language = language;
                build();
            });
    connect(m_acceptance, &TermsAcceptanceView::acceptRequested, this,
            [this] { startUnawaited(QStringLiteral("terms acceptance"), accept()); });
    connect(m_acceptance, &TermsAcceptanceView::declineRequested, this, [this] { decline(); });
    return *m_acceptance;
}

TermsDeclinedView& TermsGate::declinedView() {
    if (m_declinedView != nullptr) {
        return *m_declinedView;
    }
    m_declinedView = new TermsDeclinedView(this);
    m_stack->addWidget(m_declinedView);
    connect(m_declinedView, &TermsDeclinedView::reviewRequested, this, [this] {
        m_declined = false;
        build();
    });
    connect(m_declinedView, &TermsDeclinedView::exitRequested, this,
            [] { QCoreApplication::exit(0); });
    return *m_declinedView;
}

// Nobody awaits this coroutine. Loading never fails by contract; should it throw all the same,
// the defaults stand in, which ask for the terms: nothing runs unaccepted.
QCoro::Task<void> TermsGate::load() {
    const AliveGuard alive(this);
    Settings loaded;
    try {
        loaded = co_await m_settingsService.load();
    } catch (const std::exception& error) {
        qCWarning(lcTermsGate) << "terms gate failed:" << error.what();
        loaded = Settings{};
    }
    if (!alive) {
        co_return;
    }
    m_scope.read(settingsProvider).update([&loaded](const Settings&) { return loaded; });
    const bool accepted = loaded.termsAcceptedVersion >= kCurrentTermsVersion;
    m_settings = loaded;
    m_accepted = accepted;
    m_language = TermsDocument::forLanguage(loaded.appLanguage).code;
    build();
    if (accepted) {
        startMonitoring(loaded);
    } else {
        acceptance().focusDocument();
    }
}

void TermsGate::build() {
    if (!m_settings) {
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (m_accepted) {
        if (m_child == nullptr) {
            std::unique_ptr<QWidget> child = m_makeChild();
            m_makeChild = nullptr;  // made once; what it captured goes now
            m_child = child.release();
            m_child->setParent(this);
            m_stack->addWidget(m_child);
            m_stack->setCurrentWidget(m_child);
            // The screens that asked for the terms are done for the run; later, as one of
            // them may be the sender of the click that got here.
            for (QWidget* asked : {static_cast<QWidget*>(std::exchange(m_acceptance, nullptr)),
                                   static_cast<QWidget*>(std::exchange(m_declinedView, nullptr))}) {
                if (asked != nullptr) {
                    asked->deleteLater();
                }
            }
            Q_EMIT opened();
        }
        return;
    }
    const TermsText& document = TermsDocument::forLanguage(m_language);
    if (m_declined) {
        declinedView().setDocument(document);
        m_stack->setCurrentWidget(m_declinedView);
        return;
    }
    acceptance().setState({
        .agreed = m_agreed,
        .crashReporting = m_crashReporting,
        .busy = m_saving,
        .language = m_language,
        .canAccept = m_agreed && !m_saving,
        .canDecline = !m_saving,
    });
    if (m_stack->currentWidget() != m_acceptance) {
        m_stack->setCurrentWidget(m_acceptance);
        m_acceptance->focusDocument();
    }
}

void TermsGate::decline() {
    if (m_saving) {
        return;
    }
    m_declined = true;
    build();
}

QCoro::Task<void> TermsGate::accept() {
    if (!m_agreed || m_saving || m_accepted) {
        co_return;
    }
    const AliveGuard alive(this);
    const Settings base = m_settings.value_or(Settings{});
    Settings next = base;
    next.termsAcceptedVersion = kCurrentTermsVersion;
    next.termsAcceptedAt = iso_time::format(m_clock.nowMs());
    next.crashReporting = m_crashReporting;
    next.appLanguage = isInterfaceLanguage(m_language) ? m_language : base.appLanguage;
    m_saving = true;
    build();

    // A failed save was shown to the user, who chose to go on: the acceptance holds for this
    // run and is asked for again at the next start.
    const SettingsService service = m_settingsService;
    const QString noticeLanguage = m_language;
    QCoro::Task<bool> saving = saveOrNotify(*this, service, next, noticeLanguage);
    co_await saving;
    if (!alive) {
        co_return;
    }
    m_scope.read(settingsProvider).update([&next](const Settings&) { return next; });
    m_settings = next;
    m_accepted = true;
    m_saving = false;
    build();
    startMonitoring(next);
}

void TermsGate::startMonitoring(const Settings& settings) {
    Monitoring& monitoring = m_scope.read(monitoringProvider).get();
    monitoring.setMonitoringOptIn(settings.crashReporting);
    if (!monitoring.monitoringStarted()) {
        const MonitoringFolders folders{
            .bundled = DataDir::bundled(),
            .writable = QFileInfo(m_settingsService.settingsPath()).absolutePath(),
        };
        // The application is already running: nothing to run inside the monitoring.
        monitoring.initMonitoring(folders, [] {});
    }
}

}  // namespace varnek
