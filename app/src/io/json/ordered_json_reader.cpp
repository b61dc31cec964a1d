#include "io/json/ordered_json_reader.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "io/format_error.h"
#include "io/json/json_depth.h"

namespace varnek::ordered_json_reader {

namespace {

using Json = nlohmann::ordered_json;

// Builds the value from the JSON library's events. Each open array or object gathers its
// values in a frame of its own and becomes a value when it closes.
class OrderedBuilder {
public:
    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const Json::string_t& /*text*/) {
        return put(Json(value));
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t& /*value*/) {  // not in JSON text
        m_fault = "a binary value is no JSON";
        return false;
    }

    bool start_object(std::size_t /*size*/) { return open(true); }
    bool key(Json::string_t& name) {
        m_frames.back().key = std::move(name);
        return true;
    }
    bool end_object() { return put(closeObject()); }
    bool start_array(std::size_t /*size*/) { return open(false); }
    bool end_array() { return put(closeArray()); }

    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::detail::exception& error) {
        m_fault = error.what();
        return false;
    }

    const std::string& fault() const { return m_fault; }
    Json take() { return std::move(m_root); }

private:
    struct Frame {
        bool object = false;
        std::string key{};  // of the member whose value comes next
        std::vector<std::pair<std::string, Json>> members{};
        Json::array_t items{};
    };

    bool open(bool object) {
        if (m_frames.size() >= std::size_t(json_depth::kMaxDepth)) {
            m_fault = "JSON nests deeper than " + std::to_string(json_depth::kMaxDepth) + " levels";
            return false;
        }
        m_frames.emplace_back().object = object;
        return true;
    }

    bool put(Json value) {
        if (m_frames.empty()) {
            m_root = std::move(value);
        } else if (Frame& frame = m_frames.back(); frame.object) {
            frame.members.emplace_back(std::move(frame.key), std::move(value));
        } else {
            frame.items.push_back(std::move(value));
        }
        return true;
    }

    Json closeArray() {
        Json array(std::move(m_frames.back().items));
        m_frames.pop_back();
        return array;
    }

    // A repeated key hands its value to the first member of that key; the repeats are marked
    // for dropping. Small objects are searched member by member, larger ones through a table.
    static std::vector<bool> handRepeatsToFirst(
        std::vector<std::pair<std::string, Json>>& members) {
        constexpr std::size_t kSearchedOneByOne = 16;
        std::vector<bool> dropped(members.size(), false);
        const auto handOver = [&](std::size_t first, std::size_t repeat) {
            members[first].second = std::move(members[repeat].second);
            dropped[repeat] = true;
        };
        if (members.size() <= kSearchedOneByOne) {
            for (std::size_t i = 1; i < members.size(); ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (!dropped[j] && members[j].first == members[i].first) {
                        handOver(j, i);
                        break;
                    }
                }
            }
            return dropped;
        }
        std::unordered_map<std::string_view, std::size_t> firstOf;
        firstOf.reserve(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto [first, fresh] = firstOf.try_emplace(members[i].first, i);
            if (!fresh) {
                handOver(first->second, i);
            }
        }
        return dropped;
    }

    Json closeObject() {
        std::vector<std::pair<std::string, Json>> members = std::move(m_frames.back().members);
        m_frames.pop_back();
        const std::vector<bool> dropped = handRepeatsToFirst(members);
        Json object(Json::value_t::object);
        auto& stored = object.get_ref<Json::object_t&>();
        // The list under the ordered map: emplacing there skips the map's search for the key,
        // and the room reserved first keeps its constant keys from being moved.
        Json::object_t::Container& list = stored;
        list.reserve(members.size() -
                     std::size_t(std::count(dropped.begin(), dropped.end(), true)));
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (!dropped[i]) {
                list.emplace_back(std::move(members[i].first), std::move(members[i].second));
            }
        }
        return object;
    }

    std::vector<Frame> m_frames{};
    Json m_root{};
    std::string m_fault{};
};

}  // namespace

Reading read(std::string_view text) {
    OrderedBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
        return {std::nullopt, builder.fault()};
    }
    return {builder.take(), {}};
}

nlohmann::ordered_json decode(std::string_view text) {
    Reading reading = read(text);
    if (!reading.value) {
        throw FormatError(reading.fault);
    }
    return std::move(*reading.value);
}

}  // namespace varnek::ordered_json_reader
