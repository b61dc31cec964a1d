#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>

class QLabel;
class QShortcut;

namespace varnek {

class HomeScreenState;
class HypoCard;
class LocalStationMapCard;
class MapView;
class MaxShindoCard;
class ProviderScope;
class ShindoLegend;
class ShindoRanking;
class WaveCountdownCard;

// The home screen's map: the map view filling the page with the information cards floating
// over it. The cards the user can close switch their setting off (saved at once); the legend
// and the ranking only fit a page at least kWideWidth wide. No card covers another or the
// map's buttons: the countdown keeps its place at the bottom, the left column shows the legend
// only where it fits above what the bottom holds, and on the right the ranking lists as many
// stations as fit above the local station card, which moves beside the ranking on a page too
// short for both. While picking the home location, Esc cancels the pick. While the policy
// pauses the map the page shows only a short notice.
class MapPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideWidth = 520;
    static constexpr int kMargin = 16;
    static constexpr int kColumnGap = 8;
    static constexpr int kLocalCardBottom = 112;
    static constexpr int kCountdownLeft = 120;
    static constexpr int kCountdownRight = 88;
    static constexpr int kCountdownBottom = 16;
    static constexpr qint64 kHypoRotationMs = 6'000;

    MapPage(ProviderScope& scope, HomeScreenState& state,
            std::function<void()> openLocalStationPage, QWidget* parent = nullptr);
    ~MapPage() override;

    MapView& map() const { return *m_map; }
    // The cards as laid out now; null while a card is not part of the page.
    HypoCard* hypoCard() const { return m_hypo; }
    MaxShindoCard* maxShindoCard() const { return m_maxShindo; }
    ShindoLegend* legend() const { return m_legend; }
    ShindoRanking* ranking() const { return m_ranking; }
    LocalStationMapCard* localStationCard() const;
    WaveCountdownCard* countdown() const { return m_countdown; }
    bool paused() const { return m_paused; }

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void placeCards();
    // The hypocentre and maximum intensity cards and the legend, top down; their extent.
    QRect placeLeftColumn();
    void placeCountdown(const QRect& column);
    void placeRightColumn();
    QRect clearOfCountdown(QRect card) const;
    void follow(QWidget& card);
    void drop(QWidget* card);

    ProviderScope& m_scope;
    HomeScreenState& m_state;
    std::function<void()> m_openLocalStationPage;
    bool m_paused = false;
    bool m_placing = false;

    QWidget* m_content;  // the map and its cards; hidden while paused
    MapView* m_map;
    QLabel* m_pausedText;
    HypoCard* m_hypo;
    MaxShindoCard* m_maxShindo;
    QPointer<ShindoLegend> m_legend;
    QPointer<ShindoRanking> m_ranking;
    QPointer<LocalStationMapCard> m_localCard;
    WaveCountdownCard* m_countdown;
    QShortcut* m_cancelPicking;
};

}  // namespace varnek
