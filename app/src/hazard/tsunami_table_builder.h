#pragma once

#include <QString>

#include "hazard/tsunami_table.h"
#include "models/tsunami_alert.h"

// Tsunami bulletins of every agency as one table of level groups.
namespace varnek {

// The level of a group while a table is built.
struct TsunamiLevelStyle {
    int rank = 0;  // 0 none, 1 forecast, 2 advisory, 3 warning, 4 major
    QString fillHex{};
    QString accentHex{};
    QString label{};

    // The tsunami tone colours of the rank.
    static TsunamiLevelStyle forRank(int rank, const QString& label);
};

namespace tsunami_table_builder {

inline const TsunamiLevelStyle kTsunamiNone = TsunamiLevelStyle::forRank(0, QString());
inline const TsunamiLevelStyle kTsunamiForecast =
    TsunamiLevelStyle::forRank(1, QStringLiteral("津波予報"));
inline const TsunamiLevelStyle kTsunamiAdvisory =
    TsunamiLevelStyle::forRank(2, QStringLiteral("津波注意報"));
inline const TsunamiLevelStyle kTsunamiWarning =
    TsunamiLevelStyle::forRank(3, QStringLiteral("津波警報"));
inline const TsunamiLevelStyle kTsunamiMajor =
    TsunamiLevelStyle::forRank(4, QStringLiteral("大津波警報"));
inline const TsunamiLevelStyle kNmefcYellow =
    TsunamiLevelStyle::forRank(2, QStringLiteral("海啸黄色警报"));
inline const TsunamiLevelStyle kNmefcOrange =
    TsunamiLevelStyle::forRank(3, QStringLiteral("海啸橙色警报"));
inline const TsunamiLevelStyle kNmefcRed =
    TsunamiLevelStyle::forRank(4, QStringLiteral("海啸红色警报"));

// The style of a JMA level or grade text ("津波注意報").
TsunamiLevelStyle tsunamiLevelOf(const QString& level);
// The style of an NMEFC colour level ("黄色"); rank 0 without a colour.
TsunamiLevelStyle nmefcLevelOf(const QString& level);

// JMA bulletins with forecast areas, NMEFC and NOAA bulletins get their own
// layouts; any other bulletin becomes one group of its regions.
TsunamiTable buildTsunamiTable(const TsunamiAlert& alert);

}  // namespace tsunami_table_builder
}  // namespace varnek
