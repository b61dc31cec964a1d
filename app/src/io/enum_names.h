#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace varnek {

// Names of a record enumeration, in value order. Specialise next to the
// enumeration:
//   template <> struct EnumNames<TyphoonGrade> {
//       static constexpr QStringView kType = u"TyphoonGrade";
//       static constexpr std::array<QStringView, 7> kNames{u"td", ...};
//   };
// Feeds and settings send enumerations by these names.
template <typename Enum>
struct EnumNames;

// The value's name: "pgv".
template <typename Enum>
constexpr QStringView enumName(Enum value) {
    return EnumNames<Enum>::kNames[static_cast<std::size_t>(value)];
}

// The value's text form: "ShakemapMetric.pgv".
template <typename Enum>
QString enumText(Enum value) {
    QString text = EnumNames<Enum>::kType.toString();
    text += u'.';
    text += enumName(value);
    return text;
}

// The value of exactly this name, or nothing.
template <typename Enum>
std::optional<Enum> enumFromName(QStringView name) {
    const auto& names = EnumNames<Enum>::kNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return static_cast<Enum>(i);
        }
    }
    return std::nullopt;
}

// Every value, in order.
template <typename Enum>
constexpr auto enumValues() {
    return []<std::size_t... I>(std::index_sequence<I...>) {
        return std::array<Enum, sizeof...(I)>{static_cast<Enum>(I)...};
    }
    (std::make_index_sequence<EnumNames<Enum>::kNames.size()>());
}

}  // namespace varnek
