/*
 * Cuts a stream of chunks into lines by moving offsets over one buffer. scan() finds the end of
 * the front line, take() copies the line out and moves the start past it, and append() cuts off
 * the taken bytes before adding more.
 */
#include "plugins/runtime/plugin_output_lines.h"

#include <cstring>
#include <utility>

namespace varnek {

void PluginOutputLines::append(QByteArrayView bytes) {
    // The offsets move with the cut: a line from 4 to 9 then lies from 0 to 5.
    if (m_start > 0) {
        m_bytes.remove(0, m_start);
        m_scanned -= m_start;
        if (m_end) {
            *m_end -= m_start;
        }
        m_start = 0;
    }
    m_bytes.append(bytes);
}

bool PluginOutputLines::hasLine() {
    scan();
    return m_tooLongUntold || m_end.has_value();
}

std::optional<PluginOutputLines::Line> PluginOutputLines::take() {
    scan();
    // The line found too long came before whatever scan() has found since, so it is told first.
    if (std::exchange(m_tooLongUntold, false)) {
        return Line{.bytes = {}, .tooLong = true};
    }
    if (!m_end) {
        return std::nullopt;
    }
    const qsizetype start = m_start;
    const qsizetype length = *m_end - start;
    // Just one end byte is skipped, so "ab\r\n" gives "ab" and then an empty line.
    m_start = m_scanned = *m_end + 1;
    m_end.reset();
    // The whole of it came in one go, before it could be seen passing the limit.
    if (length > m_maxLineBytes) {
        return Line{.bytes = {}, .tooLong = true};
    }
    return Line{.bytes = m_bytes.sliced(start, length), .tooLong = false};
}

void PluginOutputLines::scan() {
    while (!m_end) {
        const char* const data = m_bytes.constData();
        const qsizetype size = m_bytes.size();
        const auto newline =
            static_cast<const char*>(std::memchr(data + m_scanned, '\n', size - m_scanned));
        const qsizetype upTo = newline ? newline - data : size;
        // Searching only up to the newline makes whichever end comes first count.
        const auto cr =
            static_cast<const char*>(std::memchr(data + m_scanned, '\r', upTo - m_scanned));
        const char* const end = cr ? cr : newline;
        if (!end) {
            m_scanned = size;
            if (!m_dropping && m_scanned - m_start > m_maxLineBytes) {
                m_tooLongUntold = true;
                m_dropping = true;
            }
            if (m_dropping) {
                dropPartial();
            }
            return;
        }
        if (!std::exchange(m_dropping, false)) {
            m_end = end - data;
            return;
        }
        // The end of a line told too long: what follows it is the next line.
        m_start = m_scanned = end - data + 1;
    }
}

void PluginOutputLines::dropPartial() {
    m_bytes.truncate(m_start);
    m_scanned = m_start;
}

}  // namespace varnek
