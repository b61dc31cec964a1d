/*
 * Builds a clickable card from child labels and keeps it in step with the station server. The
 * constructor lays out the widgets once; after that rebuild() turns a fresh snapshot into a
 * Content value and hands its parts to the labels, the badge and the tile. It runs at each change
 * signal of the server and after events that may change the language. applyTexts() sets the
 * captions that depend on the language alone and runs before rebuild(), which ends by fitting the
 * card's size. The card paints just its own ground, outline and press feedback, and the children
 * draw the rest.
 */
#include "ui/local_station/local_station_map_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "clock/clock.h"
#include "services/local_station/local_station_server.h"
#include "texts/localized_text.h"
#include "theme/app_font.h"
#include "theme/jma_palette.h"
#include "theme/material_icons.h"
#include "theme/tabular_figures.h"
#include "ui/cards/card_parts.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/local_station/local_station_views.h"
#include "ui/shindo/collapse_button.h"
#include "ui/text_layout/elided_label.h"

namespace varnek {

namespace {

constexpr LocalizedText kLocalCardCopy{u"复制网页链接", u"Copy web link", u"Web リンクをコピー",
                                       u"웹 링크 복사"};
constexpr LocalizedText kLocalCardWaiting{u"等待", u"Waiting", u"待機", u"대기"};
constexpr LocalizedText kLocalCardIntensity{u"震度", u"Intensity", u"震度", u"진도"};
constexpr LocalizedText kLocalCardMaxPga{u"最大PGA", u"Max PGA", u"最大 PGA", u"최대 PGA"};
constexpr QStringView kLocalCardNoValue = u"—";

// The intensity of a quiet or empty station: no shaking worth a figure.
constexpr double kLocalCardQuietIntensity = -3;

// An opacity of 240 out of 255 lets a little of what lies behind the card show through.
const QColor kLocalCardGround(0x10, 0x17, 0x1F, 240);
const QColor kLocalCardOutline(0x60, 0x7D, 0x8B, 150);
const QColor kLocalCardText(0xE6, 0xED, 0xF3);
const QColor kLocalCardMuted(0x9A, 0xA7, 0xB2);
const QColor kLocalCardLive(0x3F, 0xB9, 0x50);
const QColor kLocalCardLiveGround(0x12, 0x36, 0x1F);
const QColor kLocalCardIdle(0x8B, 0x94, 0x9E);
const QColor kLocalCardIdleGround(0x2A, 0x30, 0x38);
const QColor kLocalCardAmber(0xF2, 0xB1, 0x3C);
const QColor kLocalCardNeutralTile(0x2B, 0x3A, 0x47);
const QColor kLocalCardNeutralInk(0xCF, 0xD8, 0xDC);

constexpr int kLocalCardPadding = 10;
constexpr int kLocalCardRadius = 12;
constexpr int kLocalCardMetricLabelWidth = 44;

// The small copy button of the card's top row.
class LocalCardCopyButton final : public Pressable {
public:
    // Being a button of its own, it takes the clicks that land on it, so copying the link does not
    // also open the station page.
    explicit LocalCardCopyButton(QWidget* parent) : Pressable(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintInteraction(painter, QRectF(rect()), 6);
        QColor ink = kLocalCardText;
        if (!isEnabled()) {
            // Disabled while the server has no address to copy; the faded ink is the sign of that.
            ink.setAlphaF(0.35f);
        }
        material_icons::paint(painter, QRectF(rect()), u"content_copy", 14, ink);
    }
};

QString localCardFigure(double value, int decimals, QStringView unit) {
    return QString::number(value, 'f', decimals) + unit.toString();
}

}  // namespace

// The intensity figure on the class colour.
class LocalStationMapCard::Tile final : public QWidget {
public:
    Tile(bool compact, QWidget* parent) : QWidget(parent), m_compact(compact) {
        setFixedSize(compact ? QSize(55, 65) : QSize(63, 75));
        // Lets a click on the tile fall through to the card, which opens the page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setFigure(const QString& text, const QColor& fill, const QColor& ink) {
        m_text = text;
        m_fill = fill;
        m_ink = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel outline on pixel centres and wholly inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(m_ink, 1));
        painter.setBrush(m_fill);
        painter.drawRoundedRect(box, 8, 8);
        QFont font = withTabularFigures(withAppFont(QFont()));
        // A single character, such as "0" or the dash, has room for a larger size: 42 px, or 37 on
        // the compact card. Text such as "4.3" gets 32 or 28 px so that it fits the width.
        const bool shortText = m_text.size() < 2;
        font.setPixelSize(m_compact ? (shortText ? 37 : 28) : (shortText ? 42 : 32));
        font.setWeight(QFont::Black);
        painter.setFont(font);
        painter.setPen(m_ink);
        painter.drawText(box, Qt::AlignCenter, m_text);
    }

private:
    bool m_compact;
    QString m_text;
    QColor m_fill;
    QColor m_ink;
};

// The server and the clock are kept as references, so both must outlive the card. Either callback
// may be empty: without onOpen a click does nothing, and without onClose there is no close button.
LocalStationMapCard::LocalStationMapCard(LocalStationServer& server, Clock& clock,
                                         std::function<void()> onOpen, bool compact,
                                         std::function<void()> onClose, QWidget* parent)
    : Pressable(parent),
      m_server(server),
      m_clock(clock),
      m_compact(compact),
      m_dot(new card_parts::Swatch(QSize(7, 7), 3.5, this)),
      m_title(local_station_views::plainLabel(this, kLocalCardText, 12, true)),
      m_copy(new LocalCardCopyButton(this)),
      m_badge(new card_parts::Pill(this)),
      m_name(new ElidedLabel(this)),
      m_pgaLabel(local_station_views::plainLabel(this, kLocalCardMuted, 11)),
      m_pga(local_station_views::plainLabel(this, kLocalCardText, 12)),
      m_intensityLabel(local_station_views::plainLabel(this, kLocalCardMuted, 11)),
      m_intensity(local_station_views::plainLabel(this, kLocalCardText, 12)),
      m_maxPgaLabel(local_station_views::plainLabel(this, kLocalCardMuted, 11)),
      m_maxPga(local_station_views::plainLabel(this, kLocalCardAmber, 12)),
      m_tile(new Tile(compact, this)) {
    setObjectName(QStringLiteral("localStationMapCard"));
    // A button's children would take the button's text colour over their own.
    setBackgroundRole(QPalette::Window);
    setFixedWidth(compact ? kCompactWidth : kWidth);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [open = std::move(onOpen)] {
        // Calling an empty std::function throws, so it is tested first.
        if (open) {
            open();
        }
    });
    m_copy->setObjectName(QStringLiteral("localCardCopy"));
    connect(m_copy, &QAbstractButton::clicked, this,
            [this] { local_station_views::copyLocalStationUrl(*this, m_server.url()); });
    m_badge->setFont(withAppFont(QFont()));
    card_parts::styleLabel(*m_badge, kLocalCardIdle, 10, true);
    // With the Ignored policy the name's length has no say in the layout; a long name takes the
    // width that is left beside the tile and is elided there.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setFont(withAppFont(QFont()));
    card_parts::styleLabel(*m_name, kLocalCardText, compact ? 13 : 14, true);
    // Digits of equal width keep the figures from jittering as new readings come in.
    for (QLabel* value : {m_pga, m_intensity, m_maxPga}) {
        QFont font = withTabularFigures(value->font());
        value->setFont(font);
    }

    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_dot, 0, Qt::AlignVCenter);
    top->addWidget(m_title, 1);
    top->addWidget(m_copy);
    top->addWidget(m_badge);
    // The callback is tested before it is moved into the button. Without it m_close stays null,
    // and closeButton() returns that null.
    if (onClose) {
        m_close = new CollapseButton(20, 12, std::move(onClose), this);
        m_close->setObjectName(QStringLiteral("localCardClose"));
        top->addWidget(m_close);
    }

    auto* metrics = new QGridLayout;
    metrics->setHorizontalSpacing(4);
    metrics->setVerticalSpacing(2);
    metrics->setColumnMinimumWidth(0, kLocalCardMetricLabelWidth);
    metrics->setColumnStretch(1, 1);
    int row = 0;
    // Pairs each caption with its value, so that a further metric needs only one more pair here.
    for (auto [label, value] :
         {std::pair{m_pgaLabel, m_pga}, std::pair{m_intensityLabel, m_intensity},
          std::pair{m_maxPgaLabel, m_maxPga}}) {
        metrics->addWidget(label, row, 0);
        metrics->addWidget(value, row, 1);
        ++row;
    }

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(m_name);
    left->addLayout(metrics);

    auto* body = new QHBoxLayout;
    body->setSpacing(8);
    body->addLayout(left, 1);
    body->addWidget(m_tile, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kLocalCardPadding, 8, kLocalCardPadding, kLocalCardPadding);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addLayout(body);

    connect(&m_server, &LocalStationServer::changed, this, &LocalStationMapCard::rebuild);
    // The captions come first, because rebuild() ends with adjustSize(), which has to measure the
    // card with its texts in place.
    applyTexts();
    rebuild();
}

// Works out the whole Content first and stores it, then passes it to the widgets, so content()
// matches what the card shows.
void LocalStationMapCard::rebuild() {
    // One local snapshot serves the whole pass, so liveness, figures and tile colour all belong to
    // the same state.
    const LocalStationSnapshot snapshot = m_server.snapshot();
    const TextLanguage language = viewLanguage(*this);
    Content content;
    content.live = snapshot.isLive(m_clock.nowMs());
    const QString& name = snapshot.metadata.name;
    content.name = name.isEmpty() ? local_station_views::kTitle.in(language).toString() : name;
    // Before the first sample the numbers mean nothing, so the card shows dashes and the neutral
    // tile instead of zeros.
    const bool sampled = snapshot.samples >= 1;
    if (sampled) {
        content.pga = localCardFigure(snapshot.currentGal, 1, u" gal");
        // Values at or below the quiet level read "0", as a figure such as -3.0 would only puzzle
        // the reader. Just above it the number is shown as it is: -2.5 gives "-2.5".
        content.intensity = snapshot.shindo > kLocalCardQuietIntensity
                                ? QString::number(snapshot.shindo, 'f', 1)
                                : QStringLiteral("0");
        content.maxPga = localCardFigure(snapshot.pgaGal, 2, u" gal");
    } else {
        content.pga = content.intensity = content.maxPga = kLocalCardNoValue.toString();
    }
    // The pointer is null without samples and also when the intensity has no class colour; both
    // cases end in the neutral tile.
    const JmaColorTone* tone =
        sampled ? local_station_views::intensityTone(snapshot.shindo) : nullptr;
    if (tone) {
        content.tileFill = tone->fill;
        // The class colour is made slightly see-through, while the ink stays as the palette gives
        // it.
        content.tileFill.setAlphaF(0.92f);
        content.tileInk = tone->ink;
    } else {
        content.tileFill = kLocalCardNeutralTile;
        content.tileInk = kLocalCardNeutralInk;
    }
    m_content = content;

    m_dot->setColor(content.live ? kLocalCardLive : kLocalCardIdle);
    m_copy->setEnabled(!m_server.url().isEmpty());
    if (content.live) {
        m_badge->setText(QStringLiteral("LIVE"));
        m_badge->setColors(kLocalCardLiveGround, kLocalCardLive);
    } else {
        m_badge->setText(kLocalCardWaiting.in(language).toString());
        m_badge->setColors(kLocalCardIdleGround, kLocalCardIdle);
    }
    m_name->setText(content.name);
    m_pga->setText(content.pga);
    m_intensity->setText(content.intensity);
    m_maxPga->setText(content.maxPga);
    // The tile repeats the measured figure, not the name of its class; only its colours come from
    // the class.
    m_tile->setFigure(content.intensity, content.tileFill, content.tileInk);
    // The width is fixed, so this only lets the height follow the contents.
    adjustSize();
}

void LocalStationMapCard::applyTexts() {
    const TextLanguage language = viewLanguage(*this);
    const QString title = local_station_views::kTitle.in(language).toString();
    // The card sets no button text of its own, so assistive tools are given the title as its name.
    setAccessibleName(title);
    m_title->setText(title);
    m_copy->setLabel(kLocalCardCopy.in(language).toString());
    m_pgaLabel->setText(QStringLiteral("PGA"));
    m_intensityLabel->setText(kLocalCardIntensity.in(language).toString());
    m_maxPgaLabel->setText(kLocalCardMaxPga.in(language).toString());
}

void LocalStationMapCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(kLocalCardOutline, 1));
    painter.setBrush(kLocalCardGround);
    painter.drawRoundedRect(box, kLocalCardRadius, kLocalCardRadius);
    // Drawn one pixel further in with a radius smaller by one, so the feedback follows the inner
    // edge of the outline without covering it.
    paintInteraction(painter, box.adjusted(1, 1, -1, -1), kLocalCardRadius - 1);
}

bool LocalStationMapCard::event(QEvent* event) {
    // The base class handles the event first and its result is returned unchanged; the new texts
    // are an addition, not a replacement.
    const bool handled = Pressable::event(event);
    if (mayChangeViewLanguage(*event)) {
        applyTexts();
        // Needed as well as applyTexts(), since the waiting badge and the fallback name are set
        // here in the view's language.
        rebuild();
    }
    return handled;
}

}  // namespace varnek
