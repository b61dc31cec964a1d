#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <variant>
#include <vector>

#include "io/format_error.h"
#include "services/cloud/cloud_error.h"
#include "services/feed/catalog_feed.h"

namespace varnek {
class Clock;
}

namespace varnek::testing {

// A product feed that plays a script per scope, for the services that read single resources.
// Every stream of a scope plays its script from the start; a scope without a script ends
// without a resource, and a stream started after dispose() fails with "session_expired" as
// the real feed's does. It records what was asked and what was dropped.
class FakeCatalogFeed final : public CatalogFeed {
public:
    // Waits this long on the clock before the next step.
    struct Pause {
        qint64 ms = 0;
    };
    // Ends the stream, whatever steps follow.
    struct End {};
    using Step = std::variant<FeedResource, CloudError, FormatError, Pause, End>;

    // clock: what pauses wait on; needed only by scripts with pauses.
    explicit FakeCatalogFeed(Clock* clock = nullptr);
    ~FakeCatalogFeed() override;

    // A resource that is still valid an hour after the virtual clocks' default start.
    static FeedResource resource(nlohmann::json data);
    // What the service sends for a scope it switched off.
    static FeedResource switchedOff() { return FeedResource{}; }

    void script(const QString& scope, std::vector<Step> steps);
    // Counts the disposals in an outside counter as well (an account's feeds).
    void countDisposalsIn(int& counter) { m_outsideDisposals = &counter; }

    QCoro::AsyncGenerator<CatalogUpdate> updates() override { co_return; }
    QCoro::AsyncGenerator<FeedResource> resources(QString scope) override;
    // Scripted and recorded under the prefix, with ".refresh" when asked; the input's compact
    // JSON is recorded in inputs().
    QCoro::AsyncGenerator<FeedResource> resourcesWithInput(QString scope,
                                                           nlohmann::ordered_json input,
                                                           bool refresh) override;
    QCoro::AsyncGenerator<QByteArray> liveMedia() override { co_return; }
    void dispose() override;

    // Every stream listened to, in order: its scope and its input ("" for none).
    const QStringList& scopes() const { return m_scopes; }
    const QStringList& inputs() const { return m_inputs; }
    // Streams dropped by their listener before they ended or failed.
    int cancellations() const { return m_cancellations; }
    int disposals() const { return m_disposals; }

private:
    QCoro::AsyncGenerator<FeedResource> play(QString scope, QString input);

    Clock* m_clock;
    QHash<QString, std::vector<Step>> m_scripts;
    QStringList m_scopes;
    QStringList m_inputs;
    int m_cancellations = 0;
    int m_disposals = 0;
    int* m_outsideDisposals = nullptr;
    bool m_disposed = false;
};

}  // namespace varnek::testing
