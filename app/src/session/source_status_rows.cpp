/*
 * Turns a snapshot of the sources' states into the rows of the status list, with texts in the
 * language asked for. builtIn() sets the order of the built-in rows and pluginRow() makes one row
 * for a plugin. A helper for each kind of source starts from row(), then fills in health, detail,
 * error and time. The functions work from their arguments and the constants here alone, reading no
 * provider or clock, so the same input gives the same rows.
 */
#include "session/source_status_rows.h"

#include <QTimeZone>

#include "plugins/plugin_catalog.h"

namespace varnek::source_status_rows {

namespace {

// Group names are the same in every language, unlike the titles. Probe rows do not use these
// constants but take their group from probe.kind.
constexpr QStringView kGroupService = u"服务";
constexpr QStringView kGroupWarning = u"预警";
constexpr QStringView kGroupStation = u"测站";
constexpr QStringView kGroupTsunami = u"海啸";
constexpr QStringView kGroupOther = u"其它";
constexpr QStringView kGroupPlugins = u"插件";

// Texts are given in the order Chinese, English, Japanese, Korean.
constexpr LocalizedText kKnetTitle{u"K-NET（NIED 实时震度）", u"K-NET (NIED realtime intensity)",
                                   u"K-NET（NIED リアルタイム震度）", u"K-NET (NIED 실시간 진도)"};
constexpr LocalizedText kLocalTitle{
    u"本地测站（手机 / iPad 局域网）", u"Local stations (phone / iPad LAN)",
    u"ローカル観測点（スマホ / iPad 局域网）", u"로컬 관측소 (폰 / iPad LAN)"};
constexpr LocalizedText kSnetTitle{u"S-net（海底测站）", u"S-net (seafloor stations)",
                                   u"S-net（海底観測点）", u"S-net (해저 관측소)"};
constexpr LocalizedText kSeisjsTitle{u"SeisJS（Wolfx 推送）", u"SeisJS (Wolfx push)",
                                     u"SeisJS（Wolfx 配信）", u"SeisJS (Wolfx 푸시)"};
constexpr LocalizedText kPalertTitle{u"P-Alert（中国台湾中研院）",
                                     u"P-Alert (Taiwan Academia Sinica)",
                                     u"P-Alert（台湾・中研院）", u"P-Alert (대만 중연원)"};
constexpr LocalizedText kKmaTitle{u"KMA PEWS（韩国气象厅）",
                                  u"KMA PEWS (Korea Meteorological Administration)",
                                  u"KMA PEWS（韓国気象庁）", u"KMA PEWS (대한민국 기상청)"};
constexpr LocalizedText kFdsnTitle{
    u"FDSN / SeedLink（实时波形）", u"FDSN / SeedLink (realtime waveforms)",
    u"FDSN / SeedLink（リアルタイム波形）", u"FDSN / SeedLink (실시간 파형)"};
constexpr LocalizedText kNmefcTitle{
    u"NMEFC（自然资源部海洋预报台）", u"NMEFC (MNR marine forecast)",
    u"NMEFC（自然資源部海洋予報台）", u"NMEFC (자연자원부 해양예보대)"};
constexpr LocalizedText kJmaTsunamiTitle{u"JMA 津波（防灾信息 XML）",
                                         u"JMA tsunami (disaster info XML)",
                                         u"JMA 津波（防災情報 XML）", u"JMA 쓰나미 (방재정보 XML)"};
constexpr LocalizedText kJmaXmlTitle{u"JMA XML（地震・火山情报）",
                                     u"JMA XML (earthquake & volcano info)",
                                     u"JMA XML（地震・火山情報）", u"JMA XML (지진·화산 정보)"};
constexpr LocalizedText kNtpTitle{u"时间同步（NTP）", u"Time sync (NTP)", u"時刻同期（NTP）",
                                  u"시간 동기화(NTP)"};
constexpr LocalizedText kHypoTitle{u"本地震源推算", u"Local hypocenter estimation",
                                   u"ローカル震源推定", u"로컬 진원 추정"};
constexpr LocalizedText kPluginsTitle{u"插件", u"Plugins", u"プラグイン", u"플러그인"};

// Texts with %1 (and %2) standing for whole numbers.
constexpr LocalizedText kCount{u"%1 条", u"%1 items", u"%1 件", u"%1건"};
constexpr LocalizedText kContracts{u"契约 %1 项", u"%1 contracts", u"契約 %1 件", u"계약 %1건"};
constexpr LocalizedText kTelegrams{u"电文 %1 条", u"%1 telegrams", u"電文 %1 通", u"전문 %1건"};
constexpr LocalizedText kStations{u"%1 站", u"%1 stations", u"%1 観測点", u"%1 관측소"};
// This and the frame age below carry their own separator and spaces, because they are appended
// straight to a detail.
constexpr LocalizedText kChart{u" · 图 ", u" · chart ", u" · 図 ", u" · 도표 "};
constexpr LocalizedText kFrameAge{u" · 帧龄 ", u" · age ", u" · 経過 ", u" · 지연 "};
constexpr LocalizedText kEnabled{u"已启用", u"Enabled", u"有効", u"사용 중"};
constexpr LocalizedText kDisabled{u"已关闭", u"Disabled", u"無効", u"꺼짐"};
// The markers are filled by number and not by position, so a translation may swap %1 and %2.
constexpr LocalizedText kSeisjsDetail{u"收到 %1 站 · 显示 %2 站", u"%1 received · %2 shown",
                                      u"受信 %1 · 表示 %2", u"수신 %1 · 표시 %2"};
constexpr LocalizedText kPalertDetail{u"内置 %1 站 · 在报 %2 站", u"%1 built-in · %2 reporting",
                                      u"内蔵 %1 · 通報中 %2", u"내장 %1 · 보고 중 %2"};
constexpr LocalizedText kServiceNotRunning{u"服务未启动", u"Service not running",
                                           u"サービスが起動していません", u"서비스 미실행"};
constexpr LocalizedText kLocalDetail{u"%1 个连接 · %2 样本", u"%1 connections · %2 samples",
                                     u"%1 接続 · %2 サンプル", u"%1개 연결 · %2 샘플"};
constexpr LocalizedText kFdsnDetail{u"所有版本均已强制关闭，不可启用",
                                    u"All versions are force-disabled and cannot be enabled",
                                    u"すべてのバージョンが強制無効化されており有効にできません",
                                    u"모든 버전이 강제 비활성화되어 켤 수 없습니다"};
constexpr LocalizedText kUpdated{u" · 已更新", u" · Updated", u" · 更新済み", u" · 업데이트됨"};
constexpr LocalizedText kNotSynced{u"未对时（用本机时间）", u"Not synced (uses local time)",
                                   u"未同期（端末時刻を使用）", u"미동기화(로컬 시간 사용)"};
constexpr LocalizedText kSynced{u"已对时", u"Synced", u"同期済み", u"동기화됨"};
constexpr LocalizedText kOffset{u"偏差 %1 ms", u"offset %1 ms", u"偏差 %1 ms", u"오차 %1 ms"};
constexpr LocalizedText kHypoDetail{u"检知门槛自适应（按每站本底噪声判定）",
                                    u"Adaptive detection threshold (per-station background noise)",
                                    u"検知しきい値の適応（観測点ごとの背景ノイズ）",
                                    u"검지 임계값 적응(관측소별 배경 잡음)"};

const QString kJoin = QStringLiteral(" · ");

QString text(const LocalizedText& texts, TextLanguage language) {
    return texts.in(language).toString();
}

// The number replaces %1: kCount in English with 12 gives "12 items".
QString numbered(const LocalizedText& texts, TextLanguage language, qint64 n) {
    return text(texts, language).arg(n);
}

// The first arg() fills %1 and the second %2, so the order of the numbers matters: kSeisjsDetail
// with 40 and 12 reads "40 received · 12 shown". Digits contain no marker, so the second call
// cannot hit the text put in by the first.
QString numbered(const LocalizedText& texts, TextLanguage language, qint64 n, qint64 m) {
    return text(texts, language).arg(n).arg(m);
}

// An empty string counts as no text, so an error that is set but blank does not turn a row to
// error.
bool hasText(const std::optional<QString>& value) {
    return value && !value->isEmpty();
}

// No time stays no time, so a source that never answered is not dated 1970. The milliseconds are
// read as UTC.
std::optional<QDateTime> instant(const std::optional<qint64>& epochMs) {
    if (!epochMs) {
        return std::nullopt;
    }
    return QDateTime::fromMSecsSinceEpoch(*epochMs, QTimeZone::utc());
}

// Health, detail, error and time keep the entry's defaults until a caller sets them.
SourceStatusEntry row(QStringView id, QStringView group, QString title) {
    SourceStatusEntry entry;
    entry.id = id.toString();
    entry.group = group.toString();
    entry.title = std::move(title);
    return entry;
}

SourceStatusEntry cloudRow(const BuiltInInputs& in) {
    SourceStatusEntry entry = row(u"cloud-api", kGroupService, in.serviceHost);
    // Three cases: no fetch result yet leaves the health at its default, true is ok and false is
    // error. The condition tests only whether a result is there, so the value has to be read
    // separately.
    if (in.cloudFetchSucceeded) {
        entry.health = *in.cloudFetchSucceeded ? SourceHealth::ok : SourceHealth::error;
    }
    return entry;
}

SourceStatusEntry dmdataRow(const DmdataRowInputs& dmdata, TextLanguage language) {
    SourceStatusEntry entry = row(u"dmdata", kGroupWarning, kDmdataTitle.toString());
    // Only a lost connection is an error. While connected, a remaining lastError lowers the row to
    // idle, and its text is still passed on below.
    if (!dmdata.connected) {
        entry.health = SourceHealth::error;
    } else {
        entry.health = hasText(dmdata.lastError) ? SourceHealth::idle : SourceHealth::ok;
    }
    // Message, contracts and telegrams are joined by dots: with 2 and 15 the English row ends in
    // "2 contracts · 15 telegrams".
    entry.detail = dmdata.message + kJoin + numbered(kContracts, language, dmdata.validContracts) +
                   kJoin + numbered(kTelegrams, language, dmdata.telegramCount);
    entry.error = dmdata.lastError;
    entry.updatedAt = dmdata.lastTelegramAt;
    return entry;
}

// The prefix keeps probe ids apart from the fixed ones: a probe labelled "knet" becomes
// "agg_knet".
SourceStatusEntry probeRow(const SourceProbe& probe, TextLanguage language) {
    SourceStatusEntry entry =
        row(QString(QStringLiteral("agg_") + probe.label), probe.kind, probe.label);
    // A status text outweighs the ok flag: a probe with both is shown as an error. Without text, a
    // probe that is not ok is merely idle.
    if (hasText(probe.status)) {
        entry.health = SourceHealth::error;
        entry.error = probe.status;
    } else {
        entry.health = probe.ok ? SourceHealth::ok : SourceHealth::idle;
    }
    // Only catalogue probes show a count; the others keep an empty-handed detail as row() left it.
    if (probe.kind == SourceProbe::kCatalogKind) {
        entry.detail = countText(probe.count, language);
    }
    entry.updatedAt = instant(probe.lastAt);
    return entry;
}

// Health, error and time of a remote station source; the caller writes the detail.
SourceStatusEntry stationRow(QStringView id, const LocalizedText& title, bool enabled,
                             const StationSourceStatus& source, TextLanguage language) {
    SourceStatusEntry entry = row(id, kGroupStation, text(title, language));
    // The order decides: a source switched off is disabled even if it has an error, and an error
    // outweighs a frame received earlier. A source that is on but has no frame yet is idle.
    if (!enabled) {
        entry.health = SourceHealth::disabled;
    } else if (hasText(source.error)) {
        entry.health = SourceHealth::error;
    } else {
        entry.health = source.frame ? SourceHealth::ok : SourceHealth::idle;
    }
    // Passed on whatever the health, so a disabled row can still carry the last error.
    entry.error = source.error;
    if (source.frame) {
        entry.updatedAt = QDateTime::fromMSecsSinceEpoch(source.frame->at, QTimeZone::utc());
    }
    return entry;
}

// Zero before the first frame, so details can always show a number.
int stationCount(const StationSourceStatus& source) {
    return source.frame ? source.frame->stationCount : 0;
}

// Before the first frame the detail is just "0 stations". With one it grows to, say, "900 stations
// · chart 12:00:00 · age 2s".
QString knetDetail(const StationSourceStatus& knet, TextLanguage language) {
    QString detail = numbered(kStations, language, stationCount(knet));
    if (!knet.frame) {
        return detail;
    }
    // The chart time is shown in Japan's time whatever the computer's zone. The fixed offset of 9
    // * 3600 = 32400 seconds is enough because Japan has no summer time: a frame at 03:00:00 UTC
    // reads 12:00:00.
    const QDateTime japan = QDateTime::fromMSecsSinceEpoch(knet.frame->at, QTimeZone(9 * 3600));
    detail += text(kChart, language) + japan.toString(QStringLiteral("HH:mm:ss"));
    // Tests whether a lag is known, not its size, so a lag of zero is shown as "0s".
    if (knet.frame->lagSeconds) {
        detail +=
            text(kFrameAge, language) + QString::number(*knet.frame->lagSeconds) + QLatin1Char('s');
    }
    return detail;
}

SourceStatusEntry localStationRow(const LocalStationStatus& local, TextLanguage language) {
    SourceStatusEntry entry = row(u"local_station", kGroupStation, text(kLocalTitle, language));
    // No setting is consulted here: a server that is not running shows as an error, never as
    // disabled. Its own error text serves as the detail if there is one, otherwise the general
    // notice does.
    if (!local.running) {
        entry.health = SourceHealth::error;
        entry.detail = hasText(local.error) ? *local.error : text(kServiceNotRunning, language);
        entry.error = local.error;
    } else {
        entry.health = local.live ? SourceHealth::ok : SourceHealth::idle;
        entry.detail = numbered(kLocalDetail, language, local.clients, local.samples);
    }
    // Set in both branches, so a stopped server still shows when its last packet came.
    entry.updatedAt = instant(local.lastPacketAt);
    return entry;
}

SourceStatusEntry pollRow(QStringView id, QStringView group, QString title, const PollStatus& poll,
                          TextLanguage language) {
    SourceStatusEntry entry = row(id, group, std::move(title));
    // A present error outweighs an earlier success, but okAt still gives the time below: a failing
    // row tells when the poll last worked.
    if (hasText(poll.error)) {
        entry.health = SourceHealth::error;
    } else {
        entry.health = poll.okAt ? SourceHealth::ok : SourceHealth::idle;
    }
    entry.detail = countText(poll.count, language);
    entry.error = poll.error;
    entry.updatedAt = instant(poll.okAt);
    return entry;
}

SourceStatusEntry tsunamiRow(QStringView id, QString title, bool enabled, const PollStatus& poll,
                             TextLanguage language) {
    // Built as an ordinary poll row first; switching the source off then replaces only the health,
    // so count, error and time remain visible.
    SourceStatusEntry entry = pollRow(id, kGroupTsunami, std::move(title), poll, language);
    if (!enabled) {
        entry.health = SourceHealth::disabled;
    }
    return entry;
}

SourceStatusEntry ntpRow(const TimeSyncStatus& sync, TextLanguage language) {
    SourceStatusEntry entry = row(u"ntp", kGroupOther, text(kNtpTitle, language));
    // Without a host the word for "synced" takes its place, as in "Synced · offset -12 ms". Not
    // being synced is idle and not an error, even if an error text is passed on.
    if (sync.synced) {
        entry.health = SourceHealth::ok;
        entry.detail = (hasText(sync.host) ? *sync.host : text(kSynced, language)) + kJoin +
                       numbered(kOffset, language, sync.offsetMs);
    } else {
        entry.health = SourceHealth::idle;
        entry.detail = text(kNotSynced, language);
    }
    entry.error = sync.error;
    entry.updatedAt = instant(sync.lastSuccessMs);
    return entry;
}

SourceStatusEntry hypoRow(bool enabled, int trackedStations, TextLanguage language) {
    SourceStatusEntry entry = row(u"hypo", kGroupOther, text(kHypoTitle, language));
    if (enabled) {
        entry.health = SourceHealth::ok;
        // The number of tracked stations is appended bare, without a unit.
        entry.detail = text(kHypoDetail, language) + kJoin + QString::number(trackedStations);
    } else {
        entry.health = SourceHealth::disabled;
        entry.detail = text(kDisabled, language);
    }
    return entry;
}

}  // namespace

// Shared by the probe and poll rows here, and callable from outside, so that counts read alike.
QString countText(qint64 count, TextLanguage language) {
    return numbered(kCount, language, count);
}

// The order of the append calls is the order of the rows. Helpers return finished rows except for
// the stations, whose detail is written here because each source words it differently.
SourceStatusList builtIn(const BuiltInInputs& in) {
    const TextLanguage language = in.language;
    const Settings& settings = in.settings;
    SourceStatusList rows;
    rows.append(cloudRow(in));
    // Without DMDATA input the row is left out altogether, not shown as disabled.
    if (in.dmdata) {
        rows.append(dmdataRow(*in.dmdata, language));
    }
    for (const SourceProbe& probe : in.probes) {
        rows.append(probeRow(probe, language));
    }

    SourceStatusEntry knet = stationRow(u"knet", kKnetTitle, settings.showKnet, in.knet, language);
    knet.detail = knetDetail(in.knet, language);
    rows.append(knet);
    rows.append(localStationRow(in.localStation, language));
    SourceStatusEntry snet = stationRow(u"snet", kSnetTitle, settings.showSnet, in.snet, language);
    // Tells only whether the source is switched on; the station count is not shown for it.
    snet.detail = text(settings.showSnet ? kEnabled : kDisabled, language);
    rows.append(snet);
    SourceStatusEntry seisjs =
        stationRow(u"seisjs", kSeisjsTitle, settings.showSeisjs, in.seisjs, language);
    // The first number comes from the last frame, the second from the caller, so the two can
    // differ.
    seisjs.detail = numbered(kSeisjsDetail, language, stationCount(in.seisjs), in.seisjsShown);
    rows.append(seisjs);
    SourceStatusEntry palert =
        stationRow(u"palert", kPalertTitle, settings.showPalert, in.palert, language);
    // The first number is the frame's station count, the second how many of those are online; both
    // are 0 without a frame.
    palert.detail = numbered(kPalertDetail, language, stationCount(in.palert),
                             in.palert.frame ? in.palert.frame->onlineCount : 0);
    rows.append(palert);
    SourceStatusEntry kma = stationRow(u"kma_pews", kKmaTitle, settings.showKma, in.kma, language);
    kma.detail = numbered(kStations, language, stationCount(in.kma));
    rows.append(kma);
    // No health is set, so the entry's default stands and the detail alone tells the state.
    SourceStatusEntry fdsn = row(u"fdsn", kGroupStation, text(kFdsnTitle, language));
    fdsn.detail = text(kFdsnDetail, language);
    rows.append(fdsn);

    rows.append(tsunamiRow(u"nmefc", text(kNmefcTitle, language), settings.showNmefcTsunami,
                           in.nmefc, language));
    rows.append(tsunamiRow(u"jma_tsunami", text(kJmaTsunamiTitle, language),
                           settings.showJmaTsunami, in.jmaTsunami, language));
    // This title comes ready-made from the caller and is not translated here.
    rows.append(
        tsunamiRow(u"noaa_tsunami", in.noaaTitle, settings.showNoaaTsunami, in.noaa, language));
    SourceStatusEntry jmaXml =
        pollRow(u"jma_xml_eqvol", kGroupWarning, text(kJmaXmlTitle, language), in.jmaXml, language);
    // Depends on there having been a success at some time, not on the last poll: after a later
    // failure the row is in error and may still read "5 items · Updated".
    if (in.jmaXml.okAt) {
        jmaXml.detail += text(kUpdated, language);
    }
    rows.append(jmaXml);
    rows.append(ntpRow(in.timeSync, language));
    rows.append(hypoRow(settings.hypoEnabled, in.trackedStations, language));
    return rows;
}

SourceStatusEntry pluginRow(const QString& id, const QString& name, const PluginState& state,
                            TextLanguage language) {
    SourceStatusEntry entry = row(QString(QStringLiteral("plugin:") + id), kGroupPlugins,
                                  text(kPluginsTitle, language) + kJoin + name);
    // There is no default case, so a compiler that checks enum switches can point out a health
    // value added later. A starting plugin is shown as idle.
    switch (state.health) {
        case PluginHealth::ok:
            entry.health = SourceHealth::ok;
            break;
        case PluginHealth::error:
            entry.health = SourceHealth::error;
            break;
        case PluginHealth::starting:
        case PluginHealth::idle:
            entry.health = SourceHealth::idle;
            break;
        case PluginHealth::disabled:
            entry.health = SourceHealth::disabled;
            break;
    }
    // Message and error are the plugin state's own and are passed on untranslated; only the title
    // follows the language.
    entry.detail = state.message;
    entry.error = state.lastError;
    entry.updatedAt = state.lastUpdate;
    return entry;
}

}  // namespace varnek::source_status_rows
