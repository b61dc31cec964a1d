#include "ui/settings/settings_panel.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "services/audio_service.h"
#include "services/tts/tts_service.h"
#include "texts/localized_text.h"
#include "texts/obs_str.h"
#include "theme/app_theme.h"
#include "ui/obs_settings_tile.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/source_status/source_status_page.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/view_language.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kPanelTitle{u"设置", u"Settings", u"設定", u"설정"};
constexpr LocalizedText kPanelClose{u"关闭", u"Close", u"閉じる", u"닫기"};
constexpr LocalizedText kSaveAndClose{u"保存并关闭", u"Save and close", u"保存して閉じる",
                                      u"저장 후 닫기"};
constexpr LocalizedText kLocationSection{u"位置", u"Location", u"位置", u"위치"};
constexpr LocalizedText kPickOnMap{u"在地图上标点", u"Pick on the map", u"地図上で指定",
                                   u"지도에서 선택"};
constexpr LocalizedText kNoLocation{u"未设置", u"Not set", u"未設定", u"설정 안 됨"};
constexpr LocalizedText kAlertsSection{u"提醒", u"Alerts", u"通知", u"알림"};
constexpr LocalizedText kSoundSwitch{u"警报声音", u"Alert sounds", u"警報音", u"경보음"};
constexpr LocalizedText kSpeechSwitch{u"语音播报", u"Spoken alerts", u"音声読み上げ", u"음성 안내"};
constexpr LocalizedText kSoundTest{u"试听警报声", u"Test the alert sound", u"警報音を試聴",
                                   u"경보음 테스트"};
constexpr LocalizedText kSpeechTest{u"试听语音", u"Test the voice", u"音声を試聴", u"음성 테스트"};
constexpr LocalizedText kMapSection{u"地图卡片", u"Map cards", u"地図カード", u"지도 카드"};
constexpr LocalizedText kLegendSwitch{u"震度图例", u"Intensity legend", u"震度凡例", u"진도 범례"};
constexpr LocalizedText kRankingSwitch{u"实时排行", u"Live ranking", u"リアルタイムランキング",
                                       u"실시간 순위"};
constexpr LocalizedText kLocalCardSwitch{u"本地测站卡片", u"Local station card",
                                         u"ローカル観測点カード", u"로컬 관측소 카드"};
constexpr LocalizedText kSystemSection{u"系统", u"System", u"システム", u"시스템"};
constexpr LocalizedText kTraySwitch{u"关闭时最小化到托盘", u"Minimize to the tray on close",
                                    u"閉じるとトレイに最小化", u"닫을 때 트레이로 최소화"};
constexpr LocalizedText kCrashSwitch{u"发送崩溃报告", u"Send crash reports",
                                     u"クラッシュレポートを送信", u"충돌 보고서 보내기"};
constexpr LocalizedText kSourceStatus{u"数据源状态", u"Source status", u"データソース状態",
                                      u"데이터 소스 상태"};
constexpr LocalizedText kSourcesHealthy{u"正常", u"healthy", u"正常", u"정상"};
constexpr LocalizedText kSourcesFailing{u"异常", u"failing", u"異常", u"이상"};
constexpr LocalizedText kRestartWizard{u"重新运行设置向导", u"Run the setup wizard again",
                                       u"セットアップウィザードを再実行", u"설정 마법사 다시 실행"};

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    return label;
}

}  // namespace

SettingsPanel::SettingsPanel(Settings settings, CloudPolicy policy, SourceStatusList rows,
                             AudioService* audio, TtsService* tts, ObsRecorder* obs, bool embedded,
                             SettingsPanelActions actions, Clock& clock, QWidget* parent)
    : QWidget(parent),
      m_settings(std::move(settings)),
      m_policy(std::move(policy)),
      m_rows(std::move(rows)),
      m_audio(audio),
      m_tts(tts),
      m_obs(obs),
      m_embedded(embedded),
      m_actions(std::move(actions)),
      m_clock(clock),
      m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("settingsPanel"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_pages);
    m_pages->addWidget(mainPage());
    if (!m_embedded && parent != nullptr) {
        parent->installEventFilter(this);
        placeInParent();
    }
}

QWidget* SettingsPanel::mainPage() {
    const TextLanguage language = viewLanguage(parentWidget() != nullptr ? *parentWidget() : *this);
    const auto text = [language](const LocalizedText& localized) {
        return localized.in(language).toString();
    };
    auto* page = new QWidget(m_pages);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);

    auto* bar = new QHBoxLayout;
    bar->addWidget(sectionTitle(text(kPanelTitle), page), 1);
    auto* close = new IconButton(QStringLiteral("close"), text(kPanelClose), page);
    close->setObjectName(QStringLiteral("close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.close) {
            m_actions.close();
        }
    });
    bar->addWidget(close);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    list->addWidget(sectionTitle(text(kLocationSection), body));
    m_location = new QLabel(body);
    m_location->setObjectName(QStringLiteral("location"));
    m_location->setWordWrap(true);
    list->addWidget(m_location);
    showLocation();
    auto* pick = new QPushButton(text(kPickOnMap), body);
    pick->setObjectName(QStringLiteral("pickLocation"));
    connect(pick, &QPushButton::clicked, this, [this] {
        if (m_actions.pickLocation) {
            m_actions.pickLocation();
        }
    });
    list->addWidget(pick, 0, Qt::AlignLeft);

    list->addWidget(sectionTitle(text(kAlertsSection), body));
    addSwitch(body, QStringLiteral("soundEnabled"), text(kSoundSwitch), &Settings::soundEnabled);
    if (m_audio != nullptr) {
        auto* test = new QPushButton(text(kSoundTest), body);
        test->setObjectName(QStringLiteral("soundTest"));
        connect(test, &QPushButton::clicked, this, [this] { m_audio->test(SoundId::eewAlert); });
        list->addWidget(test, 0, Qt::AlignLeft);
    }
    addSwitch(body, QStringLiteral("ttsEnabled"), text(kSpeechSwitch), &Settings::ttsEnabled);
    if (m_tts != nullptr) {
        auto* preview = new QPushButton(text(kSpeechTest), body);
        preview->setObjectName(QStringLiteral("speechTest"));
        connect(preview, &QPushButton::clicked, this, [this] { m_tts->preview(); });
        list->addWidget(preview, 0, Qt::AlignLeft);
    }

    list->addWidget(sectionTitle(text(kMapSection), body));
    addSwitch(body, QStringLiteral("showShindoLegend"), text(kLegendSwitch),
              &Settings::showShindoLegend);
    addSwitch(body, QStringLiteral("showShindoRanking"), text(kRankingSwitch),
              &Settings::showShindoRanking);
    addSwitch(body, QStringLiteral("showLocalStationCard"), text(kLocalCardSwitch),
              &Settings::showLocalStationCard);

    list->addWidget(sectionTitle(text(kSystemSection), body));
    addSwitch(body, QStringLiteral("minimizeToTray"), text(kTraySwitch), &Settings::minimizeToTray);
    addSwitch(body, QStringLiteral("crashReporting"), text(kCrashSwitch),
              &Settings::crashReporting);

    auto* status = new QPushButton(text(kSourceStatus), body);
    status->setObjectName(QStringLiteral("sourceStatus"));
    connect(status, &QPushButton::clicked, this, &SettingsPanel::openSourceStatus);
    list->addWidget(status, 0, Qt::AlignLeft);
    m_statusSummary = new QLabel(body);
    m_statusSummary->setObjectName(QStringLiteral("sourceStatusSummary"));
    list->addWidget(m_statusSummary);
    setRows(m_rows);

    if (m_obs != nullptr) {
        list->addWidget(sectionTitle(ObsStr::of(*this).title(), body));
        m_obsTile = new ObsSettingsTile(
            m_settings, *m_obs,
            [this](const Settings& next) {
                m_settings = next;
                if (m_actions.change) {
                    m_actions.change(next);
                }
            },
            body);
        list->addWidget(m_obsTile);
    }
    if (m_actions.startWizard) {
        auto* wizard = new QPushButton(text(kRestartWizard), body);
        wizard->setObjectName(QStringLiteral("startWizard"));
        connect(wizard, &QPushButton::clicked, this, [this] { m_actions.startWizard(); });
        list->addWidget(wizard, 0, Qt::AlignLeft);
    }
    list->addStretch(1);

    auto* save = new QPushButton(text(kSaveAndClose), page);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_actions.save) {
            m_actions.save();
        }
    });
    column->addWidget(save);
    return page;
}

void SettingsPanel::addSwitch(QWidget* parent, const QString& name, const QString& label,
                              bool Settings::*field) {
    auto* box = new SwitchRow(label, parent);
    box->setObjectName(name);
    box->setChecked(m_settings.*field);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) { edit(field, on); });
    parent->layout()->addWidget(box);
    m_switches.push_back({box, field});
}

void SettingsPanel::edit(bool Settings::*field, bool on) {
    if (m_settings.*field == on) {
        return;
    }
    m_settings.*field = on;
    if (m_actions.change) {
        m_actions.change(m_settings);
    }
}

void SettingsPanel::setSettings(const Settings& settings) {
    m_settings = settings;
    for (const Switch& item : m_switches) {
        const QSignalBlocker quiet(item.box);
        item.box->setChecked(m_settings.*item.field);
    }
    if (m_obsTile != nullptr) {
        m_obsTile->setSettings(m_settings);
    }
    showLocation();
}

void SettingsPanel::showLocation() {
    const TextLanguage language = viewLanguage(*this);
    const QString lat = m_settings.localLat.trimmed();
    const QString lon = m_settings.localLon.trimmed();
    if (lat.isEmpty() || lon.isEmpty()) {
        m_location->setText(kNoLocation.in(language).toString());
        return;
    }
    const QString place = m_settings.localName.trimmed();
    m_location->setText((place.isEmpty() ? QString() : place + QStringLiteral(" · ")) + lat +
                        QStringLiteral(", ") + lon);
}

void SettingsPanel::setRows(const SourceStatusList& rows) {
    m_rows = rows;
    int healthy = 0;
    int failing = 0;
    for (const SourceStatusEntry& row : m_rows) {
        healthy += row.health == SourceHealth::ok ? 1 : 0;
        failing += row.health == SourceHealth::error ? 1 : 0;
    }
    const TextLanguage language = viewLanguage(*this);
    m_statusSummary->setText(QStringLiteral("%1 %2 · %3 %4")
                                 .arg(healthy)
                                 .arg(kSourcesHealthy.in(language))
                                 .arg(failing)
                                 .arg(kSourcesFailing.in(language)));
    if (m_statusPage != nullptr) {
        m_statusPage->setRows(m_rows);
    }
}

void SettingsPanel::openSourceStatus() {
    if (!m_policy.allows(QStringLiteral("sourceStatus")) || m_statusPage != nullptr) {
        return;
    }
    m_statusPage = new SourceStatusPage(
        m_rows,
        [this] {
            QWidget* page = std::exchange(m_statusPage, nullptr);
            m_pages->setCurrentIndex(0);
            page->deleteLater();
        },
        m_clock, m_pages);
    m_pages->addWidget(m_statusPage);
    m_pages->setCurrentWidget(m_statusPage);
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        placeInParent();
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPanel::placeInParent() {
    const QWidget* host = parentWidget();
    const int width = host->width() < kCompactBelow ? host->width() : kWidth;
    setGeometry(host->width() - width, 0, width, host->height());
}

void SettingsPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const AppTheme& theme = *viewTheme(*this);
    painter.fillRect(rect(), theme.colors.surfaceContainer);
    painter.setPen(theme.colors.outlineVariant);
    painter.drawLine(0, 0, 0, height());
}

}  // namespace varnek
