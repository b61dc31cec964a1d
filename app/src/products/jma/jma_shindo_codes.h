#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>
#include <optional>
#include <utility>

// The intensity codes of the JMA seismic-intensity database. "A" is 5弱, "B"
// 5強, "C" 6弱, "D" 6強; "5" and "6" are the undivided classes of the old scale.
namespace varnek {

struct JmaColorTone;

// Weakest first; every ordering of database codes follows this list.
inline constexpr std::array<QStringView, 11> kJmaShindoCodes{u"1", u"2", u"3", u"4", u"5", u"A",
                                                             u"B", u"6", u"C", u"D", u"7"};

// The intensity classes a search and its counts offer, weakest first. The old scale's undivided
// "5" and "6" are not offered: the database counts them under 5弱 and 6弱.
inline constexpr std::array<QStringView, 9> kJmaShindoCountCodes{u"1", u"2", u"3", u"4", u"A",
                                                                 u"B", u"C", u"D", u"7"};

// Database code and its display label: the divided classes read "5弱" and so on, the others as
// they are written.
inline constexpr std::array<std::pair<QStringView, QStringView>, 11> kJmaShindoCharLabels{{
    {u"1", u"1"},
    {u"2", u"2"},
    {u"3", u"3"},
    {u"4", u"4"},
    {u"5", u"5"},
    {u"6", u"6"},
    {u"A", u"5弱"},
    {u"B", u"5強"},
    {u"C", u"6弱"},
    {u"D", u"6強"},
    {u"7", u"7"},
}};

// The 47 prefectures in JMA code order: two-digit code and Japanese name. A station code starts
// with its prefecture's code.
inline constexpr std::array<std::pair<QStringView, QStringView>, 47> kJmaPrefNames{{
    {u"10", u"北海道"}, {u"20", u"青森県"},   {u"21", u"岩手県"}, {u"22", u"宮城県"},
    {u"23", u"秋田県"}, {u"24", u"山形県"},   {u"25", u"福島県"}, {u"30", u"茨城県"},
    {u"31", u"栃木県"}, {u"32", u"群馬県"},   {u"33", u"埼玉県"}, {u"34", u"千葉県"},
    {u"35", u"東京都"}, {u"36", u"神奈川県"}, {u"37", u"新潟県"}, {u"38", u"富山県"},
    {u"39", u"石川県"}, {u"40", u"福井県"},   {u"41", u"山梨県"}, {u"42", u"長野県"},
    {u"43", u"岐阜県"}, {u"44", u"静岡県"},   {u"45", u"愛知県"}, {u"46", u"三重県"},
    {u"50", u"滋賀県"}, {u"51", u"京都府"},   {u"52", u"大阪府"}, {u"53", u"兵庫県"},
    {u"54", u"奈良県"}, {u"55", u"和歌山県"}, {u"56", u"鳥取県"}, {u"57", u"島根県"},
    {u"58", u"岡山県"}, {u"59", u"広島県"},   {u"60", u"徳島県"}, {u"61", u"香川県"},
    {u"62", u"愛媛県"}, {u"63", u"高知県"},   {u"70", u"山口県"}, {u"71", u"福岡県"},
    {u"72", u"佐賀県"}, {u"73", u"長崎県"},   {u"74", u"熊本県"}, {u"75", u"大分県"},
    {u"76", u"宮崎県"}, {u"77", u"鹿児島県"}, {u"80", u"沖縄県"},
}};

// The second of a pair whose first is the key; nothing when no pair has it.
template <std::size_t N>
std::optional<QStringView> lookUpJmaTable(
    const std::array<std::pair<QStringView, QStringView>, N>& table, QStringView key) {
    for (const auto& [first, second] : table) {
        if (first == key) {
            return second;
        }
    }
    return std::nullopt;
}

// Start of the divided scale, in JST (local time of the database).
inline const QDateTime kJmaShindoNewScaleSince{QDate(1996, 10, 1), QTime(0, 0)};

// The code's place in kJmaShindoCodes; nothing for any other text.
std::optional<qsizetype> jmaShindoRank(QStringView code);

// The code's label in kJmaShindoCharLabels; any other text unchanged.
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
