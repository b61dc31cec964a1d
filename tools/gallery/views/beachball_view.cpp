// A large subduction thrust at detail size with its P and T axes, beside the same
// mechanism at list size and a list entry without a mechanism.

#include <QHBoxLayout>
#include <QPalette>
#include <QSize>
#include <QWidget>

#include "gallery_registry.h"
#include "products/beachball_tensor.h"
#include "ui/beachball/beachball.h"

namespace varnek::gallery {
namespace {

const GalleryRegistration kBeachball{
    QStringLiteral("beachball"), QSize(340, 214), [](const GalleryContext&) {
        const BeachballTensor thrust = BeachballTensor::fromCmt(
            {.mrr = 1.73, .mtt = -0.281, .mpp = -1.45, .mrt = 2.12, .mrp = 4.55, .mtp = -0.657});
        auto row = std::make_unique<QWidget>();
        // The ball's ink is the page ink of a light card; on the dark theme it needs one.
        row->setAutoFillBackground(true);
        QPalette card = row->palette();
        card.setColor(QPalette::Window, QColor(0xE9, 0xEC, 0xF1));
        row->setPalette(card);
        auto* layout = new QHBoxLayout(row.get());
        layout->setContentsMargins(12, 12, 12, 12);
        layout->setSpacing(16);
        layout->addWidget(new Beachball(thrust, 190, true, BeachballTensor::axisToPlane(115, 35),
                                        BeachballTensor::axisToPlane(295, 55)));
        layout->addWidget(new Beachball(thrust, 54), 0, Qt::AlignTop);
        layout->addWidget(new Beachball(std::nullopt, 54), 0, Qt::AlignTop);
        layout->addStretch(1);
        return row;
    }};

}  // namespace
}  // namespace varnek::gallery
