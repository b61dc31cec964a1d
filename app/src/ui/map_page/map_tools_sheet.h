#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace varnek {

class HomeScreenState;
class ProviderScope;

// Opens the "Map info" sheet over window: the map's cards gathered in a bottom sheet, whatever
// the window's width and the cards' map settings. Nothing opens while the policy pauses the map.
void showMapTools(ProviderScope& scope, HomeScreenState& state, QWidget* window);

// The modal bottom sheet itself: it covers its window, dims it, and closes on Esc, on a click
// outside the sheet or when dragged down; closing changes nothing.
class MapToolsSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxHeightShare = 0.82;
    static constexpr int kMaxWidth = 640;
    static constexpr int kRankingBoxHeight = 390;
    // A drag that moves the sheet this far down, or past this share of its height, closes it.
    static constexpr int kCloseDrag = 120;
    static constexpr double kCloseDragShare = 0.3;

    MapToolsSheet(ProviderScope& scope, QWidget& window);

    // The sheet's panel (the part that is not the dimmed window).
    QWidget& panel() const { return *m_panel; }
    QScrollArea& scrollArea() const { return *m_scroll; }

    void dismiss();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void place();
    int panelHeight() const;

    QWidget* m_panel;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QPointer<QWidget> m_focusBefore;
    int m_dragStartY = -1;
    int m_dragOffset = 0;
};

}  // namespace varnek
