/*
 * Stands in for an EewDrillTarget and keeps what it is asked: each inject, cancel and clear adds a
 * word to one call log, and an inject also stores its arguments. The id an inject returns carries
 * over to the next one, through a cancel too, until a clear.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "services/aggregation/eew_drill_target.h"

namespace varnek::testing {

// Records the drill calls it receives and answers like the aggregation does:
// the given event id, else the current drill's, else kNewDrillId.
class RecordingAggregationService final : public EewDrillTarget {
public:
    struct Injection {
        QString place;
        qint64 reportNum = 0;
        double depthKm = 0.0;
        double latitude = 0.0;
        double longitude = 0.0;
        double magnitude = 0.0;
        TestEewOptions options;
    };

    static constexpr QStringView kNewDrillId = u"TEST_1700000000000";

    QString injectTestEew(const QString& place, qint64 reportNum, double depthKm, double latitude,
                          double longitude, double magnitude,
                          const TestEewOptions& options) override {
        injections.push_back({place, reportNum, depthKm, latitude, longitude, magnitude, options});
        calls.append(QStringLiteral("inject"));
        // Only the presence of an id counts, so an empty one that is given is used as it is. After
        // a clear, an inject without an id returns TEST_1700000000000 again.
        currentId =
            options.eventId.value_or(currentId.isEmpty() ? kNewDrillId.toString() : currentId);
        return currentId;
    }
    void cancelTestEew() override { calls.append(QStringLiteral("cancel")); }
    void clearTestEew() override {
        calls.append(QStringLiteral("clear"));
        currentId.clear();
    }

    std::vector<Injection> injections;
    QStringList calls;
    QString currentId;
};

}  // namespace varnek::testing
