#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

#include "state/sources/cloud_providers.h"
#include "support/fakes/fake_cloud_account.h"
#include "support/scope_clock.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// The scope's clock is the virtual one, and every catalog feed the page makes answers the
// scopes of scripts as they stand when the feed is made; feeds lists the feeds made.
struct ScriptedTyphoonFeeds {
    ScriptedTyphoonFeeds(ProviderScope& scope, VirtualClock& clock) {
        useClock(scope, clock);
        scope.overrideWith(cloudAccountProvider, [this, &clock](ProviderScope&) {
            auto made = std::make_unique<FakeAccount>();
            made->feedClock = &clock;
            made->scriptFeed = [this](FakeCatalogFeed& feed) {
                feeds.append(&feed);
                for (auto script = scripts.cbegin(); script != scripts.cend(); ++script) {
                    feed.script(script.key(), script.value());
                }
            };
            return made;
        });
    }

    QStringList scopesAsked() const {
        QStringList asked;
        for (const FakeCatalogFeed* feed : feeds) {
            asked += feed->scopes();
        }
        return asked;
    }

    QHash<QString, std::vector<FakeCatalogFeed::Step>> scripts;
    QList<FakeCatalogFeed*> feeds;
};

}  // namespace varnek::testing
