// The source-status page with an ok, an error, an idle and a disabled row, whose hour of
// history holds ok-only, error-only and mixed minutes, and a plugin row.

#include <QSize>

#include "clock/clock.h"
#include "gallery_registry.h"
#include "ui/source_status/source_status_page.h"

namespace varnek::gallery {
namespace {

// An hour of reports: every 2 s, ok minutes first, then errors, then a mixed stretch.
QList<SourceStatusSample> history(qint64 now, int okMinutes, int errorMinutes, int mixedMinutes) {
    QList<SourceStatusSample> samples;
    // now counts minutes, not milliseconds. The start is set so that the last sample falls on now
    // itself: with now = 1000 and 35, 15 and 10 minutes, ok runs from 941 to 975, errors from 976
    // to 990 and mixed from 991 to 1000. If all three counts are 0, the list stays empty.
    qint64 minute = now - (okMinutes + errorMinutes + mixedMinutes) + 1;
    for (int i = 0; i < okMinutes; ++i) {
        // Thirty reports a minute make one every 2 s; the second number counts the ok ones and the
        // third the errors.
        samples.append({minute++, 30, 0});
    }
    for (int i = 0; i < errorMinutes; ++i) {
        samples.append({minute++, 0, 30});
    }
    for (int i = 0; i < mixedMinutes; ++i) {
        // 18 and 12 still add up to 30 reports, so these minutes differ from the others in
        // outcome, not in rate.
        samples.append({minute++, 18, 12});
    }
    return samples;
}

SourceStatusList sampleRows(qint64 now) {
    SourceStatusList rows;
    // Only 20 minutes are given, from now - 19 to now, so the earlier part of the hour has no
    // samples.
    rows.append({.id = QStringLiteral("plugin:quakewatch"),
                 .title = QStringLiteral("插件 · QuakeWatch"),
                 .group = QStringLiteral("插件"),
                 .health = SourceHealth::ok,
                 .detail = QStringLiteral("running"),
                 .history = history(now, 20, 0, 0)});
    rows.append({.id = QStringLiteral("cloud-api"),
                 .title = QStringLiteral("api.dovran.example"),
                 .group = QStringLiteral("服务"),
                 .health = SourceHealth::ok,
                 .history = history(now, 60, 0, 0)});
    rows.append({.id = QStringLiteral("knet"),
                 .title = QStringLiteral("K-NET（NIED 实时震度）"),
                 .group = QStringLiteral("测站"),
                 .health = SourceHealth::error,
                 .detail = QStringLiteral("1062 站 · 图 16:09:58 · 帧龄 3s"),
                 .error = QStringLiteral("feed_denied: the station scope is switched off for this "
                                         "account; the stream will be retried in 30 s"),
                 .history = history(now, 35, 15, 10)});
    rows.append({.id = QStringLiteral("snet"),
                 .title = QStringLiteral("S-net（海底测站）"),
                 .group = QStringLiteral("测站"),
                 .health = SourceHealth::disabled,
                 .detail = QStringLiteral("已关闭"),
                 .history = history(now, 10, 0, 0)});
    // No minute here is free of errors: 25 have errors only, and the last five are mixed.
    rows.append({.id = QStringLiteral("jma_xml_eqvol"),
                 .title = QStringLiteral("JMA XML（地震・火山情报）"),
                 .group = QStringLiteral("预警"),
                 .health = SourceHealth::idle,
                 .detail = QStringLiteral("0 条"),
                 .history = history(now, 0, 25, 5)});
    return rows;
}

const GalleryRegistration kSourceStatus{
    QStringLiteral("source_status"), QSize(720, 1040), [](const GalleryContext& context) {
        // The clock's milliseconds are turned into a minute number before the rows are built, and
        // the page gets the same clock, so both go by the same time.
        return std::make_unique<SourceStatusPage>(
            sampleRows(sourceStatusMinute(context.clock.nowMs())), [] {}, context.clock);
    }};

}  // namespace
}  // namespace varnek::gallery
