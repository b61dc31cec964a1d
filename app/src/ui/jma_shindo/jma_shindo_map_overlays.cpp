/*
 * Builds two panels for one event: a card with its place, facts and strongest intensity, and a
 * legend that counts stations per intensity code. Both fill themselves in their constructors from
 * the event and its detail; the card also works without a detail and then leaves out what depends
 * on it. Neither acts on a click itself: the card emits stationListRequested and the legend emits
 * levelChosen with an index into kJmaShindoCodes. The small chip classes paint their own fills
 * from the tone of a code.
 */
#include "ui/jma_shindo/jma_shindo_map_overlays.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "products/jma/jma_shindo_codes.h"
#include "texts/js_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "theme/jma_palette.h"
#include "ui/detail/card_link.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/raised_card.h"
#include "ui/jma_shindo/jma_shindo_map_stations.h"
#include "ui/widgets/pressable.h"
#include "ui/widgets/view_theme.h"

namespace varnek::jma_shindo_map {

namespace {

// Qt limits a corner radius to half the side, so on a chip less than 40 high the ends are fully
// rounded.
constexpr double kMaxChipRadius = 20;
constexpr double kLegendOpacity = 0.94;
constexpr double kLegendRadius = 14;
constexpr int kLevelStripHeight = 30;
constexpr int kLevelChipGap = 8;
constexpr double kLevelBoxRadius = 11;
constexpr int kLevelBoxMinWidth = 24;
constexpr int kLevelBoxHeight = 22;
constexpr int kLevelCountGap = 4;
constexpr double kBelowLevelOpacity = 0.4;
constexpr double kNoteOpacity = 0.8;
constexpr double kPositionOpacity = 0.85;
// Shown for a depth the database left empty, as the database writes an unknown value.
const QString kUnknownDepth = QStringLiteral("不明");

// "Max Shindo 6強" on the tone's fill.
class MaxShindoChip : public QLabel {
public:
    MaxShindoChip(const QString& text, const JmaColorTone& tone, QWidget* parent)
        : QLabel(text, parent), m_fill(tone.fill) {
        setObjectName(QStringLiteral("maxShindoChip"));
        // Keeps the label from reading the text as markup.
        setTextFormat(Qt::PlainText);
        setFont(appFont(12, QFont::Bold));
        setContentsMargins(10, 3, 10, 3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QPalette ink = palette();
        ink.setColor(QPalette::WindowText, tone.ink);
        setPalette(ink);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), kMaxChipRadius, kMaxChipRadius);
        // The label opens its own painter on this widget, and only one may be active at a time.
        // The fill has to come first, as the text is drawn over it.
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

// One code of the legend: its label on the tone's fill, then its count; faded below the level.
class LevelChip : public Pressable {
public:
    // The tone is held as a pointer, so it must outlive the chip; a code without one gets a
    // transparent box and black ink. The size is fixed here from the measured texts, so both fonts
    // must be complete before the measuring.
    LevelChip(QStringView code, qint64 count, bool below, QWidget* parent)
        : Pressable(parent),
          m_label(jmaShindoCodeText(code)),
          m_count(QString::number(count)),
          m_tone(jmaShindoTone(code)),
          m_opacity(below ? kBelowLevelOpacity : 1.0),
          m_labelFont(appFont(11, QFont::Black)),
          m_countFont(withAppFont(QFont())) {
        setObjectName(QStringLiteral("level:") + code.toString());
        setLabel(m_label + u' ' + m_count);
        m_countFont.setPixelSize(12);
        // Six pixels of padding on each side of the label, with a lower limit: a label 10 wide
        // needs 22 and gets 24, one 15 wide gets 27.
        m_boxWidth = std::max<double>(kLevelBoxMinWidth,
                                      QFontMetricsF(m_labelFont).horizontalAdvance(m_label) + 12);
        // The extra 2 leaves a pixel at each end for the box's outline and the count. A box of 24
        // and a count 14 wide give 24 + 4 + 14 + 2 = 44, with the count running from 29 to 43.
        setFixedSize(int(std::ceil(m_boxWidth + kLevelCountGap +
                                   QFontMetricsF(m_countFont).horizontalAdvance(m_count))) +
                         2,
                     kLevelStripHeight);
    }

    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        // Painted before the opacity is lowered, so the feedback keeps its full strength on a
        // faded chip.
        paintInteraction(painter, QRectF(rect()), kLevelBoxRadius);
        painter.setOpacity(m_opacity);
        const QRectF box(1, (height() - kLevelBoxHeight) / 2.0, m_boxWidth, kLevelBoxHeight);
        painter.setPen(QPen(withOpacity(Qt::white, 0.9), 1.1));
        painter.setBrush(m_tone != nullptr ? m_tone->fill : QColor(Qt::transparent));
        painter.drawRoundedRect(box, kLevelBoxRadius, kLevelBoxRadius);
        painter.setFont(m_labelFont);
        painter.setPen(m_tone != nullptr ? m_tone->ink : QColor(Qt::black));
        painter.drawText(box, Qt::AlignCenter, m_label);
        painter.setFont(m_countFont);
        painter.setPen(viewTheme(*this)->colors.onSurface);
        // The rectangle reaches past the right edge, which does no harm: the text is left-aligned
        // and the chip was sized to hold it.
        painter.drawText(QRectF(box.right() + kLevelCountGap, 0, width(), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_count);
    }

private:
    QString m_label;
    QString m_count;
    const JmaColorTone* m_tone;
    double m_opacity;
    QFont m_labelFont;
    QFont m_countFont;
    double m_boxWidth = kLevelBoxMinWidth;
};

QLabel* sizedText(const QString& text, const QColor& color, double pixels, QWidget* parent,
                  const QString& name) {
    QLabel* label = detailText(text, color, pixels, parent, false, true);
    label->setObjectName(name);
    return label;
}

QString placeText(const JmaShindoEvent& main, EpicenterRegions& regions, const JsStr& texts) {
    const QString place = main.placeName(regions);
    return place.isEmpty() ? texts.unknownPlace() : place;
}

// An empty depth goes through the same depthLabel as a real one, so both get the same wording
// around the value.
QString factsText(const JmaShindoEvent& main, const JsStr& texts) {
    return main.fullTimeText() + QStringLiteral(" · ") + main.magnitudeText() +
           QStringLiteral(" · ") +
           texts.depthLabel(main.depthRaw.isEmpty() ? kUnknownDepth : main.depthRaw);
}

}  // namespace

// The base class needs the place and the facts before this object is built, so the texts are
// looked up through the parent.
InfoCard::InfoCard(const JmaShindoEvent& main, const JmaShindoDetail* detail, bool loading,
                   EpicenterRegions& regions, Clock& clock, QWidget* parent)
    : EventInfoCard(JsStr::of(parent).back(), placeText(main, regions, JsStr::of(parent)),
                    factsText(main, JsStr::of(parent)), parent) {
    const JsStr texts = JsStr::of(parent);
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    std::optional<QString> maxCode = main.maxChar;
    // The event's own code wins; the detail is asked only when the event has none.
    if (!maxCode && detail != nullptr) {
        maxCode = detail->maxChar();
    }
    // The spinner takes the place of the chip, so no intensity is shown while loading, even if the
    // event already has one. The chip branch reads maxCode directly and so relies on a tone being
    // found only when there is a code.
    if (loading) {
        showSpinner(clock);
    } else if (const JmaColorTone* tone = jmaShindoTone(maxCode)) {
        const QString label =
            lookUpJmaTable(kJmaShindoCharLabels, *maxCode).value_or(QStringView()).toString();
        addToTitle(new MaxShindoChip(texts.maxShindoChip(label), *tone, this));
    }
    // The numbers only decide whether the row appears; what is shown is the event's own position
    // text.
    if (!main.latText.isEmpty() && main.latitude && main.longitude) {
        addRow(sizedText(main.latText + QStringLiteral("  ") + main.lonText,
                         withOpacity(colors.onSurfaceVariant, kPositionOpacity), 11.5, this,
                         QStringLiteral("position")));
    }
    // The first hypocentre is taken as the main one and not counted: three in the detail show as
    // +2, and a single one adds no row.
    if (detail != nullptr && detail->hypocenters.size() >= 2) {
        addRow(sizedText(texts.dSubHypo() + QStringLiteral(": +") +
                             QString::number(detail->hypocenters.size() - 1),
                         colors.onSurfaceVariant, 11.5, this, QStringLiteral("subHypocenters")));
    }
    if (detail != nullptr && !detail->stations.isEmpty()) {
        CardLink* link = addLink(QStringLiteral("stationListLink"), QStringLiteral("list"),
                                 texts.dStationList() + QStringLiteral(" · ") +
                                     texts.stationCount(detail->stations.size()));
        connect(link, &QAbstractButton::clicked, this, &InfoCard::stationListRequested);
    }
}

// level is an index into kJmaShindoCodes, the same scale levelChosen reports. drawn is the number
// of stations on the map, which the caller passes in because it can differ from the number in the
// detail.
Legend::Legend(const JmaShindoDetail& detail, const JmaShindoEvent& main, int level,
               qsizetype drawn, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legend"));
    const JsStr texts = JsStr::of(parent != nullptr ? parent : this);
    const ColorScheme& colors = viewTheme(parent != nullptr ? *parent : *this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(4);
    column->addWidget(detailText(texts.dMinLevel(), colors.onSurfaceVariant, 10.5, this));

    auto* strip = new QScrollArea(this);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setFixedHeight(kLevelStripHeight);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar would take its height from the strip, which is exactly as high as a chip.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without a selector this also reaches the widgets inside, so the card painted behind the
    // strip shows through.
    strip->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* chips = new QWidget(strip);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(kLevelChipGap);
    const JmaShindoCharCounts counts = detail.countByChar();
    for (int index = 0; index < int(kJmaShindoCodes.size()); ++index) {
        // Counts are read by position, so countByChar must keep the order of kJmaShindoCodes.
        const qint64 count = counts.at(index).second;
        // Codes without stations get no chip, but the index still advances. If the first two are
        // empty, the first chip has index 2, reports 2 when clicked and is faded at level 3.
        if (count <= 0) {
            continue;
        }
        auto* chip = new LevelChip(kJmaShindoCodes.at(index), count, index < level, chips);
        // The index is copied, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this,
                [this, index] { Q_EMIT levelChosen(index); });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    strip->setWidget(chips);
    // Lets the row widen to the strip, where the stretch takes the spare room and keeps the chips
    // at the left. It does not shrink below the chips' fixed widths, so a long row scrolls
    // instead.
    strip->setWidgetResizable(true);
    column->addWidget(strip);

    QStringList notes;
    QStringList names;
    // Adds to both lists together, so that one index fits a note's text and its object name below.
    // The order of the calls is the order on the card.
    const auto note = [&](bool applies, const QString& text, const QString& name) {
        if (applies) {
            notes << text;
            names << name;
        }
    };
    note(detail.sevenFromSurveyOnly(), texts.dSurveySeven(), QStringLiteral("note:surveySeven"));
    // Either source is enough: the old scale may show in the stations' detail or in the event
    // itself.
    note(detail.hasOldScale() || main.isOldScale(), texts.dOldScale(),
         QStringLiteral("note:oldScale"));
    note(drawn > kManyDrawnStations, texts.dManyMarkers(), QStringLiteral("note:manyMarkers"));
    // A single survey point among the stations brings up the note.
    note(std::any_of(detail.stations.begin(), detail.stations.end(), isSurveyPoint),
         texts.dSurvey(), QStringLiteral("note:survey"));
    const QColor noteInk = withOpacity(colors.onSurfaceVariant, kNoteOpacity);
    for (qsizetype i = 0; i < notes.size(); ++i) {
        column->addWidget(sizedText(notes.at(i), noteInk, 10, this, names.at(i)));
    }
}

void Legend::paintEvent(QPaintEvent*) {
    paintRaisedCard(*this,
                    withOpacity(viewTheme(*this)->colors.surfaceContainerLow, kLegendOpacity),
                    kLegendRadius);
}

}  // namespace varnek::jma_shindo_map
