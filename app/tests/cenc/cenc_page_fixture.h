/*
 * Gives the CENC page tests a provider scope, a virtual clock and a service they settle by hand.
 * When a page first needs the service, the overridden provider calls the test's factory or,
 * without one, makes a ScriptedCencService and stores its address in scripted, which is null until
 * then. Each fetch records its arguments and suspends; the test settles the recorded reply and
 * calls settle() to run the waiting code.
 */
#pragma once

#include <QAbstractButton>
#include <QLabel>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "async/deferred.h"
#include "reactive/provider_scope.h"
#include "services/products/cenc/cenc_service.h"
#include "state/sources/cenc_providers.h"
#include "state/sources/cloud_providers.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/interface_language.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// A CENC service whose every read waits until the test settles it.
class ScriptedCencService final : public CencService {
public:
    struct CatalogRead {
        bool force;
        bool world;
        // Shared by this record and the suspended coroutine, so the reply lives as long as either
        // needs it.
        std::shared_ptr<Deferred<QList<CencEvent>>> reply;
    };
    struct ReportRead {
        qint64 eventId;
        bool force;
        std::shared_ptr<Deferred<CencIntensityReport>> reply;
    };

    // Ends the reads still waiting, so no coroutine is left suspended on them.
    ~ScriptedCencService() override {
        for (const CatalogRead& read : catalogs) {
            read.reply->fail(std::make_exception_ptr(std::runtime_error("test over")));
        }
        for (const ReportRead& read : reports) {
            read.reply->fail(std::make_exception_ptr(std::runtime_error("test over")));
        }
        // Must run here, while the vectors and their replies still exist; the members are
        // destroyed right after this body.
        runPostedResumes();
    }

    QCoro::Task<QList<CencEvent>> fetchCatalog(bool force, bool world) override {
        auto reply = Deferred<QList<CencEvent>>::create();
        // Recorded before suspending, so a test can find the read as soon as it has started.
        catalogs.push_back({force, world, reply});
        co_return co_await reply->wait();
    }
    QCoro::Task<CencIntensityReport> fetchReport(qint64 eventId, bool force) override {
        auto reply = Deferred<CencIntensityReport>::create();
        reports.push_back({eventId, force, reply});
        co_return co_await reply->wait();
    }
    std::unique_ptr<CencLatestStream> watchLatest() override {
        return std::make_unique<CencLatestStream>();
    }
    void dispose() override {}

    std::vector<CatalogRead> catalogs;
    std::vector<ReportRead> reports;
};

// A scope with a signed-in fake account whose CENC service the test makes.
class CencPageFixture : public ::testing::Test {
protected:
    using Factory = std::function<std::unique_ptr<CencService>(std::unique_ptr<CatalogFeed>)>;

    // The factory is captured by value because the lambdas run long after this constructor has
    // returned.
    explicit CencPageFixture(Factory factory = {}) {
        useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider,
                           [](ProviderScope&) { return std::make_unique<FakeAccount>(); });
        scope.overrideWith(cencServiceProvider, [this, factory](ProviderScope& s) {
            return std::make_unique<CencServiceNotifier>(
                s,
                [this, factory](std::unique_ptr<CatalogFeed> feed) -> std::unique_ptr<CencService> {
                    if (factory) {
                        return factory(std::move(feed));
                    }
                    auto made = std::make_unique<ScriptedCencService>();
                    scripted = made.get();
                    return made;
                });
        });
    }

    static void settle() { runPostedResumes(); }
    static void press(const QWidget& view, const QString& name) {
        auto* button = view.findChild<QAbstractButton*>(name);
        // The assertion leaves only press(), so the caller goes on after a missing button.
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    InterfaceLanguage english{QStringLiteral("en")};
    VirtualClock clock;
    // Declared after the clock so that it is destroyed first, while the clock its contents use
    // still exists.
    ProviderScope scope;
    ScriptedCencService* scripted = nullptr;
};

// The position is the centre of the map tests' polygons. Passing nullopt makes an event of unknown
// magnitude.
inline CencEvent cencEvent(qint64 id, std::optional<double> magnitude = 6.1) {
    CencEvent event;
    event.id = id;
    event.location = QStringLiteral("四川芦山县");
    event.latitude = 30.0;
    event.longitude = 103.0;
    event.magnitude = magnitude;
    event.depthKm = 12;
    event.originAt = QDateTime::fromMSecsSinceEpoch(1'704'067'200'000, Qt::UTC);
    return event;
}

}  // namespace varnek::testing
