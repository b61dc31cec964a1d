#pragma once

#include <QColor>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <utility>

namespace varnek {

// "#RRGGBB" in upper case, held by value so that tables of colour texts stay
// compile-time constants.
class HexColorText {
public:
    constexpr explicit HexColorText(QRgb rgb) {
        constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        for (std::size_t i = 0; i < 6; ++i) {
            m_chars[1 + i] = kDigits[(rgb >> (20 - 4 * i)) & 0xFU];
        }
    }

    QStringView view() const { return {m_chars.data(), qsizetype(m_chars.size())}; }
    QString toString() const { return view().toString(); }

    friend bool operator==(const HexColorText&, const HexColorText&) = default;

private:
    std::array<char16_t, 7> m_chars{u'#'};
};

// Colours and sizes of one JMA intensity class, shared by every view that
// shows an intensity (badges, markers, legends, cards).
struct JmaColorTone {
    constexpr JmaColorTone(QStringView classCode, QStringView text, QRgb fillRgb, QRgb inkRgb,
                           int order, double badge, double border)
        : code(classCode),
          label(text),
          fill(qRed(fillRgb), qGreen(fillRgb), qBlue(fillRgb)),
          ink(qRed(inkRgb), qGreen(inkRgb), qBlue(inkRgb)),
          rank(order),
          badgeSize(badge),
          borderWidth(border),
          fillHex(fillRgb) {}

    QStringView code;
    QStringView label;
    QColor fill;
    QColor ink;  // text and outline on the fill
    int rank;
    double badgeSize;    // station badge, logical pixels
    double borderWidth;  // outline, logical pixels
    HexColorText fillHex;
};

// A fixed table keyed by JMA class code, iterated in table order.
template <typename Value, std::size_t N>
class JmaCodeMap {
public:
    using Entry = std::pair<QStringView, Value>;

    constexpr explicit JmaCodeMap(const std::array<Entry, N>& entries) : m_entries(entries) {}

    // The value of a code, or null when the code has none.
    const Value* find(QStringView code) const {
        for (const Entry& entry : m_entries) {
            if (entry.first == code) {
                return &entry.second;
            }
        }
        return nullptr;
    }
    constexpr std::size_t size() const { return N; }
    constexpr auto begin() const { return m_entries.begin(); }
    constexpr auto end() const { return m_entries.end(); }

private:
    std::array<Entry, N> m_entries;
};

namespace jma_palette {

// One tone per class; "1-" stands for intensity 0 and below.
inline constexpr std::array<JmaColorTone, 10> kJmaTones{{
    {u"1-", u"0", 0x8CEBFF, 0x07141A, 0, 21, 1.0},
    {u"1", u"1", 0x36C8FF, 0x06121A, 1, 22, 1.1},
    {u"2", u"2", 0x006BFF, 0xFFFFFF, 2, 23, 1.25},
    {u"3", u"3", 0xE5F400, 0x111500, 3, 24, 1.4},
    {u"4", u"4", 0xFFC000, 0x1A1000, 4, 25, 1.6},
    {u"5-", u"5弱", 0xFF7A00, 0x1A0A00, 5, 26, 1.8},
    {u"5+", u"5強", 0xFF3B4D, 0x170002, 6, 27, 2.0},
    {u"6-", u"6弱", 0xD1008F, 0xFFFFFF, 7, 28, 2.2},
    {u"6+", u"6強", 0x8A00FF, 0xFFFFFF, 8, 29, 2.5},
    {u"7", u"7", 0x5F00A8, 0xFFFFFF, 9, 31, 2.8},
}};

namespace detail {

template <std::size_t... I>
constexpr auto toneEntries(std::index_sequence<I...>) {
    return std::array{std::pair{kJmaTones[I].code, kJmaTones[I]}...};
}

// "0" comes first and shares the fill of "1-".
template <typename Project, std::size_t... I>
constexpr auto fillEntries(Project project, std::index_sequence<I...>) {
    return std::array{std::pair{QStringView(u"0"), project(kJmaTones[0])},
                      std::pair{kJmaTones[I].code, project(kJmaTones[I])}...};
}

}  // namespace detail

inline constexpr JmaCodeMap kJmaToneByCode{
    detail::toneEntries(std::make_index_sequence<kJmaTones.size()>())};
inline constexpr JmaCodeMap kJmaColorHexByCode{
    detail::fillEntries([](const JmaColorTone& tone) { return tone.fillHex; },
                        std::make_index_sequence<kJmaTones.size()>())};
inline constexpr JmaCodeMap kJmaColorByCode{
    detail::fillEntries([](const JmaColorTone& tone) { return tone.fill; },
                        std::make_index_sequence<kJmaTones.size()>())};

// The tone of a class code; "0" gives the "1-" tone. Null for any other text.
const JmaColorTone* jmaToneForCode(QStringView code);

// The tone of an instrumental intensity. A value that is not a number passes
// every threshold and so gets the strongest tone: filter unknown values first.
const JmaColorTone& jmaToneForValue(double intensity);

// The tone of an integer level: 0 and below "1-", 1..4 as they are, 5 "5-",
// 6 "5+", 7 "6-", 8 "6+", 9 and above "7".
const JmaColorTone& jmaToneForApproximateLevel(qint64 level);

}  // namespace jma_palette
}  // namespace varnek
