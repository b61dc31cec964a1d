#include <gtest/gtest.h>

#include <gst/gst.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

namespace {

// The leak check at the end of a sanitized run stops every thread of the process and reads
// their stacks; a GStreamer streaming thread still winding down from the last WebRTC test then
// crashed it now and then ("Tracer caught signal 11"). Every GStreamer task ends before the
// program does.
//
// A test that failed midway can leave a connection playing, and the clean-up then waits for
// its tasks for ever: a hang that names nothing. So the wait is bounded, and past it the run
// fails, saying why.
class GstreamerTasksEnd final : public ::testing::Environment {
public:
    void TearDown() override {
        if (gst_is_initialized() == FALSE) {
            return;
        }
        auto ended = std::make_shared<std::promise<void>>();
        std::future<void> done = ended->get_future();
        std::thread([ended] {
            gst_task_cleanup_all();
            ended->set_value();
        }).detach();
        if (done.wait_for(kLongestWindDown) == std::future_status::ready) {
            return;
        }
        ADD_FAILURE() << "GStreamer tasks still running " << kLongestWindDown.count()
                      << " s after the last test: a WebRTC connection was left playing";
        std::fflush(nullptr);
        // Not a normal exit: the leak check would meet the threads still playing.
        std::_Exit(EXIT_FAILURE);
    }

private:
    static constexpr std::chrono::seconds kLongestWindDown{60};
};

const auto* const kGstreamerTasksEnd = ::testing::AddGlobalTestEnvironment(new GstreamerTasksEnd);

}  // namespace
