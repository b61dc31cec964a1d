/*
 * Shows the map with cards floating over it, and places those cards by hand instead of through a
 * layout. rebuild() decides which cards exist, from the cloud policy, the settings, the page's
 * width and whether a location is being picked; placeCards() then decides where they go. A card
 * that changes its size or visibility leads only to placeCards(), through the event filter.
 * Placing has a fixed order: left column, countdown, legend visibility, right column, because
 * later steps use the geometry set by earlier ones.
 */
#include "ui/map_page/map_page.h"

#include <QEvent>
#include <QLabel>
#include <QShortcut>

#include <algorithm>
#include <optional>

#include "config/settings.h"
#include "map/map_view.h"
#include "services/cloud/cloud_policy.h"
#include "session/home_screen_state.h"
#include "state/clock_provider.h"
#include "state/settings_provider.h"
#include "state/sources/cloud_providers.h"
#include "texts/localized_text.h"
#include "theme/app_font.h"
#include "ui/cards/hypo_card.h"
#include "ui/cards/wave_countdown.h"
#include "ui/language/language_events.h"
#include "ui/language/view_language.h"
#include "ui/local_station/local_station_map_card.h"
#include "ui/shindo/max_shindo_card.h"
#include "ui/shindo/shindo_legend.h"
#include "ui/shindo/shindo_ranking.h"
#include "ui/widgets/view_theme.h"

namespace varnek {

namespace {

constexpr LocalizedText kMapPaused{u"此功能已暂停。", u"This feature is paused.",
                                   u"この機能は停止中です。", u"이 기능은 일시 중지되었습니다."};

}  // namespace

// The map and the cards are children of m_content, so hiding that one widget hides them all during
// a pause; m_pausedText is a child of the page itself and can still show.
MapPage::MapPage(ProviderScope& scope, HomeScreenState& state,
                 std::function<void()> openLocalStationPage, QWidget* parent)
    : QWidget(parent),
      m_scope(scope),
      m_state(state),
      m_openLocalStationPage(std::move(openLocalStationPage)),
      m_content(new QWidget(this)),
      m_map(new MapView(scope,
                        MapViewOptions{
                            .pickMode = state.picking(),
                            .onPick = [&state](LatLng point) { state.onLocationPicked(point); },
                            .onCancelPick = [&state] { state.cancelPicking(); },
                        },
                        m_content)),
      m_pausedText(new QLabel(this)),
      m_hypo(new HypoCard(scope, kHypoRotationMs, m_content)),
      m_maxShindo(new MaxShindoCard(scope, kColumnGap, m_content)),
      m_countdown(new WaveCountdownCard(scope, m_content)),
      m_cancelPicking(new QShortcut(QKeySequence(Qt::Key_Escape), this)) {
    setObjectName(QStringLiteral("mapPage"));
    m_pausedText->setObjectName(QStringLiteral("mapPaused"));
    m_pausedText->setAlignment(Qt::AlignCenter);
    m_pausedText->setWordWrap(true);
    m_pausedText->setFont(withAppFont(QFont()));
    m_pausedText->setText(kMapPaused.in(viewLanguage(*this)).toString());
    m_pausedText->hide();
    // Anywhere in the window, but only while picking: Esc has other owners the rest of the time.
    m_cancelPicking->setContext(Qt::WindowShortcut);
    connect(m_cancelPicking, &QShortcut::activated, &state, &HomeScreenState::cancelPicking);
    // A card's size hint changing reaches the parent that has no layout to take it.
    follow(*m_content);
    follow(*m_hypo);
    follow(*m_maxShindo);
    follow(*m_countdown);

    scope.listen(settingsProvider, this, [this](const auto&) { rebuild(); });
    scope.listen(cloudProvider, this, [this](const auto&) { rebuild(); });
    connect(&state, &HomeScreenState::layoutChanged, this, &MapPage::rebuild);
    rebuild();
}

MapPage::~MapPage() = default;

// Lets eventFilter() hear of the card's resizes, shows, hides and layout requests. A card made in
// rebuild() needs this too, or a change in its size would leave its neighbours where they were.
void MapPage::follow(QWidget& card) {
    card.installEventFilter(this);
}

// The pointer comes by value and is not cleared here. rebuild() tests the members for null later,
// so they have to be of a kind that clears itself when the widget is deleted, as QPointer does.
void MapPage::drop(QWidget* card) {
    if (card != nullptr) {
        // Unfollowed first: the hide in its destructor must not place a half-destroyed card.
        card->removeEventFilter(this);
        delete card;
    }
}

bool MapPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            // placeCards() itself resizes, shows and hides followed widgets, and those events
            // arrive here while it is still running; without the flag it would call itself again.
            if (!m_placing) {
                placeCards();
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

// A full rebuild, because crossing kWideWidth creates or removes the legend and the ranking.
void MapPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rebuild();
}

bool MapPage::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (mayChangeViewLanguage(*event)) {
        m_pausedText->setText(kMapPaused.in(viewLanguage(*this)).toString());
    }
    return handled;
}

// Can run any number of times: a wanted card that exists is kept, a missing one is created and an
// unwanted one is dropped.
void MapPage::rebuild() {
    m_paused = !m_scope.watch(cloudProvider)->policy.allows(QStringLiteral("map"));
    m_pausedText->setVisible(m_paused);
    // Switched off up front, so that the paused path, which returns early, leaves Esc to its other
    // owners.
    m_cancelPicking->setEnabled(false);
    m_content->setVisible(!m_paused);
    // Only the optional cards are deleted; the map, the two upper cards and the countdown stay
    // alive inside the hidden m_content.
    if (m_paused) {
        drop(m_legend);
        drop(m_ranking);
        drop(m_localCard);
        // Still needed during a pause, as it gives the paused text the page's size.
        placeCards();
        return;
    }
    const Settings settings = m_state.effectiveSettings(*m_scope.watch(settingsProvider));
    const bool wide = width() >= kWideWidth;
    m_map->setPickMode(m_state.picking());
    m_cancelPicking->setEnabled(m_state.picking());

    if (wide && settings.showShindoLegend) {
        if (!m_legend) {
            m_legend = new ShindoLegend(
                [this] {
                    // The callback changes the setting alone; deleting the card is left to
                    // rebuild(), once it finds the flag false.
                    m_state.setMapOverlay([](Settings next) {
                        next.showShindoLegend = false;
                        return next;
                    });
                },
                m_content);
            follow(*m_legend);
            // Qt keeps a child hidden if it is created after its parent came on screen, until it
            // is shown explicitly.
            m_legend->show();
        }
    } else {
        drop(m_legend);
    }
    if (wide && settings.showShindoRanking) {
        if (!m_ranking) {
            m_ranking = new ShindoRanking(
                m_scope,
                [this] {
                    m_state.setMapOverlay([](Settings next) {
                        next.showShindoRanking = false;
                        return next;
                    });
                },
                m_content);
            follow(*m_ranking);
        }
    } else {
        drop(m_ranking);
    }
    // Unlike the legend and the ranking, this card does not need a wide page, but it goes away
    // while a location is being picked.
    if (!m_state.picking() && settings.showLocalStationCard) {
        if (!m_localCard) {
            m_localCard = new LocalStationMapCard(
                m_state.localStations(), m_scope.read(clockProvider).get(),
                [this] {
                    if (m_openLocalStationPage) {
                        m_openLocalStationPage();
                    }
                },
                false,
                [this] {
                    m_state.setMapOverlay([](Settings next) {
                        next.showLocalStationCard = false;
                        return next;
                    });
                },
                m_content);
            follow(*m_localCard);
            m_localCard->show();
        }
    } else {
        drop(m_localCard);
    }
    // Cards created above were stacked over their older siblings; this puts the countdown back on
    // top where they overlap.
    m_countdown->raise();
    placeCards();
}

void MapPage::placeCards() {
    m_placing = true;
    m_content->setGeometry(rect());
    m_map->setGeometry(rect());
    m_pausedText->setGeometry(rect());
    placeCountdown(placeLeftColumn());
    if (m_legend) {
        // The legend explains colours the map shows anyway: where the bottom of the page has
        // no room for it, it gives way.
        QList<QRect> bottom = m_map->cornerButtons();
        // The countdown has a geometry even with nothing to show, so it counts as taken space only
        // while it shows an event.
        if (m_countdown->showsEvent()) {
            bottom.append(m_countdown->geometry());
        }
        // Extended downwards by one gap, so the legend also gives way when it would come too close
        // without touching.
        const QRect legend = m_legend->geometry().adjusted(0, 0, 0, kColumnGap);
        m_legend->setVisible(std::ranges::none_of(
            bottom, [&legend](const QRect& taken) { return taken.intersects(legend); }));
    }
    placeRightColumn();
    m_placing = false;
}

QRect MapPage::placeLeftColumn() {
    // The bottom of an empty rectangle lies one above its top: with a margin of 12 it is 11, so
    // the first card lands at 12. Qt ignores a null rectangle in a union, so the first visible
    // card's geometry becomes the column.
    QRect column(kMargin, kMargin, 0, 0);
    for (QWidget* card : {static_cast<QWidget*>(m_hypo), static_cast<QWidget*>(m_maxShindo)}) {
        card->move(kMargin, column.bottom() + 1);
        // A hidden card adds nothing, so the next one moves up into its place.
        if (!card->isHidden()) {
            column |= card->geometry();
        }
    }
    // Placed while it gives way too, so that it knows whether it fits.
    if (m_legend) {
        m_legend->move(kMargin, column.bottom() + 1 + kColumnGap);
        // Counted even while hidden, so the countdown's place does not depend on whether the
        // legend shows. Otherwise each could keep changing the other, as the legend's visibility
        // depends on the countdown.
        column |= m_legend->geometry();
    }
    return column;
}

void MapPage::placeCountdown(const QRect& column) {
    const int bandRight = width() - kCountdownRight;
    // On a page narrower than the two side distances together the band would be negative; 0 gives
    // the card no width instead.
    const int band = std::max(0, bandRight - kCountdownLeft);
    const int countdownWidth = std::min(band, WaveCountdownCard::kMaxWidth);
    // The width is settled first, because the height may depend on it.
    const int countdownHeight = m_countdown->hasHeightForWidth()
                                    ? m_countdown->heightForWidth(countdownWidth)
                                    : m_countdown->sizeHint().height();
    // Centred in the band: a card 400 wide in a band of 600 starts (600 - 400) / 2 = 100 from the
    // band's left end.
    QRect countdown(kCountdownLeft + (band - countdownWidth) / 2,
                    height() - kCountdownBottom - countdownHeight, countdownWidth, countdownHeight);
    // Centred, unless the left column reaches down beside it: then it moves right, as far
    // as its band allows.
    if (column.bottom() + kColumnGap >= countdown.top()) {
        // The card only ever moves right: from 100, with a column asking for 180 and a limit of
        // 150, it stops at 150. std::clamp needs a lower bound that does not exceed the upper one,
        // which the max ensures.
        countdown.moveLeft(std::clamp(column.right() + 1 + kColumnGap, countdown.left(),
                                      std::max(countdown.left(), bandRight - countdownWidth)));
    }
    m_countdown->setGeometry(countdown);
}

void MapPage::placeRightColumn() {
    const int right = width() - kMargin;
    std::optional<QRect> local;
    // Worked out first, since the ranking's room ends above this card, but applied only at the
    // end, as the ranking may push it aside.
    if (m_localCard) {
        local = clearOfCountdown(QRect(QPoint(right - m_localCard->width(),
                                              height() - kLocalCardBottom - m_localCard->height()),
                                       m_localCard->size()));
    }
    if (m_ranking) {
        // The ranking lists what fits above the station card. A page too short for even its
        // shortest form gives it the page's height, and the card moves beside it.
        const double room = local ? local->top() - kColumnGap - kMargin : height();
        // With a card, the room runs from the top margin to one gap above it: a margin of 12, a
        // gap of 8 and a card top at 500 leave 500 - 8 - 12 = 480.
        const double available =
            std::min<double>(height(), ShindoRanking::availableHeightFor(room));
        // True when the form chosen for this height is still taller than the room, so stacking the
        // two would make them overlap.
        const bool beside = local && ShindoRanking::fitFor(available).height > room;
        m_ranking->setAvailableHeight(beside ? height() : available);
        m_ranking->move(right - m_ranking->width(), kMargin);
        if (beside && !m_ranking->isHidden()) {
            // With the ranking's left edge at 700 and a gap of 8, the card's right edge comes to
            // 691, which leaves 692 to 699 free.
            local->moveRight(m_ranking->geometry().left() - 1 - kColumnGap);
            // Moving sideways may bring the card over the countdown, so the check is made again
            // for the new place.
            local = clearOfCountdown(*local);
        }
    }
    if (local) {
        m_localCard->move(local->topLeft());
    }
}

// A tall countdown on a page too narrow to keep them apart would hide a card's rows; the
// warning keeps its place and the card steps up above it.
QRect MapPage::clearOfCountdown(QRect card) const {
    if (m_countdown->showsEvent() && card.intersects(m_countdown->geometry())) {
        // The card's last row ends one gap above the countdown; its column stays the same.
        card.moveBottom(m_countdown->geometry().top() - 1 - kColumnGap);
    }
    return card;
}

// Null while the map is paused, while a location is being picked or while the setting is off. A
// later rebuild() can delete the card, so callers should ask again instead of keeping the pointer.
LocalStationMapCard* MapPage::localStationCard() const {
    return m_localCard;
}

}  // namespace varnek
