#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>

// The intensity codes of the JMA seismic-intensity database. "A" is 5弱, "B"
// 5強, "C" 6弱, "D" 6強; "5" and "6" are the undivided classes of the old scale.
namespace varnek {

struct JmaColorTone;

// Weakest first; every ordering of database codes follows this list.
inline constexpr std::array<QStringView, 11> kJmaShindoCodes{u"1", u"2", u"3", u"4", u"5", u"A",
                                                             u"B", u"6", u"C", u"D", u"7"};

// Start of the divided scale, in JST (local time of the database).
inline const QDateTime kJmaShindoNewScaleSince{QDate(1996, 10, 1), QTime(0, 0)};

// The code's place in kJmaShindoCodes; nothing for any other text.
std::optional<qsizetype> jmaShindoRank(QStringView code);

// "5弱" for "A" and so on; the listed undivided codes as they are; any other
// text unchanged.
QString jmaShindoCodeText(QStringView code);

// The palette tone of a code: "5" and "A" share "5-", "6" and "C" share
// "6-"; null for any other text or for no code.
const JmaColorTone* jmaShindoTone(std::optional<QStringView> code);

// The code is one of the old scale's undivided classes "5" and "6".
bool jmaShindoIsOldScale(QStringView code);

// A database time (JST wall-clock fields) before the divided scale. The
// calendar fields are compared, whatever zone the time is marked with.
bool isBeforeJmaShindoNewScale(const QDateTime& timeJst);

}  // namespace varnek
