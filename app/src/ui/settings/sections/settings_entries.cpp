/*
 * Builds the entries that lead from the settings panel to other places, either as a list of rows
 * or partly as compact chips. A shared helper creates each entry with its name, look, enabled
 * state and click action; the caller then decides where it goes. The policy decides which entries
 * are enabled, while the subtitles show live state: the source counts through showRows, the DMDATA
 * text through the followed settings. The pointer returned by add lets the panel call showRows
 * again when new rows arrive, and it must be given the same form as before.
 */
#include "ui/settings/sections/settings_entries.h"

#include <QGridLayout>
#include <QWidget>

#include "texts/app_display_name.h"
#include "theme/app_theme.h"
#include "ui/settings/sections/settings_entry_row.h"
#include "ui/settings/sections/settings_page_builder.h"
#include "ui/widgets/view_theme.h"

namespace varnek::settings_entries {

using namespace Qt::StringLiterals;

namespace {

// The app name goes between this and the suffix, because word order differs: English has its word
// before the name, Japanese and Korean after it. Needed spaces are part of the texts.
constexpr LocalizedText kAboutPrefix{u"关于", u"About ", u"", u""};
constexpr LocalizedText kAboutSuffix{u"", u"", u"について", u" 정보"};
constexpr LocalizedText kAccountEntry{u"账户与更新", u"Account & updates", u"アカウントと更新",
                                      u"계정 및 업데이트"};
constexpr LocalizedText kStatusEntry{u"数据源状态", u"Source status", u"データソース状態",
                                     u"데이터 소스 상태"};
constexpr LocalizedText kStatusGlance{
    u"各数据源通断一览", u"Connectivity of every data source at a glance",
    u"各データソースの接続状況を一覧表示", u"각 데이터 소스의 연결 상태 한눈에 보기"};
constexpr LocalizedText kPluginsEntry{u"插件", u"Plugins", u"プラグイン", u"플러그인"};
constexpr LocalizedText kPluginsSubtitle{
    u"用 .vke 扩展数据、地图叠加、信息卡与自动化",
    u"Extend data, map overlays, info cards and automation with .vke",
    u".vke でデータ、地図オーバーレイ、情報カード、自動化を拡張",
    u".vke로 데이터, 지도 오버레이, 정보 카드, 자동화 확장"};
constexpr LocalizedText kPluginsChip{u"管理 .vke 扩展", u"Manage .vke extensions",
                                     u".vke 拡張を管理", u".vke 확장 관리"};
constexpr LocalizedText kDmdataEntry{u"付费数据源", u"paid data source", u"有料データソース",
                                     u"유료 데이터 소스"};
constexpr LocalizedText kDmdataOn{
    u"已启用 · 按契约接管 JMA 免费源", u"Enabled · takes over free JMA source by contract",
    u"有効 · 契約に基づき無料 JMA ソースを引き継ぎ", u"사용 중 · 계약에 따라 무료 JMA 소스 인수"};
constexpr LocalizedText kDmdataOff{u"绑定账号后按契约取代内置免费 JMA 源",
                                   u"Bind account to replace the built-in free JMA source by "
                                   u"contract",
                                   u"アカウントを連携すると内蔵の無料 JMA ソースを置換",
                                   u"계정 연동 시 내장 무료 JMA 소스를 교체"};
constexpr LocalizedText kDmdataChipOff{
    u"绑定账号 / 契约 / 分项接管", u"Bind account / contracts / per-item takeover",
    u"アカウント連携 / 契約 / 項目別引き継ぎ", u"계정 연동 / 계약 / 항목별 인수"};
constexpr LocalizedText kWizardEntry{u"重新运行设置向导", u"Run setup wizard again",
                                     u"セットアップウィザードを再実行", u"설정 마법사 다시 실행"};
constexpr LocalizedText kWizardSubtitle{
    u"所在地 / 语言与语音 / 提示音阈值 / 数据源",
    u"Location / language & voice / alert thresholds / data sources",
    u"所在地 / 言語と音声 / 警報音のしきい値 / データソース",
    u"위치 / 언어 및 음성 / 경보음 기준 / 데이터 소스"};
constexpr QStringView kDmdataServiceName = u"DMDATA";

// Being enabled outranks the form: both forms then show the same text. Only while it is off does
// the chip get its own, shorter wording.
QString dmdataSubtitle(bool enabled, TextLanguage language, Form form) {
    if (enabled) {
        return kDmdataOn.in(language).toString();
    }
    return (form == Form::quick ? kDmdataChipOff : kDmdataOff).in(language).toString();
}

// Counts rows whose health is exactly error. A row that is neither ok nor error appears in neither
// count, only in the total.
int errorCount(const SourceStatusList& rows) {
    return int(std::count_if(rows.begin(), rows.end(), [](const SourceStatusEntry& row) {
        return row.health == SourceHealth::error;
    }));
}

// Creates an entry without adding it to a layout, so that add can place it in the list or among
// the chips. The page is its first parent.
SettingsEntryRow* entry(SettingsPageBuilder& page, const char* name, const QString& icon,
                        const QString& title, const QString& subtitle, Form form,
                        const std::function<void()>& action, bool enabled = true) {
    auto* row = new SettingsEntryRow(
        icon, title, subtitle,
        form == Form::quick ? SettingsEntryRow::Look::chip : SettingsEntryRow::Look::row,
        page.page());
    // The prefix tells the two forms apart by object name: "plugins" as a row, "quick:plugins" as
    // a chip.
    row->setObjectName((form == Form::quick ? QStringLiteral("quick:") : QString()) +
                       QString::fromLatin1(name));
    row->setEnabled(enabled);
    // The action is copied into the lambda, since the caller's Actions may be gone by the time of
    // a click. Calling an empty std::function throws, hence the test. With the row as context, the
    // connection ends when the row is destroyed.
    QObject::connect(row, &QAbstractButton::clicked, row, [action] {
        if (action) {
            action();
        }
    });
    return row;
}

}  // namespace

// With 12 rows, 9 of them ok and 2 in error, English gives "12 sources · 9 ok · 2 error". The last
// row is in another state, so the two counts need not add up to the total.
QString statusSubtitle(const SourceStatusList& rows, TextLanguage language, Form form) {
    if (rows.isEmpty()) {
        return kStatusGlance.in(language).toString();
    }
    const QString n = QString::number(rows.size());
    const QString ok =
        QString::number(std::count_if(rows.begin(), rows.end(), [](const SourceStatusEntry& row) {
            return row.health == SourceHealth::ok;
        }));
    const QString err = QString::number(errorCount(rows));
    // The chip drops the leading word in Korean and Japanese and uses a shorter phrase in Chinese;
    // the English text is the same in both forms.
    const bool quick = form == Form::quick;
    switch (language) {
        case TextLanguage::en:
            return n + u" sources · "_s + ok + u" ok · "_s + err + u" error"_s;
        case TextLanguage::ko:
            return (quick ? QString() : QStringLiteral("총 ")) + n + u"개 소스 · 정상 "_s + ok +
                   u" · 오류 "_s + err;
        case TextLanguage::ja:
            return (quick ? QString() : QStringLiteral("全 ")) + n + u" ソース · 正常 "_s + ok +
                   u" · 異常 "_s + err;
        // Chinese leaves the switch and uses the return after it, which also gives the function a
        // result for a value outside the listed languages.
        case TextLanguage::zh:
            break;
    }
    return n + (quick ? QStringLiteral(" 源 · 正常 ") : QStringLiteral(" 个源 · 正常 ")) + ok +
           u" · 异常 "_s + err;
}

// Used for the first fill in add and for later refreshes, so each state has to be set in full and
// nothing may rely on what was shown before.
void showRows(SettingsEntryRow& entry, const SourceStatusList& rows, TextLanguage language,
              Form form) {
    entry.setSubtitle(statusSubtitle(rows, language, form));
    if (form == Form::quick) {
        const ColorScheme& colors = viewTheme(entry)->colors;
        // One row in error is enough for the error colour. The primary colour is set explicitly
        // otherwise, or a chip would stay marked after its sources recover. The row form keeps its
        // icon colour.
        entry.setIconColor(errorCount(rows) >= 1 ? colors.error : colors.primary);
    }
}

Shown add(SettingsPageBuilder& page, Form form, const CloudPolicy& policy,
          const SourceStatusList& rows, const Actions& actions) {
    const TextLanguage language = page.language();
    const bool statusOpen = policy.allows(QStringLiteral("sourceStatus"));
    const bool pluginsOpen = policy.allows(QStringLiteral("plugins"));
    // Needs both permissions: the feature itself and the data source of the same name. Either one
    // being closed disables the entry.
    const bool dmdataOpen =
        policy.allows(QStringLiteral("dmdata")) && policy.source(QStringLiteral("dmdata"));
    const QString appName = kAppDisplayName.in(language).toString();
    // About and account are full rows in both forms and are not gated, so they pass Form::entries
    // instead of the requested form.
    page.add(entry(page, "about", QStringLiteral("info"),
                   page.text(kAboutPrefix) + appName + page.text(kAboutSuffix), {}, Form::entries,
                   actions.about));
    page.add(entry(page, "account", QStringLiteral("account_circle"), page.text(kAccountEntry), {},
                   Form::entries, actions.account));

    // The three entries below are created before the forms part ways, because both use them; only
    // their look and their place differ.
    Shown shown;
    shown.sourceStatus = entry(page, "sourceStatus", QStringLiteral("sensors"),
                               page.text(kStatusEntry), {}, form, actions.sourceStatus, statusOpen);
    // Fills in the subtitle left empty at creation and, for a chip, the icon colour.
    showRows(*shown.sourceStatus, rows, language, form);
    SettingsEntryRow* plugins =
        entry(page, "plugins", QStringLiteral("extension"), page.text(kPluginsEntry),
              page.text(form == Form::quick ? kPluginsChip : kPluginsSubtitle), form,
              actions.plugins, pluginsOpen);
    SettingsEntryRow* dmdata = entry(page, "dmdata", QStringLiteral("dns"),
                                     kDmdataServiceName.toString() + u' ' + page.text(kDmdataEntry),
                                     {}, form, actions.dmdata, dmdataOpen);
    // The subtitle comes from the settings handed to this callback, not from a value read once.
    // Language and form are captured by value, so the text keeps the language the page had when it
    // was built.
    page.follow([dmdata, language, form](const Settings& settings) {
        dmdata->setSubtitle(dmdataSubtitle(settings.dmdataEnabled, language, form));
    });
    if (form == Form::entries) {
        page.add(shown.sourceStatus);
        page.add(plugins);
        page.add(dmdata);
        // An empty function converts to false, so the caller leaves the wizard row out by not
        // setting the action.
        if (actions.wizard) {
            page.add(entry(page, "startWizard", QStringLiteral("replay"), page.text(kWizardEntry),
                           page.text(kWizardSubtitle), Form::entries, actions.wizard));
        }
        return shown;
    }
    // Two equal chips above a full-width one.
    auto* chips = new QWidget(page.page());
    chips->setObjectName(QStringLiteral("quickEntries"));
    auto* grid = new QGridLayout(chips);
    grid->setContentsMargins(0, 4, 0, 4);
    grid->setSpacing(8);
    // The helper made the page their parent. They move into the container, so the page receives a
    // single widget that owns all three.
    for (SettingsEntryRow* chip : {shown.sourceStatus, plugins, dmdata}) {
        chip->setParent(chips);
    }
    grid->addWidget(shown.sourceStatus, 0, 0);
    grid->addWidget(plugins, 0, 1);
    // Row 1, column 0, one row high and two columns wide.
    grid->addWidget(dmdata, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    page.add(chips);
    return shown;
}

}  // namespace varnek::settings_entries
