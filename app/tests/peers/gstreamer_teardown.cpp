#include <gtest/gtest.h>

#include <gst/gst.h>

namespace {

// The leak check at the end of a sanitized run stops every thread of the process and reads
// their stacks; a GStreamer streaming thread still winding down from the last WebRTC test then
// crashed it now and then ("Tracer caught signal 11"). Every GStreamer task ends before the
// program does.
class GstreamerTasksEnd final : public ::testing::Environment {
public:
    void TearDown() override {
        if (gst_is_initialized() != FALSE) {
            gst_task_cleanup_all();
        }
    }
};

const auto* const kGstreamerTasksEnd = ::testing::AddGlobalTestEnvironment(new GstreamerTasksEnd);

}  // namespace
