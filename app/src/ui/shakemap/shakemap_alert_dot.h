#pragma once

#include <QColor>
#include <QWidget>

#include "products/shakemap.h"

namespace varnek {

// The colour a PAGER alert level is shown in.
QColor shakemapAlertColor(ShakemapAlert alert);

// A small dot in a PAGER alert's colour; its tooltip names the level.
class ShakemapAlertDot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 12;

    ShakemapAlertDot(ShakemapAlert alert, const QString& tip, QWidget* parent = nullptr);

    ShakemapAlert alert() const { return m_alert; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShakemapAlert m_alert;
};

}  // namespace varnek
