#pragma once

#include <QImage>
#include <QString>
#include <QVideoSink>
#include <QWidget>

#include "platform/media/latest_frame_converter.h"

namespace varnek {

// Paints the frames of a video sink: the picture as large as fits, its aspect ratio kept,
// centred on black, scaled without smoothing (cheap on a large window), and the stream's
// subtitles, when it carries any, in white on a dark band near the bottom.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QVideoSink* sink, QWidget* parent = nullptr);

    // The size of the frame on show; empty before the first.
    QSize frameSize() const { return m_picture.size(); }
    const QString& subtitle() const { return m_subtitle; }
    // Where the frame is painted inside a view of the given size.
    static QRect pictureRect(QSize frame, QSize view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    LatestFrameConverter m_converter;
    QString m_subtitle;
};

}  // namespace varnek
