/*
 * Builds the whole sheet once, in the constructor: a title that stays in place above a scroll area
 * of station rows. The rows follow the order of detail.groupByPref(), and a heading goes in
 * wherever the prefecture code differs from the group before, so groups of one prefecture must
 * arrive next to each other to share a heading. The detail is not kept, and the child widgets
 * belong to their Qt parents.
 */
#include "ui/jma_shindo/jma_shindo_station_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "texts/js_str.h"
#include "theme/app_font.h"
#include "theme/app_theme.h"
#include "ui/detail/detail_text.h"
#include "ui/jma_shindo/jma_shindo_tone_chip.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kStationCodeBoxWidth = 40;
constexpr int kStationCodeBoxPixels = 13;
constexpr int kStationNamesGap = 10;
constexpr double kStationNamesPixels = 12.5;
constexpr QChar kIdeographicSpace(0x3000);

// The names of one group, wrapping, with a line height of 1.5.
QLabel* stationNames(const JmaShindoPrefGroup& group, const QColor& color, QWidget* parent) {
    QStringList names;
    for (const JmaShindoStation& station : group.stations) {
        names << station.name;
    }
    // Created empty because the text needs its format set first; the names follow below.
    QLabel* label = detailText(QString(), color, kStationNamesPixels, parent, false, true);
    label->setObjectName(QStringLiteral("names"));
    // Plain names for assistive tools, since the label's own text is markup.
    label->setAccessibleName(names.join(kIdeographicSpace));
    // Rich text only for the line height: the names go in escaped.
    label->setTextFormat(Qt::RichText);
    // Escaping comes after joining and before the insertion, so a name with & or < cannot turn
    // into markup. The per cent sign after 150 has no digit behind it, so arg() fills only %1.
    label->setText(QStringLiteral("<div style=\"line-height:150%\">%1</div>")
                       .arg(names.join(kIdeographicSpace).toHtmlEscaped()));
    return label;
}

}  // namespace

JmaShindoStationList::JmaShindoStationList(const JmaShindoDetail& detail, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("stationList"));
    // Texts and theme are looked up through the parent when there is one, and through the sheet
    // itself otherwise.
    const QWidget& context = parent != nullptr ? *parent : *this;
    const JsStr texts = JsStr::of(&context);
    const ColorScheme& colors = viewTheme(context)->colors;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 12);
    column->setSpacing(10);
    QLabel* title = detailText(texts.dStationList() + QStringLiteral("  (") +
                                   texts.stationCount(detail.stations.size()) + u')',
                               colors.onSurface, 16, this, true);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The entries take the viewport's width, so long name lists wrap instead of running out
    // sideways, where no scroll bar would reach them.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* entries = new QWidget(scroll);
    entries->setObjectName(QStringLiteral("entries"));
    auto* rows = new QVBoxLayout(entries);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // Starts without a value, which differs from any code, so the first group gets a heading even
    // if its code is empty.
    std::optional<QString> shownPref;
    for (const JmaShindoPrefGroup& group : detail.groupByPref()) {
        if (shownPref != group.prefCode) {
            shownPref = group.prefCode;
            QLabel* heading = detailText(group.prefName(), colors.primary, 13, entries, true);
            heading->setObjectName(QStringLiteral("pref"));
            // Comes on top of the row spacing, setting a heading further from the group above than
            // from its own names.
            rows->addSpacing(4);
            rows->addWidget(heading);
        }
        auto* entry = new QWidget(entries);
        entry->setObjectName(QStringLiteral("group"));
        auto* line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kStationNamesGap);
        auto* code = new JmaShindoToneChip(group.shindoChar, entry);
        // Must follow the construction, because the chip's constructor sets its own smaller font.
        code->setFont(appFont(kStationCodeBoxPixels, QFont::Black));
        // One width for all codes lets the names of every row start at the same edge, 40 + 10 = 50
        // pixels in.
        code->setFixedWidth(kStationCodeBoxWidth);
        // Keeps the box at its own height beside the first line; without it the fill would stretch
        // over all the wrapped lines.
        line->addWidget(code, 0, Qt::AlignTop);
        line->addWidget(stationNames(group, colors.onSurface, entry), 1);
        rows->addWidget(entry);
    }
    // Takes up the spare height, so that a short list stays at the top.
    rows->addStretch(1);
    scroll->setWidget(entries);
    // Must come after setWidget(), which switches the background filling on.
    entries->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

}  // namespace varnek
