#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "models/station.h"

class QLabel;
class QVBoxLayout;

namespace varnek {

class CollapseButton;
class ElidedLabel;
class ProviderScope;
class ShindoRankingRow;

// The map card of the stations with the strongest live intensities. It follows
// the settings and every station commit; a row click centres the map on the
// station and zooms in when the map shows too wide an area.
class ShindoRanking : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 15;
    static constexpr int kWidth = 244;

    // How much of the ranking a height allows: the card's height at most, and the rows.
    struct Fit {
        double height = 0;
        int rows = 0;

        friend bool operator==(const Fit&, const Fit&) = default;
    };

    // Without a close action the card has no close button (the map info sheet).
    explicit ShindoRanking(ProviderScope& scope, std::function<void()> closeAction = {},
                           QWidget* parent = nullptr);

    // The stations with a finite intensity of at least minimum, strongest first,
    // then by acceleration (none counting as -1), then by identifier; 15 at most.
    static QList<Station> rank(const QList<Station>& stations, double minimum);

    // The fit for the height available to the card; none means unbounded.
    static Fit fitFor(std::optional<double> availableHeight);
    // The available height whose fit is at most `height` high, down to the shortest fit.
    static double availableHeightFor(double height);

    // The map page hands over the height left for the card (none: unbounded).
    void setAvailableHeight(std::optional<double> height);

    // The row under the mouse, -1 for none.
    int hoverIndex() const { return m_hoverIndex; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Shown {
        bool visible = false;
        int count = 0;
        QList<Station> rows;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

    Shown compute() const;
    void refresh();
    void applyTexts();
    void setHoverIndex(int index);
    void onRowLeft(int position);
    void focusStation(int position);

    ProviderScope& m_scope;
    std::optional<double> m_availableHeight;
    Shown m_shown;
    int m_hoverIndex = -1;
    ElidedLabel* m_title;
    QLabel* m_count;
    CollapseButton* m_close = nullptr;
    QVBoxLayout* m_rowsLayout;
    std::vector<ShindoRankingRow*> m_rows;
};

}  // namespace varnek
