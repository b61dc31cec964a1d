#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

struct EarthquakeEvent;

// The warning aggregation as drills reach it: synthetic early-warning reports
// that travel the same road as real ones. Its early-warning reports live in
// an EewReportStore.
class AggregationService {
public:
    struct TestEewOptions {
        std::optional<QString> eventId{};
        bool isPlum = false;                    // injected as an assumed-hypocentre warning
        std::optional<QDateTime> originTime{};  // now when absent
        std::optional<QDateTime> reportTime{};  // now when absent
    };

    virtual ~AggregationService() = default;

    // Whether report a replaces report b of the same event: a cancellation
    // beats any other report, then the higher report number, then the later
    // (or the only parsable) report time; on a tie a wins.
    static bool preferReport(const EarthquakeEvent& a, const EarthquakeEvent& b);

    // Ingests one drill report as an active warning and answers the drill's
    // event id (the given one, else the current drill's, else a new one).
    virtual QString injectTestEew(const QString& place, qint64 reportNum, double depthKm,
                                  double latitude, double longitude, double magnitude,
                                  const TestEewOptions& options) = 0;
    // Replaces the current drill's reports by a cancellation; nothing without a drill.
    virtual void cancelTestEew() = 0;
    // Removes the current drill's reports and forgets the drill.
    virtual void clearTestEew() = 0;
};

}  // namespace varnek
