/*
 * Holds the user settings as a plain value whose member initialisers are the defaults, with a
 * partial record of optionals beside it for changes. Parsing settings.json starts from a
 * default-constructed record, so an initialiser here is also the value of a key the file lacks.
 * copyWith() takes over the optionals that are set and leaves the original untouched. The key
 * table in settings_keys.cpp ties the members to their JSON names and optionals; a member without
 * an entry there is neither read, written nor replaced.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace varnek {

// Every user setting, named as its key in settings.json. A value type: the
// current record is shared as std::shared_ptr<const Settings> and replaced whole.
// A default-constructed record holds the built-in defaults.
struct Settings {
    // Only declared here, since its definition follows the record; copyWith() takes it by
    // reference, so the incomplete type is enough.
    struct Changes;

    QString localName;
    QString localLat;  // as typed; parsed after trimming where used
    QString localLon;
    QString basemap = QStringLiteral("vector");
    // Has no optional in Changes: the value read from the file is carried on unchanged by
    // copyWith().
    QString tileSource;
    // Like tileSource, kept by copyWith(); a function passed to SettingsNotifier::update() can
    // still assign it directly in the record it returns.
    double tsunamiMagThreshold = 7.0;
    double tsunamiIntThreshold = 5.5;
    bool autoZoom = true;
    // Being static, it has no pointer to member, so the file's value is ignored and the key table
    // writes a constant true.
    static constexpr bool jmaMode = true;  // true in every record
    bool soundEnabled = true;
    // When the file lacks this key, its older name soundNoticeThreshold is read instead.
    double soundQuakeInfoThreshold = 4.0;
    double soundShindo0 = 1.0;
    double soundShindo1 = 3.0;
    double soundShindo2 = 5.0;
    qint64 soundPga1 = 100;  // gal
    qint64 soundPga2 = 400;
    bool showSnet = false;
    bool showKnet = true;
    bool showSeisjs = true;
    bool showPalert = true;
    bool showKma = true;
    bool hypoEnabled = true;
    bool showFault = true;
    bool showBoundary = true;
    bool showTsunamiArea = true;
    bool showPWave = true;
    bool showSWave = false;
    bool showStationLayer = true;
    bool showCityLabels = true;
    bool showShindoRanking = true;
    bool showShindoLegend = true;
    bool showLocalStationCard = true;
    bool showWaveCountdown = true;
    bool showStationLabels = true;
    bool hideStationOnEew = false;
    bool showQuakeInfoInEewView = true;
    bool showNmefcTsunami = true;
    bool showJmaTsunami = true;
    bool showNoaaTsunami = true;
    bool showCancelledTsunami = false;
    bool fetchNmefcCoastalRows = true;
    bool autoPopupAlerts = false;
    bool ttsEnabled = false;
    QString ttsLanguage = QStringLiteral("zh");
    QString ttsVoice;  // empty: automatic
    double ttsRate = 1.0;
    double ttsPitch = 1.0;
    double ttsVolume = 1.0;
    bool ttsVerbose = true;
    double stationMinShindo = -3.0;
    qint64 waveSegments = 48;
    qint64 themeSeed = 0;
    bool showDevWatermark = true;
    bool setupDone = false;
    qint64 termsAcceptedVersion = 0;
    // Plain text here: parsing settings.json does not check that it is a date.
    QString termsAcceptedAt;  // UTC ISO-8601
    QString appLanguage = QStringLiteral("zh");
    bool crashReporting = false;
    bool minimizeToTray = true;
    bool raiseOnAlert = true;
    bool notificationsEnabled = false;
    bool backgroundRefreshEnabled = true;
    bool eewFullScreenEnabled = true;
    double eewFullScreenShindo = 4.5;
    double eewFullScreenMag = 5.0;
    bool tsunamiFullScreenEnabled = true;
    qint64 tsunamiFullScreenLevel = 1;
    bool autoStartEnabled = true;
    bool dmdataEnabled = false;
    bool dmdataTakeoverEew = true;
    bool dmdataTakeoverEarthquake = true;
    bool dmdataTakeoverTsunami = true;
    bool obsEnabled = false;
    QString obsHost = QStringLiteral("127.0.0.1");
    // Read from any JSON number and truncated toward zero, so 4455.9 gives 4455.
    qint64 obsPort = 4455;
    // SettingsService::load() prefers the secure store's password to one found in the file, and
    // saving an empty one removes the store's entry.
    QString obsPassword;  // kept in the secure store, never in settings.json
    // Truncated like obsPort: 20.7 gives 20.
    qint64 obsTailSeconds = 20;
    bool obsMerge = true;
    QString obsFfmpegPath;  // empty: the default ffmpeg
    // The phone station's server listens on the user's network only when asked to.
    bool localStationEnabled = false;

    // A copy with the given fields replaced; absent ones keep their value.
    Settings copyWith(const Changes& changes) const;
};

// The fields copyWith can replace: all but tileSource, tsunamiMagThreshold,
// tsunamiIntThreshold, jmaMode, showDevWatermark, eewFullScreenShindo,
// eewFullScreenMag, tsunamiFullScreenLevel and autoStartEnabled.
struct Settings::Changes {
    // None means keep, which differs from a set but empty string: that one clears the name.
    std::optional<QString> localName;
    std::optional<QString> localLat;
    std::optional<QString> localLon;
    std::optional<QString> basemap;
    // A set false is a change like a set true; only an unset optional leaves the field alone.
    std::optional<bool> autoZoom;
    std::optional<bool> soundEnabled;
    std::optional<double> soundQuakeInfoThreshold;
    std::optional<double> soundShindo0;
    std::optional<double> soundShindo1;
    std::optional<double> soundShindo2;
    std::optional<qint64> soundPga1;
    std::optional<qint64> soundPga2;
    std::optional<bool> showSnet;
    std::optional<bool> showKnet;
    std::optional<bool> showSeisjs;
    std::optional<bool> showPalert;
    std::optional<bool> showKma;
    std::optional<bool> hypoEnabled;
    std::optional<bool> showFault;
    std::optional<bool> showBoundary;
    std::optional<bool> showTsunamiArea;
    std::optional<bool> showPWave;
    std::optional<bool> showSWave;
    std::optional<bool> showStationLayer;
    std::optional<bool> showCityLabels;
    std::optional<bool> showShindoRanking;
    std::optional<bool> showShindoLegend;
    std::optional<bool> showLocalStationCard;
    std::optional<bool> showWaveCountdown;
    std::optional<bool> showStationLabels;
    std::optional<bool> hideStationOnEew;
    std::optional<bool> showQuakeInfoInEewView;
    std::optional<bool> showNmefcTsunami;
    std::optional<bool> showJmaTsunami;
    std::optional<bool> showNoaaTsunami;
    std::optional<bool> showCancelledTsunami;
    std::optional<bool> fetchNmefcCoastalRows;
    std::optional<bool> autoPopupAlerts;
    std::optional<bool> ttsEnabled;
    std::optional<QString> ttsLanguage;
    // Setting an empty string goes back to the automatic voice.
    std::optional<QString> ttsVoice;
    std::optional<double> ttsRate;
    std::optional<double> ttsPitch;
    std::optional<double> ttsVolume;
    std::optional<bool> ttsVerbose;
    std::optional<double> stationMinShindo;
    std::optional<qint64> waveSegments;
    // A set 0 is stored as a value; it does not mean unchanged.
    std::optional<qint64> themeSeed;
    std::optional<bool> setupDone;
    std::optional<qint64> termsAcceptedVersion;
    std::optional<QString> termsAcceptedAt;
    std::optional<QString> appLanguage;
    std::optional<bool> crashReporting;
    std::optional<bool> minimizeToTray;
    std::optional<bool> raiseOnAlert;
    std::optional<bool> notificationsEnabled;
    std::optional<bool> backgroundRefreshEnabled;
    std::optional<bool> eewFullScreenEnabled;
    std::optional<bool> tsunamiFullScreenEnabled;
    std::optional<bool> dmdataEnabled;
    std::optional<bool> dmdataTakeoverEew;
    std::optional<bool> dmdataTakeoverEarthquake;
    std::optional<bool> dmdataTakeoverTsunami;
    std::optional<bool> obsEnabled;
    std::optional<QString> obsHost;
    std::optional<qint64> obsPort;
    // Set to an empty string, it clears the password, and the next save removes the entry from the
    // secure store.
    std::optional<QString> obsPassword;
    std::optional<qint64> obsTailSeconds;
    std::optional<bool> obsMerge;
    // Setting an empty string brings back the default ffmpeg.
    std::optional<QString> obsFfmpegPath;
    std::optional<bool> localStationEnabled;
};

}  // namespace varnek
