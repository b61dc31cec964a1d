#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

#include "map/cached_look.h"

class QLabel;
class QPushButton;

namespace varnek {

// A round-cornered icon button over the map; its tooltip is also its accessible name.
class MapIconButton final : public QAbstractButton {
    Q_OBJECT
public:
    MapIconButton(const QString& glyph, const QString& tooltip, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_glyph;
    CachedLook m_look;
};

// Zoom in above zoom out, 44 × 44 px each, one divider between them.
class MapZoomControl final : public QWidget {
    Q_OBJECT
public:
    explicit MapZoomControl(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {44, 89}; }

Q_SIGNALS:
    void zoomBy(double step);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CachedLook m_look;
};

// The near-black card naming what was tapped; a tap on it closes it.
class MapPopup final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    explicit MapPopup(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_text;
    CachedLook m_look;
};

// The card that says pick mode is on, with its cancel button.
class PickLocationBanner final : public QWidget {
    Q_OBJECT
public:
    explicit PickLocationBanner(QWidget* parent = nullptr);
    // Width for a window of the given width: clamp(width − 24, 160, 560).
    static int widthFor(int windowWidth);
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    QPushButton* m_cancel;
};

}  // namespace varnek
