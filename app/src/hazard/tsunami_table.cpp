/*
 * Flattens a finished tsunami table and turns it into colours and JSON. The JSON is built from the
 * table down through groups to rows, each level nesting the result of the one below. Colours are
 * stored as hex text and parsed only on request.
 */
#include "hazard/tsunami_table.h"

#include <algorithm>

#include "hazard/tsunami_palette.h"
#include "io/hex_color.h"

namespace varnek {
namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

}  // namespace

nlohmann::ordered_json TsunamiTableRow::toJson() const {
    // The JSON library reads a braced list of pairs that each start with a string as an object,
    // and the ordered type keeps the keys in this order.
    return {
        {"area", utf8(area)},     {"station", utf8(station)},     {"day", utf8(day)},
        {"period", utf8(period)}, {"time", utf8(time)},           {"height", utf8(height)},
        {"unit", utf8(unit)},     {"condition", utf8(condition)},
    };
}

QColor TsunamiGroup::color() const {
    return colorFromHex(colorHex);
}

QColor TsunamiGroup::accent() const {
    return colorFromHex(accentHex);
}

bool TsunamiGroup::darkText() const {
    return tsunami_palette::tsunamiUseDarkInk(colorHex);
}

nlohmann::ordered_json TsunamiGroup::toJson() const {
    // Created as an array explicitly, so a group without rows is written as [] and not as null.
    nlohmann::ordered_json rowsJson = nlohmann::ordered_json::array();
    for (const TsunamiTableRow& row : rows) {
        rowsJson.push_back(row.toJson());
    }
    return {
        {"label", utf8(label)}, {"color", utf8(colorHex)},     {"accent", utf8(accentHex)},
        {"dark", darkText()},   {"rows", std::move(rowsJson)},
    };
}

QList<TsunamiTableRow> TsunamiTable::rows() const {
    QList<TsunamiTableRow> all;
    for (const TsunamiGroup& group : groups) {
        all.append(group.rows);
    }
    return all;
}

bool TsunamiTable::isEmpty() const {
    // True for a table without groups as well, since all_of holds on an empty range.
    return std::all_of(groups.begin(), groups.end(),
                       [](const TsunamiGroup& group) { return group.rows.isEmpty(); });
}

nlohmann::ordered_json TsunamiTable::toJson() const {
    nlohmann::ordered_json groupsJson = nlohmann::ordered_json::array();
    for (const TsunamiGroup& group : groups) {
        groupsJson.push_back(group.toJson());
    }
    return {
        {"left", utf8(left)},
        {"right", utf8(right)},
        {"source", utf8(source)},
        {"groups", std::move(groupsJson)},
    };
}

}  // namespace varnek
