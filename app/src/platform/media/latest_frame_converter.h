#pragma once

#include <QImage>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace varnek {

// Turns the frames of a video sink into images on a thread of its own, only ever the newest: a
// frame that comes while another is converted takes the place of any still waiting, so a slow
// conversion drops frames instead of falling behind. The thread handing a frame over never
// waits for one (the video backend fails a stream whose hand-over takes long).
class LatestFrameConverter : public QObject {
    Q_OBJECT
public:
    LatestFrameConverter();

    // Converts the frame sink shows now, then each one it is handed. The sink may live on
    // another thread and go on handing frames over while this converter goes.
    void follow(QVideoSink* sink);

Q_SIGNALS:
    // From the converter's thread, in the order the frames came; a null image for an empty frame.
    void converted(const QImage& image);

private:
    // Where frames wait for the converter. Shared with the sink's connection, which a frame
    // being handed over keeps alive past the converter.
    struct Slot {
        void put(const QVideoFrame& frame);

        std::mutex mutex;
        std::condition_variable_any wake;
        std::optional<QVideoFrame> next;
    };

    void run(const std::stop_token& stop);

    const std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
    // Last: stopped and joined before anything it uses goes.
    std::jthread m_thread;
};

}  // namespace varnek
