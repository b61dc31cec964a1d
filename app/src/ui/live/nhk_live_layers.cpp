/*
 * Draws what lies over the live picture: icon buttons, the failure overlay and the two shaded
 * bars. The overlay passes its button's click on as its own retry signal and leaves the connecting
 * to its owner. A bar takes its wanted state through setShown; one animation then drives the
 * opacity effect, and its end settles whether the widget stays visible.
 */
#include "ui/live/nhk_live_layers.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <utility>

#include "theme/material_icons.h"
#include "ui/live/nhk_live_texts.h"
#include "ui/widgets/glyph_view.h"

namespace varnek {

namespace {

constexpr int kButtonPadding = 8;
constexpr double kOverlayOpacity = 0.87;
constexpr double kShadeOpacity = 0.65;
constexpr int kErrorIconSize = 40;
constexpr int kFailureTitlePixels = 16;
constexpr int kFailureDetailPixels = 12;
constexpr double kDetailOpacity = 0.54;

QFont pixelFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

}  // namespace

LiveBarButton::LiveBarButton(QString icon, int iconSize, QWidget* parent)
    : Pressable(parent), m_icon(std::move(icon)), m_iconSize(iconSize) {
    // The padding counts on both sides: an icon size of 40 gives a button of 56 by 56.
    setFixedSize(iconSize + 2 * kButtonPadding, iconSize + 2 * kButtonPadding);
}

void LiveBarButton::setIcon(const QString& icon, const QString& label) {
    m_icon = icon;
    setLabel(label);
    update();
}

void LiveBarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Painted before the icon, so that the icon stays on top of the press and hover feedback.
    paintInteraction(painter, QRectF(rect()).adjusted(2, 2, -2, -2), height() / 2.0);
    material_icons::paint(painter, QRectF(rect()), m_icon, m_iconSize, Qt::white);
}

LiveFailureOverlay::LiveFailureOverlay(TextLanguage language, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("liveFailure"));
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(8);
    column->addWidget(
        new GlyphView(QStringLiteral("error_outline"), Qt::white, kErrorIconSize, this), 0,
        Qt::AlignHCenter);
    auto* title = new QLabel(nhk_live_texts::kFailureTitle.in(language).toString(), this);
    title->setObjectName(QStringLiteral("failureTitle"));
    title->setFont(pixelFont(font(), kFailureTitlePixels));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("failureDetail"));
    m_detail->setFont(pixelFont(font(), kFailureDetailPixels));
    // The alpha is a whole number out of 255: 0.54 gives 137.
    m_detail->setStyleSheet(
        QStringLiteral("color: rgba(255, 255, 255, %1);").arg(int(255 * kDetailOpacity)));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    m_retry = new QPushButton(material_icons::icon(QStringLiteral("refresh"), 18, Qt::white),
                              nhk_live_texts::kRetry.in(language).toString(), this);
    m_retry->setObjectName(QStringLiteral("retry"));
    column->addSpacing(8);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    connect(m_retry, &QPushButton::clicked, this, &LiveFailureOverlay::retry);
}

// No detail empties the label, so detail() returns an empty string for it as well.
void LiveFailureOverlay::setDetail(const std::optional<QString>& detail) {
    m_detail->setText(detail.value_or(QString()));
}

QString LiveFailureOverlay::detail() const {
    return m_detail->text();
}

void LiveFailureOverlay::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, int(255 * kOverlayOpacity)));
}

LiveBar::LiveBar(Edge edge, QWidget* parent)
    : QWidget(parent),
      m_edge(edge),
      m_opacity(new QGraphicsOpacityEffect(this)),
      m_fade(new QVariantAnimation(this)) {
    // Only while fading: a still bar draws as any widget does (a widget drawn through an effect
    // lands in the wrong place when rendered off screen).
    m_opacity->setEnabled(false);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, m_opacity,
            [this](const QVariant& value) { m_opacity->setOpacity(value.toDouble()); });
    // Stopping a running fade early does not emit finished. Only a fade that reached its end gets
    // here, and m_shown then holds the state it was heading for.
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_opacity->setEnabled(false);
        setVisible(m_shown);
    });
}

void LiveBar::setShown(bool shown) {
    // Repeated calls with the same state end here, so a running fade is not started over by them.
    if (std::exchange(m_shown, shown) == shown) {
        return;
    }
    // A fading-out bar lets every tap through to the page, its buttons' too.
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    }
    // A fade turned round midway goes on from where it is: hidden again at 0.4, it runs from 0.4
    // to 0 without a jump. At rest it starts from the opposite end.
    const double from =
        m_fade->state() == QAbstractAnimation::Running ? m_opacity->opacity() : (shown ? 0.0 : 1.0);
    m_fade->stop();
    // The starting opacity is set before the effect is switched on and the bar made visible, so
    // that no frame appears at the old opacity. A bar that is going away also stays visible until
    // finished hides it.
    m_opacity->setOpacity(from);
    m_opacity->setEnabled(true);
    setVisible(true);
    m_fade->setStartValue(from);
    m_fade->setEndValue(shown ? 1.0 : 0.0);
    m_fade->start();
}

void LiveBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The gradient starts at the outer edge: a top bar runs from y 0 down, a bottom bar of height
    // 80 from y 80 up to 0.
    QLinearGradient shade(0, m_edge == Edge::top ? 0 : height(), 0,
                          m_edge == Edge::top ? height() : 0);
    shade.setColorAt(0, QColor(0, 0, 0, int(255 * kShadeOpacity)));
    shade.setColorAt(1, Qt::transparent);
    painter.fillRect(rect(), shade);
}

}  // namespace varnek
