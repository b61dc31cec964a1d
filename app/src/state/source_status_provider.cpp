/*
 * Merges a batch of source reports into a copy of the current rows and publishes the result once.
 * The clock is read once per batch, so its reports land in the same minute. Samples that have
 * grown too old leave a row when its source reports again.
 */
#include "state/source_status_provider.h"

#include <algorithm>
#include <vector>

#include "state/clock_provider.h"

namespace varnek {

namespace {

constexpr qint64 kMsPerMinute = 60'000;

QList<SourceStatusSample> historyWithReport(const QList<SourceStatusSample>& previous,
                                            qint64 minute, SourceHealth health) {
    QList<SourceStatusSample> history;
    history.reserve(kSourceStatusHistoryMinutes);
    for (const SourceStatusSample& sample : previous) {
        // At minute 100 the samples of minutes 41 to 100 stay. Later ones, left by a clock set
        // back, go too, so the last sample kept is the only one that can be the current minute's.
        if (sample.minute > minute - kSourceStatusHistoryMinutes && sample.minute <= minute) {
            history.append(sample);
        }
    }
    SourceStatusSample current{.minute = minute};
    if (!history.isEmpty() && history.last().minute == minute) {
        current = history.takeLast();
    }
    // An idle or disabled report still leaves a sample, with neither count raised.
    current.okCount += health == SourceHealth::ok ? 1 : 0;
    current.errorCount += health == SourceHealth::error ? 1 : 0;
    history.append(current);
    return history;
}

}  // namespace

qint64 sourceStatusMinute(qint64 epochMs) {
    // Plain division would round -1 ms up to minute 0; this gives -(60'000 / 60'000) = -1.
    return epochMs >= 0 ? epochMs / kMsPerMinute : -((-epochMs + kMsPerMinute - 1) / kMsPerMinute);
}

SourceStatusNotifier::SourceStatusNotifier(Clock& clock)
    : Notifier<SourceStatusList>(std::make_shared<const SourceStatusList>()), m_clock(clock) {}

void SourceStatusNotifier::reportAll(const SourceStatusList& reported) {
    SourceStatusList rows = *state();
    const qint64 minute = sourceStatusMinute(m_clock.nowMs());
    for (const SourceStatusEntry& report : reported) {
        const auto known =
            std::find_if(rows.begin(), rows.end(),
                         [&](const SourceStatusEntry& row) { return row.id == report.id; });
        // The search above sees rows already merged, so a source given twice counts twice and
        // shows its later report.
        SourceStatusEntry row = report;
        row.history =
            historyWithReport(known == rows.end() ? QList<SourceStatusSample>{} : known->history,
                              minute, report.health);
        if (known == rows.end()) {
            rows.append(std::move(row));
        } else {
            *known = std::move(row);
        }
    }
    setState(std::move(rows));
}

const Provider<SourceStatusNotifier> sourceStatusProvider{[](ProviderScope& scope) {
    return std::make_unique<SourceStatusNotifier>(scope.read(clockProvider).get());
}};

}  // namespace varnek
