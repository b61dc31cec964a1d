/*
 * Builds one bulletin into a frameless modal dialog whose text, table and station lines run down a
 * single scrolling column. The constructor reads the alert once and the sheet keeps no copy of it,
 * so a sheet that is already open does not follow later changes of the bulletin. Building, placing
 * and showing are separate steps that openFor runs in that order; the constructor itself gives the
 * dialog no position. The window is translucent, so paintEvent has to supply the backdrop behind
 * the column.
 */
#include "ui/tsunami/tsunami_detail_sheet.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "hazard/tsunami_table_builder.h"
#include "theme/app_theme.h"
#include "ui/tsunami/station_line.h"
#include "ui/tsunami/tsunami_panel.h"
#include "ui/tsunami/tsunami_table_view.h"
#include "ui/tsunami/tsunami_texts.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr int kPadding = 20;
constexpr int kHandleSpace = 24;
constexpr int kDividerHeight = 12;

// Plain text keeps Qt from guessing the format: a bulletin that happens to contain tag-like
// characters is shown as written instead of being read as rich text. The colour goes in through
// the label's own palette, so it does not follow a later theme change.
QLabel* textLabel(const QString& text, const TextStyle& style, const QColor& color,
                  const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A thin line in the middle of a 12 high gap.
class Divider : public QWidget {
public:
    Divider(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
        setFixedHeight(kDividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Integer division puts the line at y = 6 in the 12 high gap.
        painter.fillRect(QRect(0, height() / 2, width(), 1), m_color);
    }

private:
    QColor m_color;
};

}  // namespace

// Joins the given parts in a fixed order and leaves no separator behind for a missing one: with
// kind and office empty and serial 2, the result is type · time · report text. A serial below 1
// counts as not given, whatever serialText holds.
QString TsunamiDetailSheet::metaText(const TsunamiAlert& alert, const QString& serialText) {
    QStringList parts;
    for (const QString& part :
         {alert.infoType, alert.kind, alert.issueTime, alert.serial >= 1 ? serialText : QString(),
          alert.editorialOffice}) {
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    return parts.join(QStringLiteral(" · "));
}

TsunamiDetailSheet::TsunamiDetailSheet(const TsunamiAlert& alert, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("tsunamiDetailSheet"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    const auto theme = viewTheme(*this);
    // A window of its own: it takes the theme's colours rather than whatever the
    // application's palette is.
    setPalette(theme->palette());
    const TsunamiTexts texts = TsunamiTexts::of(*this);
    const QColor muted = theme->colors.onSurfaceVariant;
    const QColor ink = theme->colors.onSurface;
    setAccessibleName(alert.headline);

    auto* outer = new QVBoxLayout(this);
    // The scroll area starts 24 pixels below the top edge, so scrolled text does not reach into
    // that strip.
    outer->setContentsMargins(0, kHandleSpace, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("tsunamiDetailContent"));
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(kPadding, 4, kPadding, kPadding);
    list->setSpacing(8);

    list->addWidget(textLabel(alert.headline, theme->text[TextRole::titleLarge], ink,
                              QStringLiteral("sheetHeadline"), content));
    list->addWidget(textLabel(metaText(alert, texts.report(alert.serial)),
                              theme->text[TextRole::bodySmall], muted, QStringLiteral("sheetMeta"),
                              content));
    // One known value is enough for this line; the other then reads 不明. An empty hypocentre with
    // magnitude "M7.1" gives the prefix followed by "不明 · M7.1".
    if (!alert.hypocenter.isEmpty() || !alert.magnitude.isEmpty()) {
        list->addWidget(textLabel(
            texts.hypocenterPrefix() + tsunami_panel::known(alert.hypocenter) +
                QStringLiteral(" · ") + tsunami_panel::known(alert.magnitude),
            theme->text[TextRole::bodySmall], muted, QStringLiteral("sheetHypocenter"), content));
    }
    // Added without a check for rows, because a table without any shows its own empty text. The
    // false asks for the larger, non-compact metrics.
    list->addWidget(
        new TsunamiTableView(tsunami_table_builder::buildTsunamiTable(alert), false, content));
    if (!alert.headlineText.isEmpty()) {
        list->addWidget(textLabel(alert.headlineText, theme->text[TextRole::bodyMedium], ink,
                                  QStringLiteral("sheetHeadlineText"), content));
    }
    if (!alert.stations.isEmpty()) {
        list->addWidget(textLabel(texts.stationsTitle(), theme->text[TextRole::titleMedium], ink,
                                  QStringLiteral("sheetStationsTitle"), content));
        for (const TsunamiStationInfo& station : alert.stations) {
            list->addWidget(new StationLine(station, true, content));
            list->addWidget(new Divider(theme->divider.color, content));
        }
    }
    if (!alert.comments.isEmpty()) {
        list->addWidget(textLabel(texts.commentsTitle(), theme->text[TextRole::titleMedium], ink,
                                  QStringLiteral("sheetCommentsTitle"), content));
        for (const QString& comment : alert.comments) {
            list->addWidget(textLabel(comment, theme->text[TextRole::bodyMedium], muted,
                                      QStringLiteral("sheetComment"), content));
        }
    }
    // The content is stretched to at least the height of the viewport; this takes up the spare
    // height of a short bulletin, which would otherwise spread between the labels.
    list->addStretch(1);
    // Comes after the layout is set and filled, as QScrollArea requires of its widget. From here
    // the scroll area owns the content.
    scroll->setWidget(content);
}

// Takes the top-level window of the calling widget as parent, so the sheet is modal over the whole
// window. open() returns at once rather than waiting for the close, and closing deletes the sheet:
// a caller that keeps the returned pointer must expect it to become invalid. Placing comes before
// open() so that the sheet appears at its final size.
TsunamiDetailSheet* TsunamiDetailSheet::openFor(const TsunamiAlert& alert, QWidget& from) {
    QWidget* window = from.window();
    auto* sheet = new TsunamiDetailSheet(alert, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->placeInWindow(*window);
    sheet->open();
    return sheet;
}

void TsunamiDetailSheet::placeInWindow(const QWidget& window) {
    bottom_sheet::placeInWindow(*this, window, kMaxWidth, kHeightShare);
}

void TsunamiDetailSheet::paintEvent(QPaintEvent*) {
    bottom_sheet::paint(*this);
}

}  // namespace varnek
