#include "services/account/cloud_preferences.h"

#include <QCryptographicHash>

#include <array>
#include <cmath>
#include <limits>
#include <variant>

#include "config/settings_keys.h"
#include "io/json/json_members.h"
#include "io/number_text.h"

namespace varnek {

namespace {

using nlohmann::json;
using S = Settings;
using C = Settings::Changes;

// How a cloud value is taken, by the type the key holds.
// Text: a text; null keeps the local value; any other type is a type error.
struct TextRule : SettingsField<QString> {};
// A JSON integer; null keeps the local value; any other type (3.0 too) is a type error.
struct IntegerRule : SettingsField<qint64> {};
// A JSON boolean; anything else keeps the local value.
struct BooleanRule : SettingsField<bool> {};
// Any JSON number as a double; anything else keeps the local value.
struct NumberRule : SettingsField<double> {};
// Any JSON number truncated toward zero; anything else keeps the local value.
struct TruncatedRule : SettingsField<qint64> {};

using SyncedKey = std::variant<TextRule, IntegerRule, BooleanRule, NumberRule, TruncatedRule>;

// The synchronised keys in the order of the encoded object, which the digest depends on.
const std::array<SyncedKey, CloudPreferences::kKeyCount> kSyncedKeys{
    TextRule{{"appLanguage", &S::appLanguage, &C::appLanguage}},
    TextRule{{"basemap", &S::basemap, &C::basemap}},
    IntegerRule{{"themeSeed", &S::themeSeed, &C::themeSeed}},
    BooleanRule{{"autoZoom", &S::autoZoom, &C::autoZoom}},
    BooleanRule{{"soundEnabled", &S::soundEnabled, &C::soundEnabled}},
    NumberRule{
        {"soundQuakeInfoThreshold", &S::soundQuakeInfoThreshold, &C::soundQuakeInfoThreshold}},
    NumberRule{{"soundShindo0", &S::soundShindo0, &C::soundShindo0}},
    NumberRule{{"soundShindo1", &S::soundShindo1, &C::soundShindo1}},
    NumberRule{{"soundShindo2", &S::soundShindo2, &C::soundShindo2}},
    TruncatedRule{{"soundPga1", &S::soundPga1, &C::soundPga1}},
    TruncatedRule{{"soundPga2", &S::soundPga2, &C::soundPga2}},
    BooleanRule{{"showFault", &S::showFault, &C::showFault}},
    BooleanRule{{"showBoundary", &S::showBoundary, &C::showBoundary}},
    BooleanRule{{"showTsunamiArea", &S::showTsunamiArea, &C::showTsunamiArea}},
    BooleanRule{{"showPWave", &S::showPWave, &C::showPWave}},
    BooleanRule{{"showSWave", &S::showSWave, &C::showSWave}},
    BooleanRule{{"showStationLayer", &S::showStationLayer, &C::showStationLayer}},
    BooleanRule{{"showCityLabels", &S::showCityLabels, &C::showCityLabels}},
    BooleanRule{{"showShindoRanking", &S::showShindoRanking, &C::showShindoRanking}},
    BooleanRule{{"showShindoLegend", &S::showShindoLegend, &C::showShindoLegend}},
    BooleanRule{{"showWaveCountdown", &S::showWaveCountdown, &C::showWaveCountdown}},
    BooleanRule{{"showStationLabels", &S::showStationLabels, &C::showStationLabels}},
    BooleanRule{{"hideStationOnEew", &S::hideStationOnEew, &C::hideStationOnEew}},
    BooleanRule{{"showQuakeInfoInEewView", &S::showQuakeInfoInEewView, &C::showQuakeInfoInEewView}},
    BooleanRule{{"showKnet", &S::showKnet, &C::showKnet}},
    BooleanRule{{"showSnet", &S::showSnet, &C::showSnet}},
    BooleanRule{{"showSeisjs", &S::showSeisjs, &C::showSeisjs}},
    BooleanRule{{"showPalert", &S::showPalert, &C::showPalert}},
    BooleanRule{{"showKma", &S::showKma, &C::showKma}},
    BooleanRule{{"showNmefcTsunami", &S::showNmefcTsunami, &C::showNmefcTsunami}},
    BooleanRule{{"showJmaTsunami", &S::showJmaTsunami, &C::showJmaTsunami}},
    BooleanRule{{"showNoaaTsunami", &S::showNoaaTsunami, &C::showNoaaTsunami}},
    BooleanRule{{"showCancelledTsunami", &S::showCancelledTsunami, &C::showCancelledTsunami}},
    BooleanRule{{"hypoEnabled", &S::hypoEnabled, &C::hypoEnabled}},
    BooleanRule{{"ttsVerbose", &S::ttsVerbose, &C::ttsVerbose}},
    NumberRule{{"ttsRate", &S::ttsRate, &C::ttsRate}},
    NumberRule{{"ttsPitch", &S::ttsPitch, &C::ttsPitch}},
    NumberRule{{"ttsVolume", &S::ttsVolume, &C::ttsVolume}},
    NumberRule{{"stationMinShindo", &S::stationMinShindo, &C::stationMinShindo}},
};

qint64 truncated(double value) {
    // 2^63 as a double; anything at or beyond it saturates instead of overflowing.
    constexpr double kLimit = 9'223'372'036'854'775'808.0;
    if (value >= kLimit) {
        return std::numeric_limits<qint64>::max();
    }
    if (value <= -kLimit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(std::trunc(value));
}

void take(const json& value, const TextRule& rule, C& changes) {
    changes.*rule.change = json_members::textValue(value, rule.key);
}

void take(const json& value, const IntegerRule& rule, C& changes) {
    changes.*rule.change = json_members::integerValue(value, rule.key);
}

void take(const json& value, const BooleanRule& rule, C& changes) {
    if (value.is_boolean()) {
        changes.*rule.change = value.get<bool>();
    }
}

void take(const json& value, const NumberRule& rule, C& changes) {
    if (value.is_number()) {
        changes.*rule.change = value.get<double>();
    }
}

void take(const json& value, const TruncatedRule& rule, C& changes) {
    if (value.is_number()) {
        changes.*rule.change = value.is_number_integer() && !value.is_number_unsigned()
                                   ? value.get<qint64>()
                                   : truncated(value.get<double>());
    }
}

template <typename Rule>
void put(nlohmann::ordered_json& object, const Rule& rule, const Settings& settings) {
    object[rule.key] = settings.*rule.member;
}

void put(nlohmann::ordered_json& object, const TextRule& rule, const Settings& settings) {
    object[rule.key] = (settings.*rule.member).toStdString();
}

// One member's value as the digest text spells it.
void appendValue(QByteArray& text, const nlohmann::ordered_json& value) {
    if (value.is_number_float()) {
        text += numberText(value.get<double>()).toLatin1();
    } else {
        // Integers, booleans and texts have one compact JSON form.
        text += QByteArray::fromStdString(
            value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
}

}  // namespace

nlohmann::ordered_json CloudPreferences::encode(const Settings& settings) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const SyncedKey& key : kSyncedKeys) {
        std::visit([&](const auto& rule) { put(object, rule, settings); }, key);
    }
    return object;
}

QByteArray CloudPreferences::digestText(const Settings& settings) {
    const nlohmann::ordered_json encoded = encode(settings);
    QByteArray text = "{";
    for (auto member = encoded.begin(); member != encoded.end(); ++member) {
        if (member != encoded.begin()) {
            text += ',';
        }
        // The keys are plain ASCII names: quoting is all they need.
        text += '"' + QByteArray::fromStdString(member.key()) + "\":";
        appendValue(text, *member);
    }
    text += '}';
    return text;
}

QString CloudPreferences::digest(const Settings& settings) {
    return QString::fromLatin1(
        QCryptographicHash::hash(digestText(settings), QCryptographicHash::Sha256).toHex());
}

Settings CloudPreferences::merge(const Settings& current, const json& cloud) {
    json_members::requireObject(cloud, "cloud settings");
    C changes;
    for (const SyncedKey& key : kSyncedKeys) {
        std::visit(
            [&](const auto& rule) {
                // Absent and null keep the local value for every rule.
                if (const json* value = json_members::memberOf(cloud, rule.key)) {
                    take(*value, rule, changes);
                }
            },
            key);
    }
    return current.copyWith(changes);
}

}  // namespace varnek
