/*
 * Does the arithmetic of the source-status page on plain values, apart from any drawing. Rows are
 * grouped into ordered sections and tallied into a summary, while the minute samples become a
 * strip of states and an ok percentage, which percentText() formats.
 */
#include "ui/source_status/source_status_figures.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace varnek::source_status {

namespace {

MinuteHealth minuteHealth(const SourceStatusSample& sample) {
    const bool ok = sample.okCount > 0;
    const bool error = sample.errorCount > 0;
    if (ok && error) {
        return MinuteHealth::mixed;
    }
    if (ok) {
        return MinuteHealth::okOnly;
    }
    return error ? MinuteHealth::errorOnly : MinuteHealth::none;
}

}  // namespace

// Collects the groups by first appearance and then sorts them by rank. The hash stores indexes
// instead of pointers, because appending may move the sections; the indexes hold only until the
// sort.
QList<Section> sections(const SourceStatusList& rows) {
    QList<Section> byAppearance;
    QHash<QString, qsizetype> indexOfGroup;
    for (const SourceStatusEntry& row : rows) {
        auto found = indexOfGroup.constFind(row.group);
        if (found == indexOfGroup.cend()) {
            found = indexOfGroup.insert(row.group, byAppearance.size());
            byAppearance.append(Section{row.group, {}});
        }
        byAppearance[*found].rows.append(row);
    }
    auto rank = [](const Section& section) {
        const auto fixed =
            std::find(kFixedGroupOrder.begin(), kFixedGroupOrder.end(), section.group);
        return fixed - kFixedGroupOrder.begin();  // groups outside the order share the last rank
    };
    // Has to be stable: groups outside the fixed order compare equal and must keep their order of
    // appearance.
    std::stable_sort(byAppearance.begin(), byAppearance.end(),
                     [&](const Section& a, const Section& b) { return rank(a) < rank(b); });
    return byAppearance;
}

Summary Counts::summary() const {
    if (error >= 1) {
        return Summary::errors;
    }
    // One ok row beside a disabled one gives allOk, but an idle row in place of the disabled one
    // gives waiting.
    return ok >= 1 && !anyIdle ? Summary::allOk : Summary::waiting;
}

Counts counts(const SourceStatusList& rows) {
    Counts counted;
    counted.total = rows.size();
    for (const SourceStatusEntry& row : rows) {
        counted.ok += row.health == SourceHealth::ok ? 1 : 0;
        counted.error += row.health == SourceHealth::error ? 1 : 0;
        counted.anyIdle = counted.anyIdle || row.health == SourceHealth::idle;
    }
    return counted;
}

HourWindow hourWindow(const QList<SourceStatusSample>& history, qint64 now) {
    // Both ends are included, so minute `first` lands in slot 0 and `now` in the last slot.
    // Samples outside are dropped, which also keeps the index in range.
    const qint64 first = now - (kSourceStatusHistoryMinutes - 1);
    std::array<std::optional<SourceStatusSample>, kSourceStatusHistoryMinutes> byMinute{};
    for (const SourceStatusSample& sample : history) {
        if (sample.minute >= first && sample.minute <= now) {
            // A later sample replaces an earlier one for the same minute. Totals are therefore
            // summed afterwards, or the replaced one would count too.
            byMinute[std::size_t(sample.minute - first)] = sample;
        }
    }
    HourWindow window;
    qint64 ok = 0;
    qint64 error = 0;
    for (std::size_t i = 0; i < byMinute.size(); ++i) {
        if (byMinute[i]) {
            window.minutes[i] = minuteHealth(*byMinute[i]);
            ok += byMinute[i]->okCount;
            error += byMinute[i]->errorCount;
        }
    }
    // Avoids dividing by zero. 29 ok and 1 error reports give 96.66…, shown as "96.7%".
    if (ok + error > 0) {
        window.okPercent = double(ok) * 100.0 / double(ok + error);
    }
    return window;
}

QString percentText(std::optional<double> percent) {
    if (!percent) {
        return QStringLiteral("—");
    }
    // The test is on the unrounded value, so 99.96 is shown as "100.0%" and only an exact 100 as
    // "100%".
    const bool whole = std::floor(*percent) == *percent;
    return QString::number(*percent, 'f', whole ? 0 : 1) + QLatin1Char('%');
}

}  // namespace varnek::source_status
