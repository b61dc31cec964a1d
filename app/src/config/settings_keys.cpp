/*
 * Lists the keys of settings.json in one constant table and hands it out as a read-only view. An
 * entry joins the JSON name, the Settings member and the optional in Settings::Changes, and its
 * type picks the reading and writing rule. settings_json::parse(), serialize() and
 * Settings::copyWith() walk this table instead of naming fields, so a new setting needs an entry
 * here to be stored or replaced. The compiler checks that member and optional hold the same type,
 * but not that the three names belong together: swapping two booleans still compiles and mixes up
 * two settings.
 */
#include "config/settings_keys.h"

#include <array>

namespace varnek {

namespace {

using S = Settings;
using C = Settings::Changes;

// The file order. The record declares showKnet beside showSnet; the file keeps
// it after hypoEnabled, and keeps showFdsn, which no longer has a field.
const std::array<SettingsKey, 81> kKeys{
    TextKey{{"localName", &S::localName, &C::localName}},
    TextKey{{"localLat", &S::localLat, &C::localLat}},
    TextKey{{"localLon", &S::localLon, &C::localLon}},
    TextKey{{"basemap", &S::basemap, &C::basemap}},
    TextKey{{"tileSource", &S::tileSource, nullptr}},
    NumberKey{{"tsunamiMagThreshold", &S::tsunamiMagThreshold, nullptr}},
    NumberKey{{"tsunamiIntThreshold", &S::tsunamiIntThreshold, nullptr}},
    BoolKey{{"autoZoom", &S::autoZoom, &C::autoZoom}},
    FixedKey{"jmaMode", true},
    BoolKey{{"soundEnabled", &S::soundEnabled, &C::soundEnabled}},
    NumberKey{{"soundQuakeInfoThreshold", &S::soundQuakeInfoThreshold, &C::soundQuakeInfoThreshold},
              /*fallbackKey=*/"soundNoticeThreshold"},
    NumberKey{{"soundShindo0", &S::soundShindo0, &C::soundShindo0}},
    NumberKey{{"soundShindo1", &S::soundShindo1, &C::soundShindo1}},
    NumberKey{{"soundShindo2", &S::soundShindo2, &C::soundShindo2}},
    IntegerKey{{"soundPga1", &S::soundPga1, &C::soundPga1}},
    IntegerKey{{"soundPga2", &S::soundPga2, &C::soundPga2}},
    BoolKey{{"showSnet", &S::showSnet, &C::showSnet}},
    BoolKey{{"showSeisjs", &S::showSeisjs, &C::showSeisjs}},
    BoolKey{{"showPalert", &S::showPalert, &C::showPalert}},
    BoolKey{{"showKma", &S::showKma, &C::showKma}},
    FixedKey{"showFdsn", false},
    BoolKey{{"hypoEnabled", &S::hypoEnabled, &C::hypoEnabled}},
    BoolKey{{"showKnet", &S::showKnet, &C::showKnet}},
    BoolKey{{"showFault", &S::showFault, &C::showFault}},
    BoolKey{{"showBoundary", &S::showBoundary, &C::showBoundary}},
    BoolKey{{"showTsunamiArea", &S::showTsunamiArea, &C::showTsunamiArea}},
    BoolKey{{"showPWave", &S::showPWave, &C::showPWave}},
    BoolKey{{"showSWave", &S::showSWave, &C::showSWave}},
    BoolKey{{"showStationLayer", &S::showStationLayer, &C::showStationLayer}},
    BoolKey{{"showCityLabels", &S::showCityLabels, &C::showCityLabels}},
    BoolKey{{"showShindoRanking", &S::showShindoRanking, &C::showShindoRanking}},
    BoolKey{{"showShindoLegend", &S::showShindoLegend, &C::showShindoLegend}},
    BoolKey{{"showLocalStationCard", &S::showLocalStationCard, &C::showLocalStationCard}},
    BoolKey{{"showWaveCountdown", &S::showWaveCountdown, &C::showWaveCountdown}},
    BoolKey{{"showStationLabels", &S::showStationLabels, &C::showStationLabels}},
    BoolKey{{"hideStationOnEew", &S::hideStationOnEew, &C::hideStationOnEew}},
    BoolKey{{"showQuakeInfoInEewView", &S::showQuakeInfoInEewView, &C::showQuakeInfoInEewView}},
    BoolKey{{"showNmefcTsunami", &S::showNmefcTsunami, &C::showNmefcTsunami}},
    BoolKey{{"showJmaTsunami", &S::showJmaTsunami, &C::showJmaTsunami}},
    BoolKey{{"showNoaaTsunami", &S::showNoaaTsunami, &C::showNoaaTsunami}},
    BoolKey{{"showCancelledTsunami", &S::showCancelledTsunami, &C::showCancelledTsunami}},
    BoolKey{{"fetchNmefcCoastalRows", &S::fetchNmefcCoastalRows, &C::fetchNmefcCoastalRows}},
    BoolKey{{"autoPopupAlerts", &S::autoPopupAlerts, &C::autoPopupAlerts}},
    BoolKey{{"ttsEnabled", &S::ttsEnabled, &C::ttsEnabled}},
    TextKey{{"ttsLanguage", &S::ttsLanguage, &C::ttsLanguage}},
    TextKey{{"ttsVoice", &S::ttsVoice, &C::ttsVoice}},
    NumberKey{{"ttsRate", &S::ttsRate, &C::ttsRate}},
    NumberKey{{"ttsPitch", &S::ttsPitch, &C::ttsPitch}},
    NumberKey{{"ttsVolume", &S::ttsVolume, &C::ttsVolume}},
    BoolKey{{"ttsVerbose", &S::ttsVerbose, &C::ttsVerbose}},
    NumberKey{{"stationMinShindo", &S::stationMinShindo, &C::stationMinShindo}},
    IntegerKey{{"waveSegments", &S::waveSegments, &C::waveSegments}},
    IntegerKey{{"themeSeed", &S::themeSeed, &C::themeSeed}},
    BoolKey{{"showDevWatermark", &S::showDevWatermark, nullptr}},
    BoolKey{{"setupDone", &S::setupDone, &C::setupDone}},
    IntegerKey{{"termsAcceptedVersion", &S::termsAcceptedVersion, &C::termsAcceptedVersion}},
    TextKey{{"termsAcceptedAt", &S::termsAcceptedAt, &C::termsAcceptedAt}},
    TextKey{{"appLanguage", &S::appLanguage, &C::appLanguage}},
    BoolKey{{"crashReporting", &S::crashReporting, &C::crashReporting}},
    BoolKey{{"minimizeToTray", &S::minimizeToTray, &C::minimizeToTray}},
    BoolKey{{"raiseOnAlert", &S::raiseOnAlert, &C::raiseOnAlert}},
    BoolKey{{"notificationsEnabled", &S::notificationsEnabled, &C::notificationsEnabled}},
    BoolKey{
        {"backgroundRefreshEnabled", &S::backgroundRefreshEnabled, &C::backgroundRefreshEnabled}},
    BoolKey{{"eewFullScreenEnabled", &S::eewFullScreenEnabled, &C::eewFullScreenEnabled}},
    NumberKey{{"eewFullScreenShindo", &S::eewFullScreenShindo, nullptr}},
    NumberKey{{"eewFullScreenMag", &S::eewFullScreenMag, nullptr}},
    BoolKey{
        {"tsunamiFullScreenEnabled", &S::tsunamiFullScreenEnabled, &C::tsunamiFullScreenEnabled}},
    IntegerKey{{"tsunamiFullScreenLevel", &S::tsunamiFullScreenLevel, nullptr}},
    BoolKey{{"autoStartEnabled", &S::autoStartEnabled, nullptr}},
    BoolKey{{"dmdataEnabled", &S::dmdataEnabled, &C::dmdataEnabled}},
    BoolKey{{"dmdataTakeoverEew", &S::dmdataTakeoverEew, &C::dmdataTakeoverEew}},
    BoolKey{
        {"dmdataTakeoverEarthquake", &S::dmdataTakeoverEarthquake, &C::dmdataTakeoverEarthquake}},
    BoolKey{{"dmdataTakeoverTsunami", &S::dmdataTakeoverTsunami, &C::dmdataTakeoverTsunami}},
    BoolKey{{"obsEnabled", &S::obsEnabled, &C::obsEnabled}},
    TextKey{{"obsHost", &S::obsHost, &C::obsHost}},
    IntegerKey{{"obsPort", &S::obsPort, &C::obsPort}, /*truncatedNumber=*/true},
    TextKey{{"obsPassword", &S::obsPassword, &C::obsPassword}, /*secret=*/true},
    IntegerKey{{"obsTailSeconds", &S::obsTailSeconds, &C::obsTailSeconds},
               /*truncatedNumber=*/true},
    BoolKey{{"obsMerge", &S::obsMerge, &C::obsMerge}},
    TextKey{{"obsFfmpegPath", &S::obsFfmpegPath, &C::obsFfmpegPath}},
    BoolKey{{"localStationEnabled", &S::localStationEnabled, &C::localStationEnabled}},
};

}  // namespace

// The view points at a constant with static storage, so it stays valid after the call, and copying
// it copies no entries. Table order is the order in which serialize() inserts the keys, and so
// their order in the file; it does not affect parse(), which looks keys up by name. A null change
// pointer makes copyWith() skip the entry, while parse() and serialize() still handle it: a
// tileSource read from the file survives the copies and is written back. Fixed entries are only
// written: showFdsn becomes false whatever the file held.
std::span<const SettingsKey> settingsKeys() {
    // The span takes its length from the array type, so the 81 there has to match the entries: one
    // too many fails to compile, one too few leaves a last TextKey whose name and member pointers
    // are null. Old names disappear with a save: a file with only soundNoticeThreshold 3.5 gives
    // soundQuakeInfoThreshold 3.5, and serialize() writes that value under the new name alone. A
    // password found in the file is read too, but its secret flag keeps it out of the next one.
    return kKeys;
}

}  // namespace varnek
