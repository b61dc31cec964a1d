#include "ui/settings/controls/intensity_drop_down.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "core/shindo_choice.h"
#include "hazard/jma_palette.h"

namespace varnek {

IntensityDropDown::IntensityDropDown(const QString& title, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(title);
    setIconSize(QSize(kBadgeSide, kBadgeSide));
    for (const ShindoChoice& choice : kShindoChoices) {
        QIcon icon;
        for (const double ratio : {1.0, 2.0}) {
            icon.addPixmap(QPixmap::fromImage(badge(choice, ratio)));
        }
        addItem(icon, choice.label.toString(), choice.value);
    }
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT chosen(itemData(index).toDouble()); });
}

void IntensityDropDown::showValue(double stored) {
    const ShindoChoice shown = shindoChoiceOf(kShindoChoices, stored);
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(shown.value));
}

double IntensityDropDown::shownValue() const {
    return currentData().toDouble();
}

QImage IntensityDropDown::badge(const ShindoChoice& choice, double devicePixelRatio) {
    const int side = qRound(kBadgeSide * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const std::optional<QStringView> code = choice.iconName();
    const JmaColorTone* tone = code.has_value() ? jma_palette::jmaToneForCode(*code) : nullptr;
    if (tone == nullptr) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = tone->borderWidth;
    const QRectF box = QRectF(0, 0, kBadgeSide, kBadgeSide)
                           .adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
    painter.setPen(border > 0 ? QPen(tone->ink, border) : QPen(Qt::NoPen));
    painter.setBrush(tone->fill);
    painter.drawRoundedRect(box, kBadgeRadius, kBadgeRadius);
    return image;
}

}  // namespace varnek
