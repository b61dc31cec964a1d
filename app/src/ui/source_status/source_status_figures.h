#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include "state/source_status_provider.h"

// What the source-status page computes from the rows before it draws them.
namespace varnek::source_status {

// The groups of the store whose sections come first, in this order; the page translates them.
inline constexpr std::array<QStringView, 6> kFixedGroupOrder{u"服务",     u"预警", u"测站",
                                                             u"地震列表", u"海啸", u"其它"};

struct Section {
    QString group;
    SourceStatusList rows;  // in store order
};

// The rows grouped: the groups of the fixed order that are present, in that order, then every
// other group in the order of its first row.
QList<Section> sections(const SourceStatusList& rows);

enum class Summary { errors, allOk, waiting };

struct Counts {
    qsizetype total = 0;
    qsizetype ok = 0;
    qsizetype error = 0;
    bool anyIdle = false;

    // Errors win; all-ok needs one ok row and no idle one (disabled rows count for neither);
    // anything else, no rows included, is still waiting.
    Summary summary() const;
};

Counts counts(const SourceStatusList& rows);

// How a minute of the hour strip went.
enum class MinuteHealth { none, okOnly, errorOnly, mixed };

struct HourWindow {
    // Oldest first: the minute an hour ago at 0, the current minute last.
    std::array<MinuteHealth, kSourceStatusHistoryMinutes> minutes{};
    // Ok reports in percent of ok and error reports; none without either.
    std::optional<double> okPercent;
};

// The samples of the hour that ends with minute `now`; of two samples of one minute the later
// one counts.
HourWindow hourWindow(const QList<SourceStatusSample>& history, qint64 now);

// "100%", "96.7%", and "—" without a ratio.
QString percentText(std::optional<double> percent);

}  // namespace varnek::source_status
