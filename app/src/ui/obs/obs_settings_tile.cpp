/*
 * Shows a clickable settings row for OBS and opens the settings dialog from it. The subtitle
 * depends on both m_settings and the recorder's phase, so setSettings() and the statusChanged
 * signal each end in showSubtitle(). Mouse and keyboard both go through openDialog(), which hands
 * the dialog the current settings and the callback. Edits made there do not touch m_settings; they
 * go to the callback, and the tile follows only when setSettings() is called.
 */
#include "ui/obs/obs_settings_tile.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QVBoxLayout>

#include "services/obs/obs_recorder.h"
#include "services/obs/obs_str.h"
#include "ui/obs/obs_settings_dialog.h"

namespace varnek {

namespace {

constexpr int kIconSize = 24;

// A video camera: a rounded body with a lens cone on its right.
QPixmap videoCameraIcon(const QColor& color, qreal devicePixelRatio) {
    // The buffer grows with the pixel ratio while drawing stays in 24 by 24 units: at ratio 2 it
    // has 48 by 48 pixels and the shapes below keep their coordinates.
    QPixmap pixmap(QSize(kIconSize, kIconSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(2, 6, 14, 12), 2.5, 2.5);
    QPainterPath lens;
    lens.moveTo(17, 10.5);
    lens.lineTo(22, 7.5);
    lens.lineTo(22, 16.5);
    lens.lineTo(17, 13.5);
    lens.closeSubpath();
    painter.drawPath(lens);
    return pixmap;
}

}  // namespace

ObsSettingsTile::ObsSettingsTile(Settings settings, ObsRecorder& recorder,
                                 std::function<void(const Settings&)> onChanged, QWidget* parent)
    : QWidget(parent),
      m_settings(std::move(settings)),
      m_recorder(recorder),
      m_onChanged(std::move(onChanged)) {
    const ObsStr str = ObsStr::of(*this);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(str.title());

    auto* row = new QHBoxLayout(this);
    auto* icon = new QLabel(this);
    // The icon is drawn once, with the text colour and pixel ratio at construction.
    icon->setPixmap(videoCameraIcon(palette().color(QPalette::WindowText), devicePixelRatioF()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new QLabel(str.title(), this));
    m_subtitle = new QLabel(this);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(new QLabel(QStringLiteral("›"), this));

    showSubtitle();
    connect(&m_recorder, &ObsRecorder::statusChanged, this, [this] { showSubtitle(); });
}

// Does not call m_onChanged, so settings handed in are not echoed back. A dialog that is already
// open keeps its own copy.
void ObsSettingsTile::setSettings(Settings settings) {
    m_settings = std::move(settings);
    showSubtitle();
}

ObsSettingsDialog* ObsSettingsTile::openDialog() {
    auto* dialog = new ObsSettingsDialog(m_settings, m_recorder, m_onChanged, this);
    // open() returns at once, so the dialog has to delete itself on closing; the returned pointer
    // is valid only until then. As a child of the tile, it also goes when the tile does.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void ObsSettingsTile::mouseReleaseEvent(QMouseEvent* event) {
    // The tile still gets the release after the pointer is dragged off it, so the position test
    // lets the user cancel a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openDialog();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ObsSettingsTile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        openDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ObsSettingsTile::paintEvent(QPaintEvent*) {
    // The labels paint themselves; this adds just the focus frame, so that keyboard users see
    // where they are.
    if (!hasFocus()) {
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void ObsSettingsTile::showSubtitle() {
    const ObsStr str = ObsStr::of(*this);
    m_subtitle->setText(m_settings.obsEnabled ? str.phase(m_recorder.status().phase)
                                              : str.menuOff());
}

}  // namespace varnek
