#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

namespace varnek {

// Paints the frames of a video sink: the picture as large as fits, its aspect ratio kept,
// centred on black, scaled without smoothing (cheap on a large window), and the stream's
// subtitles, when it carries any, in white on a dark band near the bottom.
class VideoView : public QWidget {
    Q_OBJECT
public:
    explicit VideoView(QVideoSink* sink, QWidget* parent = nullptr);

    // The size of the last frame; empty before the first.
    // Qt's frame reads its size through a private part a frame made empty lacks.
    QSize frameSize() const { return m_frame.isValid() ? m_frame.size() : QSize(); }
    const QString& subtitle() const { return m_subtitle; }
    // Where the frame is painted inside a view of the given size.
    static QRect pictureRect(QSize frame, QSize view);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QVideoSink> m_sink;
    QVideoFrame m_frame;
    // m_frame as painted, made at the first paint after the frame came.
    QImage m_picture;
    bool m_pictureStale = false;
    QString m_subtitle;
};

}  // namespace varnek
