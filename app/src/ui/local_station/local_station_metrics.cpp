// The intensity and readings cards of the phone station page.

#include <QBoxLayout>
#include <QDateTime>
#include <QLabel>
#include <QResizeEvent>

#include <array>
#include <cmath>

#include "services/local_station/local_station_snapshot.h"
#include "texts/localized_text.h"
#include "theme/jma_palette.h"
#include "ui/language/view_language.h"
#include "ui/local_station/local_station_page_parts.h"
#include "ui/local_station/local_station_views.h"
#include "ui/shindo/shindo_block.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kRealtimeIntensity{u"实时计测震度", u"Realtime measured intensity",
                                           u"リアルタイム計測震度", u"실시간 계측 진도"};

// An unscoped enum, so that its values serve directly as array indices. The label table, the name
// table, readingValues() and m_readings all follow this order; kReadingCount has to stay last, as
// it gives their size.
enum Reading { rawRate, processed, location, azimuth, accuracy, recent, kReadingCount };

constexpr std::array<LocalizedText, kReadingCount> kReadingLabels{{
    {u"原始采样率", u"Raw sample rate", u"元のサンプリングレート", u"원본 샘플링 레이트"},
    {u"已处理样本", u"Processed samples", u"処理済みサンプル", u"처리된 샘플"},
    {u"当前位置", u"Current location", u"現在位置", u"현재 위치"},
    {u"方位角", u"Azimuth", u"方位角", u"방위각"},
    {u"定位精度", u"Location accuracy", u"測位精度", u"위치 정확도"},
    {u"最近样本", u"Recent samples", u"最近のサンプル", u"최근 샘플"},
}};
// These become part of the value labels' object names, such as "reading:rawRate". They are never
// shown as text, so they are not translated.
constexpr std::array<QStringView, kReadingCount> kReadingNames{
    u"rawRate", u"processed", u"location", u"azimuth", u"accuracy", u"recent"};
constexpr LocalizedText kWaitingGps{u"等待 GPS", u"Waiting for GPS", u"GPS 待機", u"GPS 대기"};
constexpr LocalizedText kWaitingCompass{u"等待罗盘", u"Waiting for compass", u"コンパス待機",
                                        u"나침반 대기"};
// Joined straight to the number, so any space has to be part of the text: 3 gives "3s ago" in
// English and "3秒前" in Japanese.
constexpr LocalizedText kSecondsAgo{u"s 前", u"s ago", u"秒前", u"초 전"};
constexpr QStringView kNone = u"—";

constexpr int kTileSide = 92;
constexpr double kTileTextSize = 46;
constexpr int kReadingWidth = 150;
// The shares of the width for the two cards when they stand side by side, 4 to 6.
constexpr int kIntensityShare = 4;
constexpr int kReadingsShare = 6;

QString whole(double value) {
    // Rounds to the nearest whole number, with halves going away from zero: 99.5 becomes "100" and
    // 99.4 becomes "99".
    return QString::number(std::llround(value));
}

// The value text of each reading, in table order.
std::array<QString, kReadingCount> readingValues(const LocalStationSnapshot& snapshot, qint64 nowMs,
                                                 TextLanguage language) {
    const LocalStationMetadata& where = snapshot.metadata;
    std::array<QString, kReadingCount> values;
    values[rawRate] = whole(snapshot.rawRateHz) + QStringLiteral(" Hz");
    values[processed] = QString::number(snapshot.samples);
    // A position needs both coordinates; with only one of them the waiting text is shown. Five
    // decimals are steps of about a metre in latitude.
    values[location] = where.latitude && where.longitude
                           ? QString::number(*where.latitude, 'f', 5) + QStringLiteral(", ") +
                                 QString::number(*where.longitude, 'f', 5)
                           : kWaitingGps.in(language).toString();
    // Zero is a valid heading and shows as "0°"; only an absent value gives the waiting text.
    values[azimuth] = where.headingDeg ? whole(*where.headingDeg) + QStringLiteral("°")
                                       : kWaitingCompass.in(language).toString();
    values[accuracy] =
        where.accuracyM ? whole(*where.accuracyM) + QStringLiteral(" m") : kNone.toString();
    values[recent] =
        snapshot.lastPacketAt
            ? QString::number((nowMs - snapshot.lastPacketAt->toMSecsSinceEpoch()) / 1000) +
                  kSecondsAgo.in(language).toString()
            : kNone.toString();
    return values;
}

// The parent owns the frame, so the returned pointer must not be deleted by the caller.
card_parts::CardFrame* card(QWidget* parent, const QString& name) {
    auto* frame = new card_parts::CardFrame(parent);
    frame->setObjectName(name);
    local_station_page::styleCard(*frame);
    return frame;
}

}  // namespace

// Builds both cards once. The captions and the label colours are taken from the language and theme
// in force here, and refresh() later touches only the values and the tile. The value labels, the
// tile and the outer layout are kept as members for that purpose; the rest is reached through its
// parent alone.
LocalStationPage::Metrics::Metrics(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("metrics"));
    const ColorScheme& colors = viewTheme(*this)->colors;
    const TextLanguage language = viewLanguage(*this);

    card_parts::CardFrame* intensity = card(this, QStringLiteral("intensityCard"));
    m_tile = new ShindoBlock({.textSize = kTileTextSize, .cornerRadius = 12}, kTileSide, kTileSide,
                             intensity);
    m_tile->setObjectName(QStringLiteral("intensityTile"));
    QLabel* caption = local_station_views::plainLabel(intensity, colors.onSurfaceVariant, 13);
    caption->setText(kRealtimeIntensity.in(language).toString());
    m_shindo = local_station_views::plainLabel(intensity, colors.onSurface, 34, true);
    m_shindo->setObjectName(QStringLiteral("shindo"));
    m_pga = local_station_views::plainLabel(intensity, colors.onSurfaceVariant, 13);
    m_pga->setObjectName(QStringLiteral("pga"));
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(caption);
    figures->addWidget(m_shindo);
    figures->addWidget(m_pga);
    auto* intensityRow = new QHBoxLayout(intensity);
    intensityRow->setContentsMargins(16, 14, 16, 14);
    intensityRow->setSpacing(16);
    intensityRow->addWidget(m_tile, 0, Qt::AlignVCenter);
    intensityRow->addLayout(figures, 1);

    card_parts::CardFrame* readings = card(this, QStringLiteral("readingsCard"));
    auto* flow = new FlowLayout(12, 12, readings);
    flow->setContentsMargins(16, 14, 16, 14);
    for (int i = 0; i < kReadingCount; ++i) {
        auto* pair = new QWidget(readings);
        // Equal widths make the pairs line up in columns as the flow layout wraps them.
        pair->setFixedWidth(kReadingWidth);
        auto* column = new QVBoxLayout(pair);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        QLabel* name = local_station_views::plainLabel(pair, colors.onSurfaceVariant, 12);
        name->setText(kReadingLabels[i].in(language).toString());
        QLabel* value = local_station_views::plainLabel(pair, colors.onSurface, 14, true);
        value->setObjectName(QStringLiteral("reading:") + kReadingNames[i].toString());
        column->addWidget(name);
        column->addWidget(value);
        flow->addWidget(pair);
        // Appended in the order of the enum, which refresh() relies on when it writes values by
        // index.
        m_readings.append(value);
    }

    // Starts stacked and without stretch, the same state that arrange() uses for a narrow width,
    // so its early return is right from the first resize on. The order of adding matters too: the
    // intensity card is item 0 and the readings card item 1 there.
    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    m_layout->addWidget(intensity);
    m_layout->addWidget(readings);
}

// Writes one snapshot into the existing widgets without building any. The caller passes the time,
// so the age of the last packet is measured against the caller's clock.
void LocalStationPage::Metrics::refresh(const LocalStationSnapshot& snapshot, qint64 nowMs) {
    const TextLanguage language = viewLanguage(*this);
    // Starts from the present look, so that fields not set below keep their values.
    ShindoBlock::Look look = m_tile->look();
    if (const JmaColorTone* tone = local_station_views::intensityTone(snapshot.shindo)) {
        // The tile shows the label of the intensity class, while the figure beside it gives the
        // measured value to one decimal.
        look.text = tone->label.toString();
        look.fill = tone->fill;
        look.ink = tone->ink;
    } else {
        // No class fits this intensity, so the tile falls back to a dash on a neutral colour of
        // the theme.
        look.text = QStringLiteral("-");
        look.fill = viewTheme(*this)->colors.surfaceContainerHighest;
        look.ink = Qt::white;
    }
    m_tile->setLook(look);
    m_shindo->setText(QString::number(snapshot.shindo, 'f', 1));
    m_pga->setText(QStringLiteral("PGA ") + QString::number(snapshot.pgaGal, 'f', 2) +
                   QStringLiteral(" gal"));
    const std::array<QString, kReadingCount> values = readingValues(snapshot, nowMs, language);
    for (int i = 0; i < kReadingCount; ++i) {
        m_readings[i]->setText(values[i]);
    }
}

void LocalStationPage::Metrics::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Uses the new width carried by the event, so the direction is settled as soon as the size
    // changes.
    arrange(event->size().width());
}

void LocalStationPage::Metrics::arrange(int width) {
    const bool sideBySide = width >= kSideBySideWidth;
    const auto direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // A resize that stays on the same side of the limit changes nothing, so the layout is not
    // disturbed at each step of a drag.
    if (m_layout->direction() == direction) {
        return;
    }
    m_layout->setDirection(direction);
    // Side by side, a width of 1012 less the 12 of spacing is shared as 400 and 600, as far as the
    // cards' own size limits allow. When stacked, the shares return to 0, as they would otherwise
    // divide the height.
    m_layout->setStretch(0, sideBySide ? kIntensityShare : 0);
    m_layout->setStretch(1, sideBySide ? kReadingsShare : 0);
}

}  // namespace varnek
