#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace varnek {

// The status a detail page shows over the bottom of its map: an icon, a message filling the
// row and an optional text button ("action"), on a raised rounded card.
class StatusBanner : public QWidget {
    Q_OBJECT
public:
    StatusBanner(QColor background, QColor ink, const QString& icon, const QString& message,
                 const std::optional<QString>& action, QWidget* parent = nullptr);

Q_SIGNALS:
    void acted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_background;
};

}  // namespace varnek
