#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

#include "clock/clock.h"
#include "io/enum_names.h"
#include "reactive/provider_scope.h"

namespace varnek {

enum class SourceHealth { ok, idle, error, disabled };

template <>
struct EnumNames<SourceHealth> {
    static constexpr QStringView kType = u"SourceHealth";
    static constexpr std::array<QStringView, 4> kNames{u"ok", u"idle", u"error", u"disabled"};
};

// Reports of one source within one minute.
struct SourceStatusSample {
    qint64 minute = 0;  // whole minutes since the Unix epoch
    qint64 okCount = 0;
    qint64 errorCount = 0;

    friend bool operator==(const SourceStatusSample&, const SourceStatusSample&) = default;
};

// The health of one data source as the source-status page shows it.
struct SourceStatusEntry {
    QString id{};  // stable; rows merge by it
    QString title{};
    QString group{};
    SourceHealth health = SourceHealth::idle;
    QString detail{};
    std::optional<QString> error{};
    std::optional<QDateTime> updatedAt{};  // the source's last data
    QList<SourceStatusSample> history{};   // the last 60 minutes, oldest first
};

using SourceStatusList = QList<SourceStatusEntry>;

// A row keeps the samples of this many minutes, the current one included.
inline constexpr qint64 kSourceStatusHistoryMinutes = 60;

// The minute a time falls in, as history samples count it: whole minutes since the Unix epoch,
// rounded down (also before the epoch).
qint64 sourceStatusMinute(qint64 epochMs);

// Keeps one row per source with an hour of per-minute report counts.
class SourceStatusNotifier : public Notifier<SourceStatusList> {
public:
    explicit SourceStatusNotifier(Clock& clock);

    // Merges the reported rows: known rows keep their place, new ones go to the
    // end, rows not reported stay untouched. Each report counts once in the
    // current minute; the reported rows' own history is ignored.
    void reportAll(const SourceStatusList& reported);

private:
    Clock& m_clock;
};

extern const Provider<SourceStatusNotifier> sourceStatusProvider;

}  // namespace varnek
