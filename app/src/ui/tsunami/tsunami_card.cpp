/*
 * Puts one tsunami alert on a card, from top to bottom: status pills with the issue time, the
 * grades of an earlier report, the table, a headline, the highest stations and a button for the
 * full bulletin. The constructor builds the table first, because whether it has rows decides if
 * the level pill and the headline appear. The add methods then append to the column in display
 * order and leave out what the alert doesn't give. The button and the Enter key on the card both
 * lead to openDetails.
 */
#include "ui/tsunami/tsunami_card.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "hazard/tsunami_palette.h"
#include "hazard/tsunami_table_builder.h"
#include "texts/formatting.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "ui/text_layout/elided_label.h"
#include "ui/tsunami/previous_grade_banner.h"
#include "ui/tsunami/station_line.h"
#include "ui/tsunami/tsunami_detail_sheet.h"
#include "ui/tsunami/tsunami_table_view.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/pill.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kPadding = 14;
constexpr int kHeadlineLines = 4;
constexpr double kIconSize = 15;

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter.
bool isEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// A flat text button that Enter presses too, as Space does.
class TextButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // A key event arrives accepted, so returning without the base call stops it here. If it went
    // on to the card, the card's own Enter handling would open the details a second time.
    void keyPressEvent(QKeyEvent* event) override {
        if (isEnter(*event)) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// Labels draw their text with WindowText and push buttons with ButtonText; setting both lets one
// helper serve the two.
void setTextColor(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    widget.setPalette(palette);
}

}  // namespace

QColor TsunamiCard::levelColor(const TsunamiAlert& alert) {
    // Level and headline are joined, so the level can be found from the headline when the level
    // field is empty.
    const TsunamiLevelStyle style =
        tsunami_table_builder::tsunamiLevelOf(alert.level + QLatin1Char(' ') + alert.headline);
    return tsunami_palette::tsunamiAccentForRank(style.rank);
}

QList<TsunamiStationInfo> TsunamiCard::stationsByHeight(const QList<TsunamiStationInfo>& stations) {
    QList<TsunamiStationInfo> sorted = stations;
    // A NaN height would break the ordering, so it counts as no height.
    const auto height = [](const TsunamiStationInfo& station) {
        // -1 lies below a measured height of 0, so stations without a height come after those that
        // report zero.
        return formatting::isKnownNumber(station.maxHeight) ? *station.maxHeight : -1.0;
    };
    // Stable, so stations of equal height keep the bulletin's order. Heights 0.5, none, 1.2, 0.5
    // become 1.2, 0.5, 0.5, none, with the two 0.5 stations in their first order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const TsunamiStationInfo& a, const TsunamiStationInfo& b) {
                         return height(a) > height(b);
                     });
    return sorted;
}

// previous may be null and is needed only while the constructor runs; the banner takes its counts
// from it at once.
TsunamiCard::TsunamiCard(const TsunamiAlert& alert, const TsunamiAlert* previous, QWidget* parent)
    : QFrame(parent), m_alert(alert) {
    setObjectName(QStringLiteral("tsunamiCard"));
    // Lets the card take focus by Tab or click, which keyPressEvent and the focus border in
    // paintEvent depend on.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(alert.headline.isEmpty() ? alert.source : alert.headline);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(10);

    const TsunamiTable table = tsunami_table_builder::buildTsunamiTable(alert);
    const bool tableHasRows = !table.isEmpty();
    addStatusRow(*column, tableHasRows);
    // The null test has to come first. The count test avoids a banner with a caption and no pills.
    if (previous != nullptr && !PreviousGradeBanner::gradeCounts(*previous).isEmpty()) {
        column->addWidget(new PreviousGradeBanner(*previous, this));
    }
    column->addWidget(new TsunamiTableView(table, true, this));
    // The headline stands in for the table, so it is left out when the table has rows.
    if (!alert.headlineText.isEmpty() && !tableHasRows) {
        auto* headline = new ElidedLabel(alert.headlineText, kHeadlineLines, this);
        headline->setObjectName(QStringLiteral("cardHeadlineText"));
        const auto theme = viewTheme(*this);
        headline->setFont(theme->text[TextRole::bodyMedium].font);
        setTextColor(*headline, theme->colors.onSurfaceVariant);
        column->addWidget(headline);
    }
    addStations(*column);
    addFullBulletinButton(*column);
}

void TsunamiCard::addStatusRow(QVBoxLayout& column, bool tableHasRows) {
    const auto theme = viewTheme(*this);
    const TsunamiTexts texts = TsunamiTexts::of(*this);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* chips = new QWidget(this);
    chips->setObjectName(QStringLiteral("statusChips"));
    auto* flow = new FlowLayout(6, 6, chips);
    // A drill gets this pill even when no source is given.
    if (!m_alert.source.isEmpty() || m_alert.drill) {
        QString source = m_alert.source;
        if (m_alert.drill) {
            // When the source is itself the word for a drill, the plain drill text is used, so the
            // word isn't wrapped in a second drill label.
            source = m_alert.source == u"演练" ? texts.drill() : texts.drillFrom(m_alert.source);
        }
        flow->addWidget(new Pill(source, theme->colors.primary, chips, kPillSoftBorder));
    }
    // Shown just when the table is empty, as the headline is.
    if (!m_alert.level.isEmpty() && !tableHasRows) {
        flow->addWidget(new Pill(m_alert.level, levelColor(m_alert), chips, kPillSoftBorder));
    }
    // A serial of 0 or less adds no report number.
    if (m_alert.serial > 0) {
        flow->addWidget(new Pill(texts.report(m_alert.serial), theme->colors.secondary, chips,
                                 kPillSoftBorder));
    }
    if (m_alert.cancelled) {
        flow->addWidget(new Pill(texts.lifted(), theme->colors.outline, chips, kPillSoftBorder));
    }
    // The chips take the spare width and wrap within it, while the time keeps its natural width at
    // the top right.
    row->addWidget(chips, 1);
    if (!m_alert.issueTime.isEmpty()) {
        auto* time = new QLabel(m_alert.issueTime, this);
        time->setObjectName(QStringLiteral("issueTime"));
        // QLabel would otherwise guess the format and could read the text as markup.
        time->setTextFormat(Qt::PlainText);
        time->setFont(theme->text[TextRole::bodySmall].font);
        setTextColor(*time, theme->colors.onSurfaceVariant);
        row->addWidget(time, 0, Qt::AlignRight | Qt::AlignTop);
    }
    // The row was made without a parent; adding it to the column gives it one.
    column.addLayout(row);
}

void TsunamiCard::addStations(QVBoxLayout& column) {
    if (m_alert.stations.isEmpty()) {
        return;
    }
    const QList<TsunamiStationInfo> sorted = stationsByHeight(m_alert.stations);
    // std::min needs both arguments to be of one type, so kMaxStationLines has to stay a
    // qsizetype.
    const qsizetype shown = std::min(sorted.size(), kMaxStationLines);
    for (qsizetype i = 0; i < shown; ++i) {
        column.addWidget(new StationLine(sorted.at(i), false, this));
    }
    // The extra line counts the stations left out: with a limit of 5, seven stations give five
    // lines and a remainder of 2, while exactly five give no extra line.
    if (sorted.size() > kMaxStationLines) {
        const auto theme = viewTheme(*this);
        auto* more = new QLabel(
            TsunamiTexts::of(*this).moreStations(sorted.size() - kMaxStationLines), this);
        more->setObjectName(QStringLiteral("moreStations"));
        more->setFont(theme->text[TextRole::bodySmall].font);
        setTextColor(*more, theme->colors.onSurfaceVariant);
        column.addWidget(more);
    }
}

void TsunamiCard::addFullBulletinButton(QVBoxLayout& column) {
    // Stations alone don't bring up the button; it takes comments or a headline text.
    if (m_alert.comments.isEmpty() && m_alert.headlineText.isEmpty()) {
        return;
    }
    const auto theme = viewTheme(*this);
    const TsunamiTexts texts = TsunamiTexts::of(*this);
    QString label = texts.fullBulletin();
    // Counts all stations of the alert, including those the card leaves out.
    if (!m_alert.stations.isEmpty()) {
        label += texts.fullBulletinStations(m_alert.stations.size());
    }
    auto* button = new TextButton(label, this);
    button->setObjectName(QStringLiteral("fullBulletin"));
    button->setFlat(true);
    // In a dialog, an auto-default button can be pressed by Enter typed in another widget; this
    // one answers only when it has the focus itself.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(material_icons::icon(u"article", kIconSize, theme->colors.primary));
    button->setIconSize(QSize(static_cast<int>(kIconSize), static_cast<int>(kIconSize)));
    button->setFont(theme->text[TextRole::labelLarge].font);
    setTextColor(*button, theme->colors.primary);
    connect(button, &QPushButton::clicked, this, &TsunamiCard::openDetails);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch(1);
    column.addLayout(row);
}

void TsunamiCard::openDetails() {
    TsunamiDetailSheet::openFor(m_alert, *this);
}

void TsunamiCard::keyPressEvent(QKeyEvent* event) {
    if (isEnter(*event)) {
        openDetails();
        return;
    }
    QFrame::keyPressEvent(event);
}

void TsunamiCard::paintEvent(QPaintEvent*) {
    const auto theme = viewTheme(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const CardTheme& card = theme->card;
    const bool focused = hasFocus();
    // Focus is shown by a 2-pixel border in the primary colour in place of the theme's own.
    const double borderWidth = focused ? 2.0 : card.borderWidth;
    painter.setPen(QPen(focused ? theme->colors.primary : card.borderColor, borderWidth));
    painter.setBrush(card.color);
    // A pen is centred on its path, so moving in by half its width keeps the whole border inside
    // the widget: 1 pixel for the focus border of 2.
    const double inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), card.radius,
                            card.radius);
}

}  // namespace varnek
