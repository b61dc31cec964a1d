#include "platform/media/latest_frame_converter.h"

#include <QLoggingCategory>

#include <utility>

#include "platform/media/video_frame_image.h"

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcVideo, "varnek.media.video")

}  // namespace

LatestFrameConverter::LatestFrameConverter()
    : m_thread([this](const std::stop_token& stop) { run(stop); }) {}

void LatestFrameConverter::convert(const QVideoFrame& frame) {
    {
        const std::scoped_lock lock(m_mutex);
        m_next = frame;
    }
    m_wake.notify_one();
}

void LatestFrameConverter::run(const std::stop_token& stop) {
    QVideoFrameFormat::PixelFormat lastFormat = QVideoFrameFormat::Format_Invalid;
    while (true) {
        QVideoFrame frame;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [this] { return m_next.has_value(); })) {
                return;
            }
            frame = *std::exchange(m_next, std::nullopt);
        }
        if (frame.isValid() && frame.pixelFormat() != lastFormat) {
            // Which conversion a stream takes tells why its picture is slow to come.
            lastFormat = frame.pixelFormat();
            qCInfo(lcVideo) << "video frames:" << lastFormat << frame.size()
                            << (convertsOnCpu(lastFormat) ? "converted on the CPU"
                                                          : "converted by Qt");
        }
        Q_EMIT converted(videoFrameImage(frame));
    }
}

}  // namespace varnek
