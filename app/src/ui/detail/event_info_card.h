#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace varnek {

class CardLink;
class Clock;

// The card across the top of an event's map: back, the place in bold with a spinner or a chip
// at its end, the facts line muted beneath, then the page's own rows.
class EventInfoCard : public QWidget {
    Q_OBJECT
public:
    EventInfoCard(const QString& backText, const QString& place, const QString& facts,
                  QWidget* parent = nullptr);

    // While the event's detail loads.
    void showSpinner(Clock& clock);
    // At the place's end, such as the chip of the event's strongest shaking.
    void addToTitle(QWidget* widget);
    void addRow(QWidget* row);
    // A link on its own row; the page connects its click.
    CardLink* addLink(const QString& name, const QString& icon, const QString& text);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_titleLine;
    QVBoxLayout* m_column;
};

}  // namespace varnek
