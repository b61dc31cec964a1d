#pragma once

#include <QList>
#include <QWidget>

#include "models/tsunami_alert.h"

class QScrollArea;

namespace varnek {

// The tsunami page: a title with the number of bulletins, then one card per bulletin of
// any agency in list order, or a quiet empty state. It keeps no state of its own: the
// layout hands it the whole list again whenever it changes.
class TsunamiPanel : public QWidget {
    Q_OBJECT
public:
    explicit TsunamiPanel(QList<TsunamiAlert> alerts, QWidget* parent = nullptr);

    void setAlerts(QList<TsunamiAlert> alerts);
    const QList<TsunamiAlert>& alerts() const { return m_alerts; }

protected:
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QList<TsunamiAlert> m_alerts;
};

namespace tsunami_panel {

// The text trimmed; "不明" when that is empty or holds "不明" or "NaN".
QString known(const QString& text);

}  // namespace tsunami_panel
}  // namespace varnek
