/*
 * Draws the full-page view of a phone used as a station: a scrolling column of cards inside a
 * PushedPage frame. The work is split in two. build() throws the frame away and makes the cards
 * anew, because they read language and theme while they are constructed; rebuild() keeps the cards
 * and pours the server's current state into them. build() ends by calling rebuild(), and after
 * that the server's changed signal leads to rebuild() alone. The switch position is held in
 * m_switch, so it outlives the cards, and a new server card gets it with its first refresh.
 */
#include "ui/local_station/local_station_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "clock/clock.h"
#include "services/local_station/local_station_server.h"
#include "texts/localized_text.h"
#include "ui/cards/card_parts.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/local_station/local_station_charts.h"
#include "ui/local_station/local_station_page_parts.h"
#include "ui/local_station/local_station_views.h"
#include "ui/pages/pushed_page.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

// These component names serve the legends of both charts and are used in the order of the trace
// colours.
constexpr LocalizedText kNorth{u"北向", u"North", u"北向", u"북향"};
constexpr LocalizedText kEast{u"东向", u"East", u"東向", u"동향"};
constexpr LocalizedText kVertical{u"竖向", u"Vertical", u"鉛直", u"수직"};
constexpr LocalizedText kWaveformTitle{u"三分量实时波形", u"Three-component live waveform",
                                       u"3 成分リアルタイム波形", u"3성분 실시간 파형"};
constexpr LocalizedText kWaveformSubtitle{
    u"北 / 东 / 天向加速度 · 最近 6 秒", u"N / E / U acceleration · last 6 seconds",
    u"北 / 東 / 鉛直加速度 · 直近 6 秒", u"북 / 동 / 수직 가속도 · 최근 6초"};
constexpr LocalizedText kSpectrumTitle{u"傅立叶频谱", u"Fourier spectrum", u"フーリエスペクトル",
                                       u"푸리에 스펙트럼"};
constexpr LocalizedText kSpectrumSubtitle{
    u"0–30 Hz · 每 0.5 秒更新", u"0–30 Hz · Updated every 0.5 s", u"0–30 Hz · 0.5 秒ごとに更新",
    u"0–30 Hz · 0.5초마다 갱신"};

constexpr LocalizedText kUsageTitle{u"手机 / iPad 接入", u"Phone / iPad access",
                                    u"スマホ / iPad 接続", u"폰 / iPad 접속"};
// The phone page these steps describe is in Chinese, so they stay Chinese in every language.
constexpr QStringView kUsageSteps[] = {
    u"1. 设备与运行软件的设备连接同一 Wi-Fi。",
    u"2. 在 Safari / Chrome 打开上方 HTTPS 地址并允许运动、方向和定位。",
    u"3. 将设备固定于硬质桌面或支架，顶部朝北；浏览器会按电子罗盘校正 N/E/U。",
};
// The one step shown in the page's language. UsageCard appends it after the three of kUsageSteps,
// so the 4 written in the text has to follow if a step is added or removed.
constexpr LocalizedText kUsageLastStep{
    u"4. 保持页面在前台，采集结果会每秒并入正常测站图层。",
    u"4. Keep this page in the foreground; samples are merged into the normal station layer "
    u"every second.",
    u"4. この画面を前面に保つと、収集結果が毎秒通常の観測点レイヤーに反映されます。",
    u"4. 이 화면을 전면에 두면 수집 결과가 매초 일반 관측소 레이어에 반영됩니다."};
constexpr LocalizedText kCertificateNote{
    u"提示：局域网 HTTPS 使用应用内置自签名证书。首次访问需在浏览器中选择“高级 → 继续”；"
    u"若系统阻止传感器，请从网页下载根证书并在系统设置中信任。",
    u"Note: LAN HTTPS uses the app's built-in self-signed certificate. On first visit choose "
    u"\"Advanced → Continue\" in the browser;"
    u"If the system blocks sensors, download the root certificate from the web page and trust it "
    u"in system settings.",
    u"ヒント: LAN の HTTPS はアプリ内蔵の自己署名証明書を使います。初回アクセス時はブラウザで"
    u"「詳細 → 続行」を選択してください；"
    u"システムがセンサーを遮断する場合、Web ページからルート証明書をダウンロードし、"
    u"システム設定で信頼してください。",
    u"참고: LAN HTTPS는 앱 내장 자체 서명 인증서를 사용합니다. 처음 접속 시 브라우저에서 "
    u"\"고급 → 계속\"을 선택하세요;"
    u"시스템이 센서를 차단하면 웹 페이지에서 루트 인증서를 다운로드해 시스템 설정에서 "
    u"신뢰하세요."};

constexpr int kLegendDot = 8;

}  // namespace

// The card fills itself once and has no refresh: title, subtitle and legend are fixed for its
// lifetime, and the page updates the chart through its own pointer.
LocalStationPage::ChartCard::ChartCard(const QString& title, const QString& subtitle,
                                       const QList<LegendEntry>& legend, QWidget* chart,
                                       QWidget* parent)
    : CardFrame(parent) {
    local_station_page::styleCard(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    QLabel* heading = local_station_views::plainLabel(this, colors.onSurface, 15, true);
    heading->setText(title);
    // The stretch of 1 gives the heading the spare width, which pushes the legend to the right
    // edge.
    top->addWidget(heading, 1);
    for (const LegendEntry& entry : legend) {
        auto* dot = new card_parts::Swatch(QSize(kLegendDot, kLegendDot), kLegendDot / 2.0, this);
        dot->setColor(entry.color);
        QLabel* name = local_station_views::plainLabel(this, colors.onSurfaceVariant, 12);
        name->setText(entry.label);
        top->addWidget(dot, 0, Qt::AlignVCenter);
        top->addWidget(name);
    }
    QLabel* line = local_station_views::plainLabel(this, colors.onSurfaceVariant, 12);
    line->setText(subtitle);
    line->setWordWrap(true);

    // From here on the card owns the chart and Qt deletes it with the card; m_waveform and
    // m_spectrum in the page only point at it.
    chart->setParent(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    column->addLayout(top);
    column->addWidget(line);
    column->addSpacing(4);
    column->addWidget(chart);
}

// Holds nothing but text, so nothing refreshes it; another language reaches it when build() makes
// a new card.
LocalStationPage::UsageCard::UsageCard(QWidget* parent) : CardFrame(parent) {
    setObjectName(QStringLiteral("usageCard"));
    local_station_page::styleCard(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    const TextLanguage language = viewLanguage(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(6);
    QLabel* heading = local_station_views::plainLabel(this, colors.onSurface, 15, true);
    heading->setText(kUsageTitle.in(language).toString());
    column->addWidget(heading);
    QStringList steps;
    for (QStringView step : kUsageSteps) {
        steps.append(step.toString());
    }
    // Three fixed steps and this one make four rows, which the loop below names usageStep1 to
    // usageStep4 by adding 1 to its index.
    steps.append(kUsageLastStep.in(language).toString());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        QLabel* step = local_station_views::plainLabel(this, colors.onSurfaceVariant, 13);
        step->setObjectName(QStringLiteral("usageStep%1").arg(i + 1));
        step->setWordWrap(true);
        step->setText(steps[i]);
        column->addWidget(step);
    }
    QLabel* note =
        local_station_views::plainLabel(this, withOpacity(colors.onSurfaceVariant, 0.72), 11);
    note->setObjectName(QStringLiteral("usageNote"));
    note->setWordWrap(true);
    note->setText(kCertificateNote.in(language).toString());
    column->addSpacing(4);
    column->addWidget(note);
}

// The server and the clock are kept by reference and must outlive the page.
LocalStationPage::LocalStationPage(LocalStationServer& server, Clock& clock,
                                   LocalStationSwitch serverSwitch, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent),
      m_server(server),
      m_clock(clock),
      m_switch(std::move(serverSwitch)),
      m_onBack(std::move(onBack)) {
    setObjectName(QStringLiteral("localStationPage"));
    // build() adds the frame through layout(), so the layout has to exist before the first call.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
    // Connected after build(), since rebuild() uses the card pointers without a null check. With
    // the page as receiver, Qt drops the connection when the page is destroyed.
    connect(&m_server, &LocalStationServer::changed, this, &LocalStationPage::rebuild);
}

void LocalStationPage::build() {
    // Null on the first call, where delete does nothing. Later the frame takes the scroll area and
    // the cards with it, which leaves the card and chart members dangling until they are assigned
    // below; nothing may use them in between.
    delete m_frame;
    const TextLanguage language = viewLanguage(*this);
    // In the page's tree from the start, so that the cards read its language and theme.
    auto scroll = std::make_unique<QScrollArea>(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    // The column follows the viewport's width, so with the horizontal bar off long texts have to
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget(scroll.get());
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The new position is stored before the callback runs, so that a rebuild() set off by the
    // callback already shows it. setEnabled may be empty, and calling an empty std::function would
    // throw.
    m_serverCard = new ServerCard(
        [this](bool enabled) {
            m_switch.enabled = enabled;
            if (m_switch.setEnabled) {
                m_switch.setEnabled(enabled);
            }
        },
        cards);
    m_header = new Header(cards);
    m_metrics = new Metrics(cards);
    const auto& traceColors = LocalStationChart::kTraceColors;
    // The indices tie names to traces: 0 is north, 1 east, 2 vertical. Reordering one side alone
    // would label the wrong curve.
    const QList<ChartCard::LegendEntry> legend{{kNorth.in(language).toString(), traceColors[0]},
                                               {kEast.in(language).toString(), traceColors[1]},
                                               {kVertical.in(language).toString(), traceColors[2]}};
    // Made without a parent; each ChartCard below adopts its chart in its constructor.
    m_waveform = new LocalWaveformChart;
    m_spectrum = new LocalSpectrumChart;
    auto* waveformCard =
        new ChartCard(kWaveformTitle.in(language).toString(),
                      kWaveformSubtitle.in(language).toString(), legend, m_waveform, cards);
    waveformCard->setObjectName(QStringLiteral("waveformCard"));
    auto* spectrumCard =
        new ChartCard(kSpectrumTitle.in(language).toString(),
                      kSpectrumSubtitle.in(language).toString(), legend, m_spectrum, cards);
    spectrumCard->setObjectName(QStringLiteral("spectrumCard"));
    // The order of this list is the order on the page, top to bottom.
    for (QWidget* card : std::initializer_list<QWidget*>{
             m_serverCard, m_header, m_metrics, waveformCard, spectrumCard, new UsageCard(cards)}) {
        column->addWidget(card);
    }
    // Takes the height left over in a tall window, so the cards stay together at the top.
    column->addStretch(1);
    scroll->setWidget(cards);
    // The scroll area changes owner here, hence the move. m_onBack is passed without one because a
    // later build() needs it again.
    m_frame = new PushedPage(local_station_views::kTitle.in(language).toString(), std::move(scroll),
                             m_onBack, kMaxWidth, this);
    layout()->addWidget(m_frame);
    // The new cards carry no readings yet; this fills them without waiting for the server's next
    // change.
    rebuild();
}

// m_frame is null until the constructor's build() sets it, which keeps earlier events from
// building too soon. Building does not consume the event: the base class's answer is returned.
bool LocalStationPage::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // Placed in another tree, the page takes that tree's language and theme; a theme change
    // reaches the views as a palette change.
    if (m_frame != nullptr &&
        (mayChangeViewLanguage(*event) || event->type() == QEvent::PaletteChange)) {
        build();
    }
    return handled;
}

LocalStationPage::~LocalStationPage() = default;

// Takes a position decided elsewhere, so m_switch.setEnabled is not called; the refresh of the
// server card keeps the switch from reporting it back.
void LocalStationPage::setServerEnabled(bool enabled) {
    m_switch.enabled = enabled;
    rebuild();
}

// Snapshot and time are each read once and handed on, so the name, the readings, the liveness and
// both charts describe the same moment. The server card alone reads the server directly, for its
// address, clients and error.
void LocalStationPage::rebuild() {
    m_serverCard->refresh(m_server, m_switch.enabled);
    const LocalStationSnapshot snapshot = m_server.snapshot();
    const qint64 nowMs = m_clock.nowMs();
    m_header->refresh(snapshot, snapshot.isLive(nowMs));
    m_metrics->refresh(snapshot, nowMs);
    m_waveform->setSnapshot(snapshot);
    m_spectrum->setSnapshot(snapshot);
}

}  // namespace varnek
