/*
 * Turns one JSON card object into a PluginCardData. The single fields go through the shared field
 * readers, while the rows have a reader of their own that accepts two shapes.
 */
#include "plugins/protocol/plugin_card_data.h"

#include <nlohmann/json.hpp>

#include "io/json/json_text.h"
#include "plugins/protocol/plugin_item_fields.h"

namespace varnek {

namespace {

// Rows that are neither an array nor an object give an empty list. In the array form an element
// that is no object is skipped, but an object without label or value still becomes a row.
QList<PluginCardRow> cardRows(const PluginJson& rows) {
    QList<PluginCardRow> read;
    if (rows.is_array()) {
        for (const PluginJson& row : rows) {
            if (row.is_object()) {
                read.append({plugin_item_fields::text(row, {"label", "key"}),
                             plugin_item_fields::text(row, {"value"})});
            }
        }
    } else if (rows.is_object()) {
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            // A null value is a row too, written "null".
            read.append({QString::fromStdString(row.key()), json_text::textForm(row.value())});
        }
    }
    return read;
}

}  // namespace

PluginCardData PluginCardData::fromJson(const nlohmann::ordered_json& json) {
    namespace fields = plugin_item_fields;
    PluginCardData card;
    card.id = fields::idOf(json, "card_");
    // The struct's own title is passed as the fallback, so a card without one keeps it.
    card.title = fields::text(json, {"title"}, card.title);
    card.subtitle = fields::text(json, {"subtitle"});
    card.body = fields::text(json, {"body", "text"});
    card.rows = cardRows(plugin_protocol::member(json, "rows"));
    card.url = fields::text(json, {"url", "link"});
    card.priority = fields::integer(json, {"priority"}).value_or(0);
    return card;
}

}  // namespace varnek
