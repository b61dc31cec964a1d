#pragma once

// Reading a request straight into its records, without a tree of values.
//
// json::read_request<T>(text, out) gives what json::read_document<T>(text) gives,
// the same record or the same ReadError, but for the common shape of a request
// (records as objects, strings without escapes) it reads the text in one pass
// into out. out may be reused from call to call: its strings and lists keep
// their storage, so a steady stream of requests allocates next to nothing.
// Everything the direct path does not read itself (any fault, escapes, records
// as arrays, unknown variants...) is handed to the tree reader whole.
//
// Types read directly: double, bool, std::string, std::optional, std::vector,
// std::array, unit enumerations, and records read by the plain record rules
// whose every member is declared in their RecordSchema (members outside the
// schema would keep old values). Other types specialise DirectReader.

#include <array>
#include <bitset>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "json/direct_cursor.h"
#include "json/schema.h"

namespace varnek_core::json {

template <class T>
struct DirectReader;  // static void read(direct::Cursor&, T& out)

template <class T>
void read_direct(direct::Cursor& cursor, T& out) {
    DirectReader<T>::read(cursor, out);
}

template <>
struct DirectReader<double> {
    static void read(direct::Cursor& cursor, double& out) { out = cursor.number(); }
};

template <>
struct DirectReader<bool> {
    static void read(direct::Cursor& cursor, bool& out) { out = cursor.boolean(); }
};

template <>
struct DirectReader<std::string> {
    static void read(direct::Cursor& cursor, std::string& out) { cursor.string_into(out); }
};

template <class T>
struct DirectReader<std::optional<T>> {
    static void read(direct::Cursor& cursor, std::optional<T>& out) {
        if (cursor.null()) {
            out.reset();
            return;
        }
        if (!out) {
            out.emplace();
        }
        read_direct(cursor, *out);
    }
};

template <class T>
struct DirectReader<std::vector<T>> {
    static void read(direct::Cursor& cursor, std::vector<T>& out) {
        std::size_t count = 0;
        if (cursor.begin_array()) {
            do {
                if (count == out.size()) {
                    out.emplace_back();
                }
                read_direct(cursor, out[count++]);
            } while (cursor.next_item());
        }
        out.resize(count);
    }
};

template <class T, std::size_t N>
struct DirectReader<std::array<T, N>> {
    static void read(direct::Cursor& cursor, std::array<T, N>& out) {
        if (!cursor.begin_array()) {
            throw direct::Unusual{};
        }
        for (std::size_t i = 0; i < N; ++i) {
            read_direct(cursor, out[i]);
            if (cursor.next_item() != (i + 1 < N)) {
                throw direct::Unusual{};
            }
        }
    }
};

template <UnitEnum T>
struct DirectReader<T> {
    static void read(direct::Cursor& cursor, T& out) {
        const std::string_view text = cursor.string();
        for (const auto& [name, variant] : EnumSchema<T>::variants) {
            if (name == text) {
                out = variant;
                return;
            }
        }
        throw direct::Unusual{};
    }
};

// A record as an object: every member once, unknown ones checked and passed
// over, absent optionals reset.
template <Record T>
void read_record_direct(direct::Cursor& cursor, T& out) {
    constexpr auto& fields = RecordSchema<T>::fields;
    constexpr std::size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>;
    std::bitset<kCount> seen;
    if (cursor.begin_object()) {
        do {
            const std::string_view key = cursor.key();
            bool known = false;
            detail::for_each_index<kCount>([&](auto index) {
                const auto& f = std::get<index.value>(fields);
                if (known || f.name != key) {
                    return;
                }
                if (seen[index.value]) {
                    throw direct::Unusual{};
                }
                seen[index.value] = true;
                known = true;
                read_direct(cursor, out.*(f.member));
            });
            if (!known) {
                cursor.skip_value();
            }
        } while (cursor.next_member());
    }
    detail::for_each_index<kCount>([&](auto index) {
        const auto& f = std::get<index.value>(fields);
        using M = std::remove_cvref_t<decltype(out.*(f.member))>;
        if (seen[index.value]) {
            return;
        }
        if constexpr (detail::is_optional<M>::value) {
            (out.*(f.member)).reset();
        } else {
            throw direct::Unusual{};
        }
    });
}

// Records with rules of their own specialise Reader<T> and are not read here.
template <Record T>
requires Reader<T>::plain_record struct DirectReader<T> {
    static void read(direct::Cursor& cursor, T& out) { read_record_direct(cursor, out); }
};

// The direct path alone: true when it read text into out, false when it left
// the text to the tree reader (out then holds a partial reading).
template <class T>
bool try_read_direct(std::string_view text, T& out) {
    try {
        direct::Cursor cursor(text);
        read_direct(cursor, out);
        cursor.finish();
        return true;
    } catch (const direct::Unusual&) {
        return false;
    }
}

// Reads text as a T into out (see the top of this file); throws ReadError with
// the tree reader's message when the text cannot be read as a T.
template <class T>
void read_request(std::string_view text, T& out) {
    if (!try_read_direct(text, out)) {
        out = read_document<T>(text);
    }
}

}  // namespace varnek_core::json
