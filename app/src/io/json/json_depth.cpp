/*
 * Scans the text once, counting open brackets and stopping at the first one past the limit.
 */
#include "io/json/json_depth.h"

namespace varnek::json_depth {

bool within(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash hides the next character, so an escaped quote does not end the string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closer at depth zero is ignored.
            --depth;
        }
    }
    return true;
}

}  // namespace varnek::json_depth
