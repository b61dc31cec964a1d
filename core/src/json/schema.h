#pragma once

// Declarative reading and writing of the core's JSON records.
//
// A record declares its members once, in order:
//
//   template <> struct json::RecordSchema<Viewport> {
//       static constexpr std::string_view name = "Viewport";
//       static constexpr auto fields = std::make_tuple(
//           json::field("width", &Viewport::width), json::field("zoom", &Viewport::zoom));
//   };
//
// and json::read<Viewport>(value) / json::write(writer, viewport) follow the core's
// rules: members matched by exact name in any order, unknown members skipped, a
// repeated member an error, the first missing required member (one not held in a
// std::optional) named, the record also accepted as an array of its members in
// declared order; written compactly in declared order with absent optionals as null.
// Unit-only enumerations declare EnumSchema and read from / write to their names.
// A record with rules across its members specialises Reader<T> over read_record<T>.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/parser.h"
#include "json/read_error.h"
#include "json/value.h"
#include "json/writer.h"

namespace varnek_core::json {

template <class Record, class M>
struct Field {
    std::string_view name;
    M Record::*member;
};

template <class Record, class M>
constexpr Field<Record, M> field(std::string_view name, M Record::*member) {
    return {name, member};
}

template <class T>
struct RecordSchema;

template <class T>
struct EnumSchema;  // static constexpr std::array<std::pair<std::string_view, T>, K> variants;

template <class T>
concept Record = requires { RecordSchema<T>::fields; RecordSchema<T>::name; };

template <class T>
concept UnitEnum = requires { EnumSchema<T>::variants; };

template <class T>
struct Reader;  // static T read(const Value&); specialise for custom shapes

template <class T>
struct ValueWriter;  // static void write(Writer&, const T&)

template <class T>
T read(const Value& value) {
    return Reader<T>::read(value);
}

template <class T>
void write(Writer& writer, const T& value) {
    ValueWriter<T>::write(writer, value);
}

// Parses text and reads it as a T; throws ReadError on the first fault.
template <class T>
T read_document(std::string_view text) {
    return read<T>(parse(text));
}

template <class T>
std::string write_document(const T& value) {
    Writer writer;
    write(writer, value);
    return std::move(writer).text();
}

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <std::size_t N, class F>
constexpr void for_each_index(F&& f) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (f(std::integral_constant<std::size_t, I>{}), ...);
    }(std::make_index_sequence<N>{});
}

template <class T>
constexpr std::string_view integer_name() {
    if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    else if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    else if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    else return "an integer";
}

std::string struct_length_text(std::string_view name, std::size_t count);
std::string array_length_text(std::size_t count);

}  // namespace detail

// Primitives --------------------------------------------------------------

template <>
struct Reader<double> {
    static double read(const Value& value) {
        if (value.kind != Kind::Number) {
            throw ReadError::invalid_type(value, "f64");
        }
        return value.number;
    }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct Reader<T> {
    static T read(const Value& value) {
        constexpr auto expected = detail::integer_name<T>();
        if (value.kind != Kind::Number || value.number_form == NumberForm::Float) {
            throw ReadError::invalid_type(value, expected);
        }
        if (value.number_form == NumberForm::Unsigned) {
            if (value.unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                throw ReadError::invalid_value(value, expected);
            }
            return static_cast<T>(value.unsigned_value);
        }
        if constexpr (std::is_unsigned_v<T>) {
            throw ReadError::invalid_value(value, expected);
        } else {
            if (value.signed_value < static_cast<std::int64_t>(std::numeric_limits<T>::min())) {
                throw ReadError::invalid_value(value, expected);
            }
            return static_cast<T>(value.signed_value);
        }
    }
};

template <>
struct Reader<bool> {
    static bool read(const Value& value) {
        if (value.kind != Kind::Bool) {
            throw ReadError::invalid_type(value, "a boolean");
        }
        return value.boolean;
    }
};

template <>
struct Reader<std::string> {
    static std::string read(const Value& value) {
        if (value.kind != Kind::String) {
            throw ReadError::invalid_type(value, "a string");
        }
        return value.text;
    }
};

template <class T>
struct Reader<std::optional<T>> {
    static std::optional<T> read(const Value& value) {
        if (value.kind == Kind::Null) {
            return std::nullopt;
        }
        return json::read<T>(value);
    }
};

template <class T>
struct Reader<std::vector<T>> {
    static std::vector<T> read(const Value& value) {
        if (value.kind != Kind::Array) {
            throw ReadError::invalid_type(value, "a sequence");
        }
        std::vector<T> out;
        out.reserve(value.items.size());
        for (const Value& item : value.items) {
            out.push_back(json::read<T>(item));
        }
        return out;
    }
};

// A fixed-length array (a position [lon, lat]) takes exactly N values. Elements
// are read in order before the length is judged, so the first bad one is named.
template <class T, std::size_t N>
struct Reader<std::array<T, N>> {
    static std::array<T, N> read(const Value& value) {
        if (value.kind != Kind::Array) {
            throw ReadError::invalid_type(value, detail::array_length_text(N));
        }
        std::array<T, N> out{};
        for (std::size_t i = 0; i < N && i < value.items.size(); ++i) {
            out[i] = json::read<T>(value.items[i]);
        }
        if (value.items.size() < N) {
            throw ReadError::invalid_length(value.items.size(), detail::array_length_text(N),
                                            value.end);
        }
        if (value.items.size() > N) {
            throw ReadError::invalid_length(value.items.size(), "fewer elements in array",
                                            value.end);
        }
        return out;
    }
};

template <class T>
struct Reader<std::map<std::string, T>> {
    static std::map<std::string, T> read(const Value& value) {
        if (value.kind != Kind::Object) {
            throw ReadError::invalid_type(value, "a map");
        }
        std::map<std::string, T> out;
        for (const Member& member : value.members) {
            out.insert_or_assign(member.key, json::read<T>(member.value));
        }
        return out;
    }
};

// The variant of T named by text, or the "unknown variant" error listing every name.
template <UnitEnum T>
T enum_from_name(std::string_view text, TextPosition position) {
    std::vector<std::string_view> names;
    for (const auto& [name, variant] : EnumSchema<T>::variants) {
        if (name == text) {
            return variant;
        }
        names.push_back(name);
    }
    throw ReadError::unknown_variant(text, names, position);
}

template <UnitEnum T>
struct Reader<T> {
    static T read(const Value& value) {
        if (value.kind != Kind::String) {
            throw ReadError::invalid_type(value, "variant identifier");
        }
        return enum_from_name<T>(value.text, value.end);
    }
};

// A parsed value held as read (free-form members such as GeoJSON properties).
template <>
struct Reader<Value> {
    static Value read(const Value& value) { return value; }
};

// The record rules for T. Reader<T> uses this for every record; a record that
// needs checks across its members specialises Reader<T> and calls this first.
template <Record T>
T read_record(const Value& value) {
    constexpr auto& fields = RecordSchema<T>::fields;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    T out{};
    if (value.kind == Kind::Object) {
        std::array<bool, kCount> seen{};
        for (const Member& member : value.members) {
            detail::for_each_index<kCount>([&](auto index) {
                const auto& f = std::get<index.value>(fields);
                if (f.name != member.key) {
                    return;
                }
                if (seen[index.value]) {
                    throw ReadError::duplicate_field(f.name, member.value.end);
                }
                seen[index.value] = true;
                using M = std::remove_cvref_t<decltype(out.*(f.member))>;
                out.*(f.member) = json::read<M>(member.value);
            });
        }
        detail::for_each_index<kCount>([&](auto index) {
            const auto& f = std::get<index.value>(fields);
            using M = std::remove_cvref_t<decltype(out.*(f.member))>;
            if (seen[index.value]) {
                return;
            }
            if constexpr (detail::is_optional<M>::value) {
                // Absent means none, even where the record's own default holds a value.
                out.*(f.member) = std::nullopt;
            } else {
                throw ReadError::missing_field(f.name, value.end);
            }
        });
        return out;
    }
    if (value.kind == Kind::Array) {
        if (value.items.size() < kCount) {
            throw ReadError::invalid_length(
                value.items.size(), detail::struct_length_text(RecordSchema<T>::name, kCount),
                value.end);
        }
        if (value.items.size() > kCount) {
            throw ReadError::invalid_length(value.items.size(), "fewer elements in array",
                                            value.end);
        }
        detail::for_each_index<kCount>([&](auto index) {
            const auto& f = std::get<index.value>(fields);
            using M = std::remove_cvref_t<decltype(out.*(f.member))>;
            out.*(f.member) = json::read<M>(value.items[index.value]);
        });
        return out;
    }
    throw ReadError::invalid_type(value, "struct " + std::string(RecordSchema<T>::name));
}

template <Record T>
struct Reader<T> {
    // Marks the plain record rules, which the direct reader may stand in for.
    static constexpr bool plain_record = true;
    static T read(const Value& value) { return read_record<T>(value); }
};

// Writing -----------------------------------------------------------------

template <>
struct ValueWriter<double> {
    static void write(Writer& writer, double value) { writer.number(value); }
};

template <std::integral T>
    requires(!std::same_as<T, bool>)
struct ValueWriter<T> {
    static void write(Writer& writer, T value) {
        if constexpr (std::is_signed_v<T>) {
            writer.integer(value);
        } else {
            writer.unsigned_integer(value);
        }
    }
};

template <>
struct ValueWriter<bool> {
    static void write(Writer& writer, bool value) { writer.boolean(value); }
};

template <>
struct ValueWriter<std::string> {
    static void write(Writer& writer, const std::string& value) { writer.string(value); }
};

template <class T>
struct ValueWriter<std::optional<T>> {
    static void write(Writer& writer, const std::optional<T>& value) {
        if (value) {
            json::write(writer, *value);
        } else {
            writer.null();
        }
    }
};

template <class T>
struct ValueWriter<std::vector<T>> {
    static void write(Writer& writer, const std::vector<T>& values) {
        writer.begin_array();
        for (const T& value : values) {
            json::write(writer, value);
        }
        writer.end_array();
    }
};

template <class T, std::size_t N>
struct ValueWriter<std::array<T, N>> {
    static void write(Writer& writer, const std::array<T, N>& values) {
        writer.begin_array();
        for (const T& value : values) {
            json::write(writer, value);
        }
        writer.end_array();
    }
};

// Built maps are written in ascending key order.
template <class T>
struct ValueWriter<std::map<std::string, T>> {
    static void write(Writer& writer, const std::map<std::string, T>& values) {
        writer.begin_object();
        for (const auto& [key, value] : values) {
            writer.key(key);
            json::write(writer, value);
        }
        writer.end_object();
    }
};

template <UnitEnum T>
struct ValueWriter<T> {
    static void write(Writer& writer, T value) {
        for (const auto& [name, variant] : EnumSchema<T>::variants) {
            if (variant == value) {
                writer.string(name);
                return;
            }
        }
        writer.null();
    }
};

// The members of a record, in declared order, into an object the caller has
// opened (for objects that carry more than the record, such as a tag).
template <Record T>
void write_fields(Writer& writer, const T& value) {
    constexpr auto& fields = RecordSchema<T>::fields;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    detail::for_each_index<kCount>([&](auto index) {
        const auto& f = std::get<index.value>(fields);
        writer.key(f.name);
        json::write(writer, value.*(f.member));
    });
}

template <Record T>
struct ValueWriter<T> {
    static void write(Writer& writer, const T& value) {
        writer.begin_object();
        write_fields(writer, value);
        writer.end_object();
    }
};

}  // namespace varnek_core::json
