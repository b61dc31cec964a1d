/*
 * Shows the map's information cards in a modal bottom sheet that is a child widget of the window
 * it covers. The constructor builds the cards once into a scrolling body inside a panel, and
 * place() sets the geometry by hand, as no layout ties the sheet to its window. One event filter,
 * installed on both the window and the panel, calls place() for window resizes and for drags,
 * which share m_dragStartY and m_dragOffset. Esc, a press on the dimmed area and a long enough
 * drag all end in dismiss(), and hiding the sheet gives the keyboard focus back.
 */
#include "ui/map_page/map_tools_sheet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "services/cloud/cloud_policy.h"
#include "session/home_screen_state.h"
#include "state/sources/cloud_providers.h"
#include "texts/localized_text.h"
#include "theme/app_font.h"
#include "ui/cards/hypo_card.h"
#include "ui/language/view_language.h"
#include "ui/map_page/map_page.h"
#include "ui/shindo/max_shindo_card.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kSheetTitle{u"地图信息", u"Map info", u"地図情報", u"지도 정보"};
constexpr LocalizedText kSheetSubtitle{
    u"本地推算、行政区震度图例与实时排行",
    u"Local estimates, administrative intensity legend and live ranking",
    u"ローカル推定、行政区震度凡例、リアルタイムランキング",
    u"로컬 추정, 행정구역 진도 범례, 실시간 순위"};

constexpr int kSheetRadius = 28;
constexpr int kSheetPadding = 20;
constexpr int kSheetMaxShindoGap = 10;
// Height of the strip above the scrolling content. The handle is painted at y 9 to 13 inside it,
// panelHeight() adds it to the content's height and place() starts the scroll area below it, so a
// change here has to suit all three.
constexpr int kSheetHandleArea = 22;

QLabel* sheetText(const QString& text, double pixelSize, bool bold, const QColor& color,
                  QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps characters such as < in a string from being read as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = withAppFont(QFont());
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// The rounded top of the sheet on the theme's low container colour, with its drag handle.
class SheetPanel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& colors = viewTheme(*this)->colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF box(rect());
        // The box reaches 28 pixels below the widget, so its lower rounded corners are clipped
        // away: the top is round while the bottom stays square against the window's edge.
        path.addRoundedRect(box.adjusted(0, 0, 0, kSheetRadius), kSheetRadius, kSheetRadius);
        painter.fillPath(path, colors.surfaceContainerLow);
        QColor handle = colors.onSurfaceVariant;
        handle.setAlphaF(0.4f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(handle);
        // Centred across the panel: at a width of 640 the handle runs from x 304 to 336.
        painter.drawRoundedRect(QRectF(box.center().x() - 16, 9, 32, 4), 2, 2);
    }
};

}  // namespace

void showMapTools(ProviderScope& scope, HomeScreenState& state, QWidget* window) {
    if (window == nullptr || !scope.watch(cloudProvider)->policy.allows(QStringLiteral("map"))) {
        return;
    }
    // The window owns the sheet as its parent, though closing normally deletes it sooner. The
    // sheet is also the receiver of the connection below, so Qt drops that connection once the
    // sheet is gone.
    auto* sheet = new MapToolsSheet(scope, *window);
    // The sheet shows the home screen's cards: it goes with the screen.
    QObject::connect(&state, &QObject::destroyed, sheet, &QObject::deleteLater);
    sheet->show();
}

// The panel has to exist before the scroll area that takes it as parent. m_body starts without a
// parent and gets its owner from setWidget further down.
MapToolsSheet::MapToolsSheet(ProviderScope& scope, QWidget& window)
    : QWidget(&window),
      m_panel(new SheetPanel(this)),
      m_scroll(new QScrollArea(m_panel)),
      m_body(new QWidget) {
    setObjectName(QStringLiteral("mapToolsSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("mapToolsPanel"));
    // The panel has no mouse handling of its own, so eventFilter does the dragging. Qt passes a
    // press that a child ignores on to its parent, so a drag can also begin on content that does
    // not use the mouse.
    m_panel->installEventFilter(this);

    const TextLanguage language = viewLanguage(window);
    const ColorScheme& colors = viewTheme(window)->colors;
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(kSheetPadding, 0, kSheetPadding, kSheetPadding);
    layout->setSpacing(0);
    auto* title =
        sheetText(kSheetTitle.in(language).toString(), 20, true, colors.onSurface, m_body);
    title->setObjectName(QStringLiteral("mapToolsTitle"));
    layout->addWidget(title);
    layout->addSpacing(4);
    auto* subtitle = sheetText(kSheetSubtitle.in(language).toString(), 12, false,
                               colors.onSurfaceVariant, m_body);
    subtitle->setObjectName(QStringLiteral("mapToolsSubtitle"));
    layout->addWidget(subtitle);
    layout->addSpacing(12);
    layout->addWidget(new HypoCard(scope, MapPage::kHypoRotationMs, m_body), 0, Qt::AlignLeft);
    layout->addWidget(new MaxShindoCard(scope, kSheetMaxShindoGap, m_body), 0, Qt::AlignLeft);
    layout->addSpacing(10);
    layout->addWidget(new ShindoLegend({}, m_body), 0, Qt::AlignLeft);
    layout->addSpacing(10);
    auto* rankingBox = new QWidget(m_body);
    rankingBox->setObjectName(QStringLiteral("mapToolsRankingBox"));
    // The box stays this high whatever the ranking lists, so changing rows do not move the layout.
    // The ranking sits in it without a layout and is told the same height below.
    rankingBox->setFixedHeight(kRankingBoxHeight);
    auto* ranking = new ShindoRanking(scope, {}, rankingBox);
    ranking->setAvailableHeight(kRankingBoxHeight);
    layout->addWidget(rankingBox);
    layout->addStretch(1);

    m_scroll->setObjectName(QStringLiteral("mapToolsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_body);
    // The panel paints the sheet's surface; the scroll area and its content stay see-through
    // (setWidget switches filling on).
    m_scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);

    // A child widget does not follow its parent's size by itself; the filter calls place() on each
    // resize of the window.
    window.installEventFilter(this);
    // Comes last because the panel's height is taken from the size hint of the finished body.
    place();
}

void MapToolsSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    raise();
    // Remembered on the first show alone: at a later show the focus may already be inside the
    // sheet, and the widget to return to would be lost.
    if (m_focusBefore.isNull()) {
        m_focusBefore = QApplication::focusWidget();
    }
    setFocus(Qt::PopupFocusReason);
}

// Closing hides the sheet before it is deleted, so this runs on every dismissal of an open sheet.
// The QPointer is null if the remembered widget has been destroyed meanwhile, and a widget that is
// no longer visible does not get the focus.
void MapToolsSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The keyboard goes back where it was before the sheet took it.
    if (m_focusBefore && m_focusBefore->isVisible()) {
        m_focusBefore->setFocus(Qt::PopupFocusReason);
    }
}

// With WA_DeleteOnClose, close() schedules the deletion for later, so the event handlers that call
// this can still return through the sheet.
void MapToolsSheet::dismiss() {
    close();
}

// Content height plus the handle strip, capped at a share of the window. In a window 705 high the
// cap is floor(578.1) = 578: content of 500 gives 522, while content of 700 gives 578 and scrolls.
int MapToolsSheet::panelHeight() const {
    const auto limit = static_cast<int>(std::floor(parentWidget()->height() * kMaxHeightShare));
    return std::min(kSheetHandleArea + m_body->sizeHint().height(), limit);
}

void MapToolsSheet::place() {
    const QWidget& window = *parentWidget();
    setGeometry(window.rect());
    const int width = std::min(window.width(), kMaxWidth);
    const int height = panelHeight();
    // The panel is centred and stands on the window's bottom edge. In a window of 900 by 705 a
    // panel of 640 by 578 sits at x 130, y 127, and a drag of 50 moves it to y 177. Dragging
    // upwards gives a negative offset, which max() turns into 0, so the panel does not leave the
    // bottom edge.
    m_panel->setGeometry((window.width() - width) / 2,
                         window.height() - height + std::max(0, m_dragOffset), width, height);
    m_scroll->setGeometry(0, kSheetHandleArea, width, height - kSheetHandleArea);
}

bool MapToolsSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_panel) {
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                const auto* press = static_cast<QMouseEvent*>(event);
                if (press->button() == Qt::LeftButton) {
                    // Global coordinates, because the panel moves under the pointer during the
                    // drag and a position relative to it would shift as well. Returning true also
                    // stops this press from travelling up to the sheet, where mousePressEvent
                    // would dismiss it.
                    m_dragStartY = static_cast<int>(press->globalPosition().y());
                    m_dragOffset = 0;
                    return true;
                }
                break;
            }
            case QEvent::MouseMove:
                if (m_dragStartY >= 0) {
                    const auto* move = static_cast<QMouseEvent*>(event);
                    m_dragOffset = static_cast<int>(move->globalPosition().y()) - m_dragStartY;
                    place();
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
                if (m_dragStartY >= 0) {
                    // Either limit is enough. A panel 300 high closes from 90 pixels, its share;
                    // from a height of 400 upwards the share is 120 or more, so the fixed 120
                    // decides.
                    const bool far = m_dragOffset >= kCloseDrag ||
                                     m_dragOffset >= m_panel->height() * kCloseDragShare;
                    // -1 means that no drag is running, so later moves are ignored. The offset is
                    // cleared before place(), which is what puts the panel back after a short
                    // drag.
                    m_dragStartY = -1;
                    m_dragOffset = 0;
                    if (far) {
                        dismiss();
                    } else {
                        place();
                    }
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool MapToolsSheet::event(QEvent* event) {
    // Esc is the sheet's while it is open, ahead of any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // An accepted ShortcutOverride makes Qt send Esc as an ordinary key press instead of
        // firing a shortcut; keyPressEvent then closes the sheet.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void MapToolsSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MapToolsSheet::mousePressEvent(QMouseEvent* event) {
    // Only the dimmed window outside the panel reaches here.
    event->accept();
    dismiss();
}

void MapToolsSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black at 82 of 255, about a third opaque, so the window stays visible behind the sheet.
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

bool MapToolsSheet::focusNextPrevChild(bool next) {
    // Modal: Tab cycles inside the sheet.
    QWidget* start = focusWidget() != nullptr ? focusWidget() : this;
    // Qt's focus chain is a ring through all widgets of the top-level window, so candidates
    // outside the sheet are skipped. The start widget is tested last, when the ring closes: a
    // single focusable child therefore keeps the focus.
    QWidget* candidate = start;
    do {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (candidate != this && isAncestorOf(candidate) && candidate->isVisible() &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (candidate != start && candidate != nullptr);
    // Nothing in the sheet takes Tab, so the sheet holds the focus itself. Returning true in
    // either case tells Qt the key is handled, and the search does not go on in the window behind.
    setFocus(Qt::TabFocusReason);
    return true;
}

}  // namespace varnek
