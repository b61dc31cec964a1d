#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <initializer_list>
#include <optional>

#include "plugins/protocol/plugin_protocol.h"

// The members of plugin item objects as the item readers take them. Where several keys are
// given, the first one present wins (null counts as absent) and decides alone: a present
// member that does not read gives the default, it does not hand over to the next key.
namespace varnek::plugin_item_fields {

using Keys = std::initializer_list<const char*>;

QString text(const PluginJson& object, Keys keys, const QString& fallback = {});
// The text form, or nothing when no key is present.
std::optional<QString> optionalText(const PluginJson& object, Keys keys);
// Whether the member is the JSON value true; false.
bool isTrue(const PluginJson& object, const char* key);
bool isFalse(const PluginJson& object, const char* key);
std::optional<double> real(const PluginJson& object, Keys keys);
// Fails with RangeError naming the key when the member is not-a-number, infinite or beyond
// 64 bits.
std::optional<qint64> integer(const PluginJson& object, Keys keys);
std::optional<quint32> colour(const PluginJson& object, Keys keys);
// A JSON number is milliseconds since 1970 UTC (a real number truncated toward zero); anything
// else is read in its text form as an ISO-8601 date-time (iso_time::parse), nothing when it is
// none. A number further than json_members::kMaxEpochMs from 1970 fails with RangeError.
std::optional<QDateTime> time(const PluginJson& object, Keys keys);

// The text form of "id"; without one, the prefix and a number drawn for this item from 1 to
// 2^30 - 1, so items of one payload almost never share an id, and an item delivered again gets
// a new one.
QString idOf(const PluginJson& object, const char* prefix);

}  // namespace varnek::plugin_item_fields
