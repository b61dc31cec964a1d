#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "plugins/runtime/plugin_output_lines.h"

namespace varnek {

// One output stream of a plugin's program, read through a pipe of our own: a bounded chunk at a
// time, and a next one only once the reader asks for it. A program that writes faster than its
// lines are handled then waits on its full pipe, instead of filling our memory or taking the UI
// loop's turns from the timers beside it.
class PluginOutputPipe {
public:
    static constexpr qint64 kChunkBytes = 64 * 1024;

    // Arrived: a chunk (or the end) came; nothing more is read until resume().
    PluginOutputPipe(qsizetype maxLineBytes, std::function<void()> arrived);
    ~PluginOutputPipe();
    PluginOutputPipe(const PluginOutputPipe&) = delete;
    PluginOutputPipe& operator=(const PluginOutputPipe&) = delete;

    // Creates the pipe; false when the system has no descriptors left.
    bool open();
    // The end the program writes to, for the program's side to take over before it runs.
    int writeEnd() const { return m_writeFd; }
    // Lets go of the program's end, once the program has it (or never will): the reader sees
    // the end of the stream when the program's side closes.
    void closeWriteEnd();

    // Waits for the next chunk, unless the stream ended.
    void resume();
    // Takes what the pipe holds now, all of it up to the limit, and stops reading: for a
    // program that is gone, whose output is only what it left behind.
    void drainAndClose(qint64 limit);
    // Stops reading for good.
    void close();

    // What was read and not yet taken.
    PluginOutputLines& lines() { return m_lines; }
    bool ended() const { return m_readFd < 0; }

private:
    // Appends one chunk: its length, 0 at the end of the stream, -1 when nothing came yet.
    qint64 readChunk();

    std::function<void()> m_arrived;
    int m_readFd = -1;
    int m_writeFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_chunk;
    PluginOutputLines m_lines;
};

}  // namespace varnek
