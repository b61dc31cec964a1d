#pragma once

#include <QMetaObject>

#include <memory>
#include <optional>
#include <vector>

#include "clock/clock.h"
#include "reactive/listened_notifier.h"
#include "reactive/provider_scope.h"
#include "services/products/cenc/cenc_service.h"
#include "state/catalog_service_notifier.h"

namespace varnek {

using CencServiceNotifier = CatalogServiceNotifier<CencService>;

// The CENC service of the signed-in account; a quiet one until the feed's
// CENC client exists. Tests put in their own.
extern const Provider<CencServiceNotifier> cencServiceProvider;

// The latest CENC intensity product until it expires. Works only while
// someone listens, and only while the policy allows the CENC products.
class LatestCencReport : public ListenedNotifier<std::optional<CencProduct>> {
public:
    LatestCencReport(ProviderScope& scope, Clock& clock);
    ~LatestCencReport() override;

protected:
    void startListening() override;
    void stopListening() override;

private:
    void subscribe();
    void receive(const CencLatest& latest);
    void armExpiry();
    void clearValue();

    ProviderScope& m_scope;
    Clock& m_clock;
    std::unique_ptr<ClockTimer> m_expiryTimer;
    qint64 m_expiresAt = 0;
    std::unique_ptr<CencLatestStream> m_stream;
    QMetaObject::Connection m_policyWatch;
    QMetaObject::Connection m_serviceWatch;
};

// The latest product, hidden while an early warning is active.
class VisibleCencReport : public ListenedNotifier<std::optional<CencProduct>> {
public:
    explicit VisibleCencReport(ProviderScope& scope);
    ~VisibleCencReport() override;

protected:
    void startListening() override;
    void stopListening() override;

private:
    std::shared_ptr<const std::optional<CencProduct>> visible() const;

    ProviderScope& m_scope;
    bool m_warningActive = false;
    std::vector<QMetaObject::Connection> m_watches;
};

extern const Provider<LatestCencReport> latestCencReportProvider;
extern const Provider<VisibleCencReport> visibleCencReportProvider;

}  // namespace varnek
