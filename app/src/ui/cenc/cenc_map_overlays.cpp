/*
 * Builds and paints what lies over the intensity map: the event card, the maximum-degree chip it
 * may carry, and the legend. Chip and legend keys both get a degree's fill, ink and label from
 * cenc_palette, so a degree looks the same in either place. The widgets take their data and pick
 * their texts in their constructors and have no setters here, so a new report or a finished load
 * calls for new widgets.
 */
#include "ui/cenc/cenc_map_overlays.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "hazard/cenc_palette.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/cenc/cenc_texts.h"
#include "ui/detail/card_link.h"
#include "ui/detail/detail_text.h"
#include "ui/detail/raised_card.h"
#include "ui/language/view_language.h"
#include "ui/text_layout/clamped_text.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/view_theme.h"

namespace varnek::cenc_map_overlays {

namespace {

// More than half the chip's height on purpose: Qt caps a corner radius at half the side, so a chip
// 22 px high gets a vertical radius of 11 and its ends have no straight part.
constexpr double kMaxDegreeChipRadius = 20;
constexpr int kDegreeKeySize = 20;

// Pixel sizes in QFont are whole numbers, so a fractional size is rounded first: 10.5 becomes 11.
QFont overlayFont(double pixelSize, QFont::Weight weight = QFont::Bold) {
    QFont font = withAppFont(QFont());
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

// A degree's key: its label on a disc of the degree's fill.
class LegendDegreeKey : public QWidget {
public:
    LegendDegreeKey(int degree, QWidget* parent) : QWidget(parent), m_degree(degree) {
        setFixedSize(kDegreeKeySize, kDegreeKeySize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const CencIntensityTone& tone = cenc_palette::cencToneForDegree(m_degree);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withOpacity(Qt::white, 0.9), 1.2));
        painter.setBrush(tone.fill);
        // The inset is half the 1.2 px pen, which is drawn centred on the outline; without it the
        // ring would be cut off at the widget's edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
        painter.setPen(tone.ink);
        painter.setFont(overlayFont(10.5, QFont::ExtraBold));
        painter.drawText(rect(), Qt::AlignCenter, cenc_palette::cencDegreeLabel(m_degree));
    }

private:
    int m_degree;
};

QString placeText(const CencEvent& event, EpicenterRegions& regions, TextLanguage language) {
    const QString place = event.placeName(regions);
    return place.isEmpty() ? cenc_texts::kNoPlace.in(language).toString() : place;
}

// The depth label ends in its own space, so the depth value follows it without a separator.
QString factsText(const CencEvent& event, TextLanguage language) {
    return event.fullTimeText() + QStringLiteral(" ·  ") + event.magnitudeText() +
           QStringLiteral(" · ") + cenc_texts::kDepthLabel.in(language).toString() +
           event.depthText();
}

}  // namespace

MaxDegreeChip::MaxDegreeChip(int degree, QWidget* parent)
    : QWidget(parent),
      m_degree(degree),
      m_text(cenc_texts::kMaxDegree.in(viewLanguage(parent != nullptr ? *parent : *this))
                 .toString()
                 .arg(cenc_palette::cencDegreeLabel(degree))) {
    setObjectName(QStringLiteral("maxDegreeChip"));
    // The text is painted rather than held by a label, so assistive tools can learn it only from
    // the accessible name.
    setAccessibleName(m_text);
    // sizeHint() measures with this font and the painter starts out with it, so the measured and
    // the drawn text agree.
    setFont(overlayFont(12));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MaxDegreeChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // Leaves 10 px on either side of the text and 3 px above and below: a text of 80 by 16 gives a
    // chip of 100 by 22.
    return {metrics.horizontalAdvance(m_text) + 20, metrics.height() + 6};
}

void MaxDegreeChip::paintEvent(QPaintEvent*) {
    const CencIntensityTone& tone = cenc_palette::cencToneForDegree(m_degree);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tone.fill);
    painter.drawRoundedRect(QRectF(rect()), kMaxDegreeChipRadius, kMaxDegreeChipRadius);
    painter.setPen(tone.ink);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

// The base is constructed before the card can be asked for anything, so its texts take their
// language from page. report may be null, and it is read only here, not kept.
InfoCard::InfoCard(const CencEvent& event, const CencIntensityReport* report, bool loading,
                   EpicenterRegions& regions, Clock& clock, QWidget* page)
    : EventInfoCard(cenc_texts::kBack.in(viewLanguage(*page)).toString(),
                    placeText(event, regions, viewLanguage(*page)),
                    factsText(event, viewLanguage(*page)), page) {
    const TextLanguage language = viewLanguage(*page);
    // Loading comes first, so no chip is added while the spinner shows, even if a report is given.
    // Once loaded, a null report or a maximum degree of 0 leaves the title alone.
    if (loading) {
        showSpinner(clock);
    } else if (report != nullptr && report->maxDegree() > 0) {
        addToTitle(new MaxDegreeChip(int(report->maxDegree()), this));
    }
    // Does not depend on loading. The card only signals the click; showing the conclusion is up to
    // whoever connects to conclusionRequested().
    if (report != nullptr && !report->description.isEmpty()) {
        CardLink* link = addLink(QStringLiteral("conclusionLink"), QStringLiteral("article"),
                                 cenc_texts::kConclusionLink.in(language).toString());
        connect(link, &QAbstractButton::clicked, this, &InfoCard::conclusionRequested);
    }
}

Legend::Legend(const CencIntensityReport& report, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legend"));
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    // The keys sit in a scroll area so that a report with many degrees does not force the legend
    // wider. Its fixed 26 px height holds the 20 px discs, and both scroll bars are hidden because
    // they would cover them.
    auto* keysArea = new QScrollArea(this);
    keysArea->setFrameShape(QFrame::NoFrame);
    keysArea->setFixedHeight(26);
    keysArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the card painted in paintEvent() show through behind the keys.
    keysArea->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* keys = new QWidget(keysArea);
    auto* keyRow = new QHBoxLayout(keys);
    keyRow->setContentsMargins(0, 0, 0, 0);
    keyRow->setSpacing(10);
    for (qint64 degree : report.degrees()) {
        auto* key = new QWidget(keys);
        key->setObjectName(QStringLiteral("key:%1").arg(degree));
        auto* line = new QHBoxLayout(key);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        line->addWidget(new LegendDegreeKey(int(degree), key));
        line->addWidget(detailText(cenc_palette::cencToneForDegree(int(degree)).label.toString(),
                                   colors.onSurfaceVariant, 11.5, key));
        keyRow->addWidget(key);
    }
    // Takes up the spare width when the row is shorter than the area, so the keys stay together at
    // the left.
    keyRow->addStretch(1);
    keysArea->setWidget(keys);
    keysArea->setWidgetResizable(true);
    column->addWidget(keysArea);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(new GlyphView(QStringLiteral("warning"), colors.onSurface, 13, this));
    second->addWidget(
        detailText(cenc_texts::kEpicenterKey.in(language).toString(), colors.onSurface, 11, this));
    second->addSpacing(10);
    // The source note follows the data: one station is enough for the station note, and a report
    // with none is credited as contour lines.
    const QString note =
        (report.stations.isEmpty() ? cenc_texts::kContourNote : cenc_texts::kStationNote)
            .in(language)
            .toString();
    auto* source = new ClampedText(note, TextRole::labelSmall, ClampedText::Ink::muted, 1, this);
    source->setObjectName(QStringLiteral("sourceNote"));
    second->addWidget(source, 1, Qt::AlignRight);
    column->addLayout(second);
}

void Legend::paintEvent(QPaintEvent*) {
    // Qt paints a parent before its children, so the card lands under the keys and notes. At 0.94
    // opacity a little of the map still shows through.
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, 0.94), 14);
}

}  // namespace varnek::cenc_map_overlays
