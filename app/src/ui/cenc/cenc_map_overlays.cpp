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
#include "ui/widgets/icon_button.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/view_theme.h"

namespace varnek::cenc_map_overlays {

namespace {

constexpr double kMaxDegreeChipRadius = 20;
constexpr int kInfoCardSpinner = 14;
constexpr int kDegreeKeySize = 20;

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
        painter.drawEllipse(QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6));
        painter.setPen(tone.ink);
        painter.setFont(overlayFont(10.5, QFont::ExtraBold));
        painter.drawText(rect(), Qt::AlignCenter, cenc_palette::cencDegreeLabel(m_degree));
    }

private:
    int m_degree;
};

}  // namespace

MaxDegreeChip::MaxDegreeChip(int degree, QWidget* parent)
    : QWidget(parent),
      m_degree(degree),
      m_text(cenc_texts::kMaxDegree.in(viewLanguage(parent != nullptr ? *parent : *this))
                 .toString()
                 .arg(cenc_palette::cencDegreeLabel(degree))) {
    setObjectName(QStringLiteral("maxDegreeChip"));
    setAccessibleName(m_text);
    setFont(overlayFont(12));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MaxDegreeChip::sizeHint() const {
    const QFontMetrics metrics(font());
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

InfoCard::InfoCard(const CencEvent& event, const CencIntensityReport* report, bool loading,
                   EpicenterRegions& regions, Clock& clock, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("infoCard"));
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 10, 14, 12);
    row->setSpacing(6);
    auto* back = new IconButton(QStringLiteral("arrow_back"),
                                cenc_texts::kBack.in(language).toString(), this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, &InfoCard::backRequested);
    row->addWidget(back, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    QString place = event.placeName(regions);
    if (place.isEmpty()) {
        place = cenc_texts::kNoPlace.in(language).toString();
    }
    auto* title = new ClampedText(place, TextRole::titleMedium, ClampedText::Ink::normal, 1, this);
    title->setObjectName(QStringLiteral("place"));
    title->setBold(true);
    titleLine->addWidget(title, 1);
    if (loading) {
        auto* spinner = new ProgressRing(clock, kInfoCardSpinner, 2, this);
        spinner->setObjectName(QStringLiteral("loading"));
        titleLine->addWidget(spinner);
    } else if (report != nullptr && report->maxDegree() > 0) {
        titleLine->addWidget(new MaxDegreeChip(int(report->maxDegree()), this));
    }
    column->addLayout(titleLine);
    auto* facts =
        new ClampedText(event.fullTimeText() + QStringLiteral(" ·  ") + event.magnitudeText() +
                            QStringLiteral(" · ") +
                            cenc_texts::kDepthLabel.in(language).toString() + event.depthText(),
                        TextRole::bodySmall, ClampedText::Ink::muted, 1, this);
    facts->setObjectName(QStringLiteral("facts"));
    column->addWidget(facts);
    if (report != nullptr && !report->description.isEmpty()) {
        auto* link =
            new CardLink(QStringLiteral("article"),
                         cenc_texts::kConclusionLink.in(language).toString(), colors.primary, this);
        link->setObjectName(QStringLiteral("conclusionLink"));
        connect(link, &QAbstractButton::clicked, this, &InfoCard::conclusionRequested);
        column->addWidget(link, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
}

void InfoCard::paintEvent(QPaintEvent*) {
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, 0.96), 18);
}

Legend::Legend(const CencIntensityReport& report, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("legend"));
    const TextLanguage language = viewLanguage(*this);
    const ColorScheme& colors = viewTheme(*this)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 10);
    column->setSpacing(6);
    auto* keysArea = new QScrollArea(this);
    keysArea->setFrameShape(QFrame::NoFrame);
    keysArea->setFixedHeight(26);
    keysArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    paintRaisedCard(*this, withOpacity(viewTheme(*this)->colors.surfaceContainerLow, 0.94), 14);
}

}  // namespace varnek::cenc_map_overlays
