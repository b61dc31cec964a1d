/*
 * Lists intensity choices, each with a badge drawn in memory and its value as the item's data. A
 * stored value is mapped to one of the choices before it is selected, and a choice made by the
 * user is read back from the item data and emitted.
 */
#include "ui/settings/controls/intensity_drop_down.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "hazard/shindo_choice.h"
#include "theme/jma_palette.h"

namespace varnek {

IntensityDropDown::IntensityDropDown(const QString& title, QWidget* parent)
    : IntensityDropDown(title, kShindoChoices, Badge::plain, parent) {}

IntensityDropDown::IntensityDropDown(const QString& title, std::span<const ShindoChoice> choices,
                                     Badge look, QWidget* parent)
    : QComboBox(parent), m_choices(choices.begin(), choices.end()) {
    setAccessibleName(title);
    const int side = look == Badge::labelled ? kLabelledBadgeSide : kBadgeSide;
    setIconSize(QSize(side, side));
    for (const ShindoChoice& choice : m_choices) {
        QIcon icon;
        // Two renderings let the icon stay sharp on both normal and double-density screens.
        for (const double ratio : {1.0, 2.0}) {
            icon.addPixmap(QPixmap::fromImage(badge(choice, ratio, look)));
        }
        addItem(icon, choice.label.toString(), choice.value);
    }
    connect(this, &QComboBox::activated, this,
            [this](int index) { Q_EMIT chosen(itemData(index).toDouble()); });
}

void IntensityDropDown::showValue(double stored) {
    const ShindoChoice shown = shindoChoiceOf(m_choices, stored);
    // Setting the index emits currentIndexChanged, which listeners could take for a user's choice.
    const QSignalBlocker quiet(this);
    setCurrentIndex(findData(shown.value));
}

double IntensityDropDown::shownValue() const {
    return currentData().toDouble();
}

QImage IntensityDropDown::badge(const ShindoChoice& choice, double devicePixelRatio, Badge look) {
    const int logicalSide = look == Badge::labelled ? kLabelledBadgeSide : kBadgeSide;
    const int side = qRound(logicalSide * devicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // From here the painter works in logical units: a plain badge at ratio 2 has 28 pixels a side
    // but is drawn as 14.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    const std::optional<QStringView> code = choice.iconName();
    const JmaColorTone* tone = code.has_value() ? jma_palette::jmaToneForCode(*code) : nullptr;
    // With no icon name or no tone for it, the image stays transparent but keeps its size, so the
    // labels still line up.
    if (tone == nullptr) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double border = tone->borderWidth;
    // A pen is centred on its path, so the box shrinks by half the border: a width of 2 on a side
    // of 14 gives 1 to 13, and the outline is not cut off.
    const QRectF box = QRectF(0, 0, logicalSide, logicalSide)
                           .adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
    painter.setPen(border > 0 ? QPen(tone->ink, border) : QPen(Qt::NoPen));
    painter.setBrush(tone->fill);
    painter.drawRoundedRect(box, kBadgeRadius, kBadgeRadius);
    if (look == Badge::labelled) {
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(tone->ink);
        painter.drawText(QRectF(0, 0, logicalSide, logicalSide), Qt::AlignCenter,
                         tone->label.toString());
    }
    return image;
}

}  // namespace varnek
