#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// Where drills send their synthetic early-warning reports, so that they travel
// the same road as real ones. The drill notifier holds one without owning it.
class EewDrillTarget {
public:
    struct TestEewOptions {
        std::optional<QString> eventId{};
        bool isPlum = false;                    // injected as an assumed-hypocentre warning
        std::optional<QDateTime> originTime{};  // now when absent
        std::optional<QDateTime> reportTime{};  // now when absent
    };

    virtual ~EewDrillTarget() = default;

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
