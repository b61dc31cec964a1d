/*
 * Turns the pictures a frame converter delivers into widget paints. The converter and the sink's
 * subtitle signal each store their latest value and ask for an update; paintEvent then draws from
 * those stored values alone, so a resize repaints without waiting for a new frame.
 */
#include "platform/media/video_view.h"

#include <QPainter>
#include <QVideoFrame>

#include <algorithm>

namespace varnek {

namespace {

constexpr int kSubtitleMargin = 24;
constexpr int kSubtitlePadding = 6;
constexpr double kSubtitleHeightShare = 0.05;
constexpr int kSubtitleMinPixels = 14;

}  // namespace

// The sink must not be null: its subtitle is read here. The picture connection is made before
// follow(), so that a picture delivered as soon as following begins is not missed.
VideoView::VideoView(QVideoSink* sink, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("videoView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Taps belong to the page the picture fills.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_converter, &LatestFrameConverter::converted, this, [this](const QImage& picture) {
        m_picture = picture;
        update();
    });
    // A view made once the stream runs starts from the frame already shown, not from black.
    m_converter.follow(sink);
    // The signal tells of changes only, so the text already showing has to be read once.
    m_subtitle = sink->subtitleText();
    connect(sink, &QVideoSink::subtitleTextChanged, this, [this](const QString& text) {
        m_subtitle = text;
        update();
    });
}

QRect VideoView::pictureRect(QSize frame, QSize view) {
    if (frame.isEmpty() || view.isEmpty()) {
        return {};
    }
    // A 1920x1080 frame in a 1280x800 view is fitted to 1280x720 and placed at (0, 40), leaving 40
    // black rows above and below.
    const QSize fitted = frame.scaled(view, Qt::KeepAspectRatio);
    return {QPoint((view.width() - fitted.width()) / 2, (view.height() - fitted.height()) / 2),
            fitted};
}

void VideoView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent means Qt clears nothing beforehand, so the whole widget has to be
    // covered here.
    painter.fillRect(rect(), Qt::black);
    const QRect picture = pictureRect(m_picture.size(), size());
    if (!picture.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(picture, m_picture);
    }
    if (m_subtitle.isEmpty()) {
        return;
    }
    QFont font = painter.font();
    // A view 600 pixels high gets 30-pixel text; at 200 the share would be 10, so the minimum of
    // 14 applies.
    font.setPixelSize(std::max(kSubtitleMinPixels, int(height() * kSubtitleHeightShare)));
    painter.setFont(font);
    const QRect area = rect().adjusted(kSubtitleMargin, 0, -kSubtitleMargin, -kSubtitleMargin);
    const int flags = Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap;
    // Measured with the same area and flags as the drawing below, so the band fits the wrapped
    // lines.
    const QRect text = painter.boundingRect(area, flags, m_subtitle);
    painter.fillRect(
        text.adjusted(-kSubtitlePadding, -kSubtitlePadding, kSubtitlePadding, kSubtitlePadding),
        QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(area, flags, m_subtitle);
}

}  // namespace varnek
