#include <algorithm>
#include <string>

#include "api/c_text.h"
#include "api/export_guard.h"
#include "json/read_error.h"
#include "map/render.h"
#include "varnek_core.h"

namespace api = varnek_core::api;

extern "C" {

char* varnek_render_frame(const char* scene, size_t scene_len, const char* viewport,
                          size_t viewport_len) {
    return api::guarded([&] {
        // Kept per thread: a frame's answer is about as long as the one before.
        thread_local std::string scene_buffer;
        thread_local std::string viewport_buffer;
        thread_local std::string answer;
        try {
            varnek_core::map::render::frame_from_json(
                api::from_c_text(scene, scene_len, scene_buffer),
                api::from_c_text(viewport, viewport_len, viewport_buffer), answer);
            return api::to_c_string(answer);
        } catch (const varnek_core::json::ReadError& error) {
            // This export's messages carry apostrophes in place of double quotes.
            std::string message = error.what();
            std::replace(message.begin(), message.end(), '"', '\'');
            return api::to_c_string(api::error_object(message));
        }
    });
}

}  // extern "C"
