#pragma once

#include <QString>
#include <QWidget>

#include "products/shakemap.h"

namespace varnek {

// One PAGER alert level as a pill: a dot in the level's colour, then "label · level".
class ShakemapAlertChip : public QWidget {
    Q_OBJECT
public:
    ShakemapAlertChip(const QString& label, ShakemapAlert alert, const QString& levelText,
                      QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    ShakemapAlert alert() const { return m_alert; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString m_text;
    ShakemapAlert m_alert;
};

}  // namespace varnek
