/*
 * Shows the strongest live station readings as a fixed-size card painted by hand. A station
 * snapshot is reduced to a MaxShindoSummary, contentFor() turns that into ready strings and
 * colours, and apply() stores the result, repaints and shows or hides the card. New summaries and
 * language changes both go through apply(), so paintEvent() only draws m_content and looks up
 * theme colours as it paints. boxHeight() and the running y in paintEvent() follow the same stack
 * of constants and have to change together.
 */
#include "ui/shindo/max_shindo_card.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "state/sources/earthquake_provider.h"
#include "texts/intensity_class_labels.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"
#include "theme/tabular_figures.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/shindo/map_card_frame.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kTitle{u"强震最大震度", u"Max intensity", u"強震最大震度",
                               u"강진 최대 진도"};
constexpr LocalizedText kAccel{u"最大加速度", u"Peak accel.", u"最大加速度", u"최대 가속도"};
constexpr LocalizedText kOver{u"以上", u"+", u"以上", u"이상"};

constexpr double kPadding = 8;
constexpr double kTitleHeight = 16;
constexpr double kGap = 6;
constexpr double kLabelHeight = 14;
constexpr double kLabelGap = 3;
constexpr double kBarTextPadding = 2.5;
constexpr double kTileRadius = 8;
constexpr double kBarRadius = 6;
constexpr double kSignDrop = 6;
constexpr double kSignGap = 1;

QFont titleFont() {
    return appFont(12, QFont::Bold);
}
QFont digitFont() {
    return appFont(46, QFont::Bold);
}
QFont signFont() {
    return appFont(22, QFont::Bold);
}
QFont labelFont() {
    return appFont(10, QFont::Normal);
}
QFont barFont() {
    return withTabularFigures(appFont(12, QFont::Bold));
}

// Follows the font's real line height, so the bar, and with it the card's height, can differ
// between fonts.
double barHeight() {
    return QFontMetricsF(barFont()).height() + 2 * kBarTextPadding;
}

// The fixed parts add up to 137 (8 + 16 + 6 + 76 + 6 + 14 + 3 + 8); barHeight() comes on top.
double boxHeight() {
    return kPadding + kTitleHeight + kGap + MaxShindoCard::kTileHeight + kGap + kLabelHeight +
           kLabelGap + barHeight() + kPadding;
}

}  // namespace

std::optional<MaxShindoCard::Content> MaxShindoCard::contentFor(
    const std::optional<MaxShindoSummary>& summary, TextLanguage language) {
    if (!summary) {
        return std::nullopt;
    }
    // The palette's ladder: everything below 0.5, however low, is "1-".
    const JmaColorTone& tone = jma_palette::jmaToneForValue(summary->shindo);
    // A tone code of "5-" gives the digit "5" and the sign U+2212; classCode keeps the unsplit
    // code, which apply() needs for the accessible name.
    const ShindoCodeParts parts = max_shindo::splitShindoCode(tone.code);
    return Content{
        .title = kTitle.in(language).toString(),
        .classCode = tone.code.toString(),
        .digit = parts.digit,
        .sign = parts.sign,
        .fill = tone.fill,
        .ink = tone.ink,
        .accelLabel = kAccel.in(language).toString(),
        .accel = max_shindo::formatMaxAccel(summary->pga, kOver.in(language).toString()),
    };
}

MaxShindoCard::MaxShindoCard(ProviderScope& scope, double topSpace, QWidget* parent)
    : QWidget(parent), m_topSpace(topSpace) {
    setObjectName(QStringLiteral("maxShindoCard"));
    // Rounded up so that a fractional box height is not cut off at the bottom edge.
    setFixedSize(kWidth, static_cast<int>(std::ceil(m_topSpace + boxHeight())));
    auto summarize = [](const EarthquakeSnapshot& snapshot) {
        return max_shindo::summarizeMaxShindo(snapshot.stations);
    };
    // Summarized at once, so that the apply() ending the constructor already works from the
    // current stations instead of waiting for the next change.
    m_summary = summarize(*scope.watch(earthquakeProvider));
    // Stations commit every second; the card changes only with the maximum.
    scope.listenSelect(earthquakeProvider, this, summarize,
                       [this](const std::optional<MaxShindoSummary>& summary) {
                           m_summary = summary;
                           apply();
                       });
    apply();
}

void MaxShindoCard::apply() {
    std::optional<Content> content = contentFor(m_summary, viewLanguage(*this));
    // m_content starts empty, so without m_applied a first empty result would look unchanged and
    // return before the card is hidden.
    if (m_applied && content == m_content) {
        return;
    }
    m_applied = true;
    m_content = std::move(content);
    if (m_content) {
        setAccessibleName(m_content->title + QStringLiteral(", ") +
                          intensityClassLabel(m_content->classCode, viewLanguage(*this)) +
                          QStringLiteral(", ") + m_content->accelLabel + QStringLiteral(" ") +
                          m_content->accel);
    }
    update();
    showCardWhen(*this, m_content.has_value());
}

bool MaxShindoCard::event(QEvent* event) {
    // The stored summary is put into the new language without going through the stations again.
    if (mayChangeViewLanguage(*event)) {
        apply();
    }
    return QWidget::event(event);
}

void MaxShindoCard::paintEvent(QPaintEvent*) {
    if (!m_content) {
        return;
    }
    const Content& content = *m_content;
    const ColorScheme& colors = viewTheme(*this)->colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, m_topSpace, kWidth, boxHeight());
    paintMapCardFrame(painter, box, colors, 0.94, 0.40);
    const double inner = kWidth - 2 * kPadding;
    double y = box.top() + kPadding;

    const QFont title = titleFont();
    painter.setFont(title);
    painter.setPen(colors.onSurface);
    painter.drawText(QRectF(kPadding, y, inner, kTitleHeight), Qt::AlignCenter,
                     QFontMetricsF(title).elidedText(content.title, Qt::ElideRight, inner));
    y += kTitleHeight + kGap;

    const QRectF tile(kPadding, y, inner, kTileHeight);
    painter.setBrush(content.fill);
    painter.setPen(QPen(withOpacity(Qt::white, 0.85), 1.2));
    // Inset by half the 1.2 pen width so that the outline stays within the tile.
    painter.drawRoundedRect(tile.adjusted(0.6, 0.6, -0.6, -0.6), kTileRadius, kTileRadius);
    const QFont digit = digitFont();
    const QFontMetricsF digitMetrics(digit);
    // The rectangle is relative to the text's origin on the baseline, so its top is normally
    // negative.
    const QRectF digitInk = digitMetrics.tightBoundingRect(content.digit);
    // The digit's drawn shape is centred, not its line box.
    const QPointF digitOrigin(tile.center().x() - digitInk.center().x(),
                              tile.center().y() - digitInk.center().y());
    painter.setFont(digit);
    painter.setPen(content.ink);
    painter.drawText(digitOrigin, content.digit);
    if (!content.sign.isEmpty()) {
        const QFont sign = signFont();
        const QFontMetricsF signMetrics(sign);
        const QRectF signInk = signMetrics.tightBoundingRect(content.sign);
        const double digitTop = digitOrigin.y() + digitInk.top();
        // The digit stays centred in the tile whether or not there is a sign; the sign hangs to
        // its right, starting from the digit's advance rather than its ink.
        const double digitRight = digitOrigin.x() + digitMetrics.horizontalAdvance(content.digit);
        painter.setFont(sign);
        // Subtracting the sign's own ink offsets puts its visible left edge 1 past the digit's
        // advance and its visible top 6 below the digit's top. With an ink top of -14, for
        // instance, the baseline lands at digitTop + 20.
        painter.drawText(
            QPointF(digitRight + kSignGap - signInk.left(), digitTop + kSignDrop - signInk.top()),
            content.sign);
    }
    y += kTileHeight + kGap;

    painter.setFont(labelFont());
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRectF(kPadding, y, inner, kLabelHeight), Qt::AlignCenter, content.accelLabel);
    y += kLabelHeight + kLabelGap;

    const QRectF bar(kPadding, y, inner, barHeight());
    painter.setBrush(withOpacity(content.fill, 0.38));
    painter.setPen(QPen(withOpacity(content.fill, 0.9), 1));
    painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), kBarRadius, kBarRadius);
    const QFont barFace = barFont();
    painter.setFont(barFace);
    painter.setPen(colors.onSurface);
    // Eliding against 4 less than the bar's width leaves about 2 free on each side of a long
    // value.
    painter.drawText(bar, Qt::AlignCenter,
                     QFontMetricsF(barFace).elidedText(content.accel, Qt::ElideRight, inner - 4));
}

}  // namespace varnek
