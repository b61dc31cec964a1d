/*
 * Couples a video sink's thread to a converting thread through a slot that holds one frame. The
 * sink's signal overwrites the slot and wakes the worker, which empties it, converts outside the
 * lock and emits the image. The mutex guards just the hand-over, so a slow conversion never holds
 * up the sink.
 */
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

void LatestFrameConverter::follow(QVideoSink* sink) {
    // Captures the slot by shared pointer and not this, so a put under way stays valid while the
    // converter is destroyed.
    const auto put = [slot = m_slot](const QVideoFrame& frame) { slot->put(frame); };
    // Direct, so that put runs on the emitting thread; a queued connection would pile frames up in
    // an event queue instead of replacing them.
    connect(sink, &QVideoSink::videoFrameChanged, this, put, Qt::DirectConnection);
    // The sink's frame is only read on its own thread, where it is set.
    QMetaObject::invokeMethod(
        sink, [sink, put] { put(sink->videoFrame()); }, Qt::QueuedConnection);
}

void LatestFrameConverter::Slot::put(const QVideoFrame& frame) {
    {
        const std::scoped_lock lock(mutex);
        next = frame;
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    wake.notify_one();
}

void LatestFrameConverter::run(const std::stop_token& stop) {
    QVideoFrameFormat::PixelFormat lastFormat = QVideoFrameFormat::Format_Invalid;
    while (true) {
        QVideoFrame frame;
        {
            std::unique_lock lock(m_slot->mutex);
            // The wait is false only when a stop is requested and the slot is empty; a frame
            // already waiting at that moment is still converted first.
            if (!m_slot->wake.wait(lock, stop, [this] { return m_slot->next.has_value(); })) {
                return;
            }
            frame = *std::exchange(m_slot->next, std::nullopt);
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
