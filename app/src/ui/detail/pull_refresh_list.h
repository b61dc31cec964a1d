#pragma once

#include <QScrollArea>

#include <optional>

namespace varnek {

class Clock;
class ThinProgressBar;

// A scrolling list a user refreshes by pulling past its top: with the list at its top, wheeling
// or dragging further up by kPullDistance asks for a refresh, also when the items do not fill
// the height. The indicator across the top stays until the page says the load is over, and a
// pull while it runs asks for nothing more.
class PullRefreshList : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kPullDistance = 160;

    explicit PullRefreshList(Clock& clock, QWidget* parent = nullptr);

    bool isRefreshing() const { return m_refreshing; }
    void setRefreshing(bool refreshing);

Q_SIGNALS:
    void refreshRequested();

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atTop() const;
    void pull(int distance);

    ThinProgressBar* m_indicator;
    bool m_refreshing = false;
    int m_pulled = 0;
    std::optional<int> m_dragY;
};

}  // namespace varnek
