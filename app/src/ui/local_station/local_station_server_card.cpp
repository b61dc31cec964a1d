// The server card and the station header of the phone station page.

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "services/local_station/local_station_server.h"
#include "texts/localized_text.h"
#include "theme/material_icons.h"
#include "ui/language/view_language.h"
#include "ui/language/view_texts.h"
#include "ui/local_station/local_station_page_parts.h"
#include "ui/local_station/local_station_views.h"
#include "ui/settings/controls/switch_row.h"
#include "ui/settings/setup_wizard_parts.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kNotRunning{u"局域网服务未启动", u"LAN service not running",
                                    u"LAN サービスは停止中", u"LAN 서비스 미실행"};
// The running line is these two around the number of phones.
constexpr LocalizedText kRunningBefore{u"局域网服务运行中 · ", u"LAN service running · ",
                                       u"LAN サービス稼働中 · ", u"LAN 서비스 실행 중 · "};
// The spaces belong to the texts because the parts are joined as they are: with 3 phones the line
// reads "LAN service running · 3 connected", while the Korean text follows the number without a
// space.
constexpr LocalizedText kRunningAfter{u" 个已连接", u" connected", u" 接続", u"개 연결"};
constexpr LocalizedText kStarting{u"正在启动…", u"Starting…", u"起動中…", u"시작 중…"};
constexpr LocalizedText kCopyAddress{u"复制地址", u"Copy address", u"アドレスをコピー",
                                     u"주소 복사"};

// Starts with its own separator, as Header::refresh() puts it straight after the source.
constexpr LocalizedText kResampling{u" · 固定重采样 100 Hz · NIED 改良算法",
                                    u" · Fixed 100 Hz resampling · NIED improved algorithm",
                                    u" · 固定 100 Hz リサンプリング · NIED 改良アルゴリズム",
                                    u" · 고정 100Hz 리샘플링 · NIED 개선 알고리즘"};
constexpr LocalizedText kLive{u"实时", u"Live", u"リアルタイム", u"실시간"};
constexpr LocalizedText kWaiting{u"等待数据", u"Waiting for data", u"データ待機", u"데이터 대기"};

// Shared by the icon of a running server and the badge of a live station.
const QColor kRunningGreen(0x3F, 0xB9, 0x50);
constexpr int kStatusIconSize = 20;
// Opacity of the badge's ground, which takes the same colour as its text.
constexpr double kFaintGround = 0.16;

// Looks the language up from the view on each call, so the view must already sit in the page's
// tree to get the page's language.
QString text(const LocalizedText& localized, const QWidget& view) {
    return localized.in(viewLanguage(view)).toString();
}

}  // namespace

namespace local_station_page {

// Reads the theme through the card itself, so the card needs its parent before this is called.
void styleCard(card_parts::CardFrame& card) {
    const ColorScheme& colors = viewTheme(card)->colors;
    card.setColors(colors.surfaceContainer, withOpacity(colors.outlineVariant, 0.5));
}

}  // namespace local_station_page

// Sets up the parts with their fixed colours and texts; whatever depends on the server stays empty
// until refresh(), which the page calls at the end of its build().
LocalStationPage::ServerCard::ServerCard(const std::function<void(bool enabled)>& setEnabled,
                                         QWidget* parent)
    : CardFrame(parent) {
    setObjectName(QStringLiteral("serverCard"));
    local_station_page::styleCard(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;

    m_switch = new SwitchRow(viewTexts(this)->localStationEnabled(), this);
    m_switch->setObjectName(QStringLiteral("localStationEnabled"));
    // toggled fires for a change made by code as well as by the user, which is why refresh()
    // silences the switch while setting it.
    connect(m_switch, &QAbstractButton::toggled, this, setEnabled);

    // Glyph and colour come with refresh(), which picks them by whether the server runs.
    m_icon = new GlyphView(QString(), QColor(), kStatusIconSize, this);
    m_icon->setObjectName(QStringLiteral("serverIcon"));
    m_status = local_station_views::plainLabel(this, colors.onSurface, 15, true);
    m_status->setObjectName(QStringLiteral("serverStatus"));
    m_url = local_station_views::plainLabel(this, colors.primary, 12);
    m_url->setObjectName(QStringLiteral("serverUrl"));
    // Starting from the label's own font keeps its size and swaps only the family. The style hint
    // lets Qt look for a fixed-width font where no family is called "monospace".
    QFont mono = m_url->font();
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_url->setFont(mono);
    m_url->setWordWrap(true);
    m_error = local_station_views::plainLabel(this, colors.error, 13);
    m_error->setObjectName(QStringLiteral("serverError"));
    m_error->setWordWrap(true);
    m_copy = makeWizardButton(WizardButtonKind::outlined, text(kCopyAddress, *this), this);
    m_copy->setObjectName(QStringLiteral("copyAddress"));
    m_copy->setIcon(material_icons::icon(u"content_copy", 16, colors.primary));
    // The lambda reads m_copyUrl at the click, so the button copies the address of the latest
    // refresh.
    connect(m_copy, &QPushButton::clicked, this,
            [this] { local_station_views::copyLocalStationUrl(*this, m_copyUrl); });

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    statusRow->addWidget(m_icon);
    statusRow->addWidget(m_status, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(m_switch);
    column->addLayout(statusRow);
    column->addWidget(m_url);
    column->addWidget(m_error);
    // Aligned left, the button keeps its natural width instead of filling the column.
    column->addWidget(m_copy, 0, Qt::AlignLeft);
}

// Sets the parts for both outcomes of each condition, since the same card is refreshed again and
// again and must not keep traces of an earlier state.
void LocalStationPage::ServerCard::refresh(const LocalStationServer& server, bool enabled) {
    const ColorScheme& colors = viewTheme(*this)->colors;
    {
        // Without the blocker, setChecked() would emit toggled and send the position back through
        // setEnabled as if the user had changed it.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(enabled);
    }
    if (server.isRunning()) {
        m_icon->setGlyph(QStringLiteral("wifi_tethering"), kRunningGreen);
        m_status->setText(text(kRunningBefore, *this) + QString::number(server.clients()) +
                          text(kRunningAfter, *this));
    } else {
        m_icon->setGlyph(QStringLiteral("wifi_off"), colors.error);
        m_status->setText(text(kNotRunning, *this));
    }
    // The address decides this row, not isRunning(). With an address, the row is shown and
    // selectable and the button works. Without one, it reads "Starting…" while the switch is on
    // and is hidden while it is off, and the button is disabled in both cases.
    m_copyUrl = server.url();
    const bool hasUrl = !m_copyUrl.isEmpty();
    m_url->setText(hasUrl ? m_copyUrl : text(kStarting, *this));
    // Switched off, nothing is starting: no stand-in for an address that will not come.
    m_url->setVisible(hasUrl || enabled);
    m_url->setTextInteractionFlags(hasUrl ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    // Independent of the running state, so an error can stand beside either status line. Without
    // one the label is hidden and takes no room in the layout.
    const std::optional<QString> error = server.error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_copy->setEnabled(hasUrl);
}

// The texts get the stretch, so a long name wraps in the width the badge leaves, and the badge
// stays at the right edge.
LocalStationPage::Header::Header(QWidget* parent) : CardFrame(parent) {
    setObjectName(QStringLiteral("stationHeader"));
    local_station_page::styleCard(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    m_name = local_station_views::plainLabel(this, colors.onSurface, 20, true);
    m_name->setObjectName(QStringLiteral("stationName"));
    m_name->setWordWrap(true);
    m_source = local_station_views::plainLabel(this, colors.onSurfaceVariant, 12);
    m_source->setObjectName(QStringLiteral("stationSource"));
    m_source->setWordWrap(true);
    m_live = new card_parts::Pill(this);
    m_live->setObjectName(QStringLiteral("liveBadge"));
    m_live->setTextFormat(Qt::PlainText);
    card_parts::styleLabel(*m_live, colors.onSurface, 12, true);
    m_live->setContentsMargins(10, 3, 10, 3);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    texts->addWidget(m_source);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    row->addLayout(texts, 1);
    row->addWidget(m_live, 0, Qt::AlignVCenter);
}

// The caller decides whether the station is live; the header keeps no time of its own and only
// turns the flag into text and colour.
void LocalStationPage::Header::refresh(const LocalStationSnapshot& snapshot, bool live) {
    m_name->setText(snapshot.metadata.name);
    m_source->setText(snapshot.metadata.source + text(kResampling, *this));
    // One ink serves both layers, at full strength for the text and at 16% for the ground. A
    // station waiting for data thus gets the error colour in both.
    const QColor ink = live ? kRunningGreen : viewTheme(*this)->colors.error;
    m_live->setText(text(live ? kLive : kWaiting, *this));
    m_live->setColors(withOpacity(ink, kFaintGround), ink);
}

}  // namespace varnek
