#pragma once

// The cards of the phone station page; only the page builds them.

#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

#include "ui/cards/card_parts.h"
#include "ui/local_station/local_station_page.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace varnek {

class GlyphView;
class LocalStationServer;
class ShindoBlock;
class SwitchRow;
struct LocalStationSnapshot;

namespace card_parts {
class Pill;
}

// The LAN server: the user's switch, running or not with its phones, the address or a
// stand-in, the last error and the copy button.
class LocalStationPage::ServerCard : public card_parts::CardFrame {
    Q_OBJECT
public:
    ServerCard(const std::function<void(bool enabled)>& setEnabled, QWidget* parent);
    void refresh(const LocalStationServer& server, bool enabled);

private:
    SwitchRow* m_switch;
    GlyphView* m_icon;
    QLabel* m_status;
    QLabel* m_url;
    QLabel* m_error;
    QPushButton* m_copy;
    QString m_copyUrl;
};

// The station's name and source, and whether it is live.
class LocalStationPage::Header : public card_parts::CardFrame {
    Q_OBJECT
public:
    explicit Header(QWidget* parent);
    void refresh(const LocalStationSnapshot& snapshot, bool live);

private:
    QLabel* m_name;
    QLabel* m_source;
    card_parts::Pill* m_live;
};

// The intensity card and the readings card: side by side from 720 wide, else stacked.
class LocalStationPage::Metrics : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSideBySideWidth = 720;

    explicit Metrics(QWidget* parent);
    void refresh(const LocalStationSnapshot& snapshot, qint64 nowMs);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QBoxLayout* m_layout;
    ShindoBlock* m_tile;
    QLabel* m_shindo;
    QLabel* m_pga;
    QList<QLabel*> m_readings;  // in the order of the readings table
};

// A titled chart with its component legend and a line on what it shows.
class LocalStationPage::ChartCard : public card_parts::CardFrame {
    Q_OBJECT
public:
    struct LegendEntry {
        QString label;
        QColor color;
    };

    ChartCard(const QString& title, const QString& subtitle, const QList<LegendEntry>& legend,
              QWidget* chart, QWidget* parent);
};

// How to connect a phone.
class LocalStationPage::UsageCard : public card_parts::CardFrame {
    Q_OBJECT
public:
    explicit UsageCard(QWidget* parent);
};

namespace local_station_page {

// A card of the page: the theme's container colour with a faint outline.
void styleCard(card_parts::CardFrame& card);

}  // namespace local_station_page
}  // namespace varnek
