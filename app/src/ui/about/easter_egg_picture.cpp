/*
 * Keeps the scene, phase and star count last handed to it and, on each paint, passes them to the
 * matching scene function. It also registers an accessibility factory, so that the widget is
 * presented as a graphic.
 */
#include "ui/about/easter_egg_picture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include "ui/about/easter_egg_scenes.h"

namespace varnek {

namespace {

constexpr qreal kPictureRadius = 12;

QAccessibleInterface* easterEggPictureAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("varnek::EasterEggPicture") && object->isWidgetType()) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
    }
    // A null answer lets Qt ask the other factories about this object.
    return nullptr;
}

}  // namespace

EasterEggPicture::EasterEggPicture(QWidget* parent) : QWidget(parent) {
    // A function static is initialised once, so later pictures do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(easterEggPictureAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void EasterEggPicture::setContent(Scene scene, qreal phase, int litStars) {
    m_scene = scene;
    m_phase = phase;
    m_lit = litStars;
    update();
}

void EasterEggPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), kPictureRadius, kPictureRadius);
    // The clip is set before the scaling, so the corner radius stays 12 widget units whatever the
    // picture's size.
    painter.setClipPath(frame);
    painter.scale(width() / easter_egg_scenes::kFrameWidth,
                  height() / easter_egg_scenes::kFrameHeight);
    if (m_scene == Scene::ride) {
        easter_egg_scenes::paintRide(painter, m_phase);
    } else {
        easter_egg_scenes::paintNightSky(painter, m_lit);
    }
}

}  // namespace varnek
