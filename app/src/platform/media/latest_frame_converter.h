#pragma once

#include <QImage>
#include <QObject>
#include <QVideoFrame>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace varnek {

// Turns video frames into images on a thread of its own, only ever the newest: a frame that
// comes while another is converted takes the place of any still waiting, so a slow conversion
// drops frames instead of falling behind. The thread handing a frame over never waits for one
// (the video backend fails a stream whose hand-over takes long).
class LatestFrameConverter : public QObject {
    Q_OBJECT
public:
    LatestFrameConverter();

    void convert(const QVideoFrame& frame);

Q_SIGNALS:
    // From the converter's thread, in the order the frames came; a null image for an empty frame.
    void converted(const QImage& image);

private:
    void run(const std::stop_token& stop);

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::optional<QVideoFrame> m_next;
    // Last: stopped and joined before anything it uses goes.
    std::jthread m_thread;
};

}  // namespace varnek
