#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include "services/cloud/cloud_policy.h"

class QLabel;
class QPushButton;

namespace varnek {

// The line above the home screen that offers a newer build than this one, with
// a button that opens its download.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(const CloudUpdate& update, QWidget* parent = nullptr);

    // Whether the banner is shown for update: only for a build above this one.
    static bool offers(const std::optional<CloudUpdate>& update);

private:
    CloudUpdate m_update;
};

// The service's announcement above the home screen: at most three lines, the
// last one cut with an ellipsis when the text needs more.
class AnnouncementBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 3;

    AnnouncementBanner(QString text, QColor background, QWidget* parent = nullptr);

    // The lines as they are drawn at the current width.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF textRect(const QRectF& bounds) const;
    QStringList linesAt(qreal width) const;

    QString m_text;
    QColor m_background;
};

}  // namespace varnek
