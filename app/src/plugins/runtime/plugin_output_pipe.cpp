#include "plugins/runtime/plugin_output_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace varnek {

PluginOutputPipe::PluginOutputPipe(qsizetype maxLineBytes, std::function<void()> arrived)
    : m_arrived(std::move(arrived)),
      m_chunk(kChunkBytes, Qt::Uninitialized),
      m_lines(maxLineBytes) {}

PluginOutputPipe::~PluginOutputPipe() {
    close();
    closeWriteEnd();
}

bool PluginOutputPipe::open() {
    // Neither end leaks into any program started meanwhile; the program's side is put in place
    // by hand after its fork.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return false;
    }
    m_readFd = ends[0];
    m_writeFd = ends[1];
    ::fcntl(m_readFd, F_SETFL, ::fcntl(m_readFd, F_GETFL) | O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    m_notifier->setEnabled(false);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        m_notifier->setEnabled(false);
        if (readChunk() == 0) {
            close();
        }
        m_arrived();
    });
    return true;
}

void PluginOutputPipe::closeWriteEnd() {
    if (m_writeFd >= 0) {
        ::close(m_writeFd);
        m_writeFd = -1;
    }
}

void PluginOutputPipe::resume() {
    if (m_readFd >= 0) {
        m_notifier->setEnabled(true);
    }
}

void PluginOutputPipe::drainAndClose(qint64 limit) {
    for (qint64 taken = 0; m_readFd >= 0 && taken < limit;) {
        const qint64 length = readChunk();
        if (length <= 0) {
            break;
        }
        taken += length;
    }
    close();
}

void PluginOutputPipe::close() {
    // The notifier stays, switched off: this may run inside its own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    if (m_readFd >= 0) {
        ::close(m_readFd);
        m_readFd = -1;
    }
}

qint64 PluginOutputPipe::readChunk() {
    ssize_t length;
    do {
        length = ::read(m_readFd, m_chunk.data(), kChunkBytes);
    } while (length < 0 && errno == EINTR);
    const bool nothingYet = length < 0 && errno == EAGAIN;
    m_lines.append(QByteArrayView(m_chunk.constData(), std::max<ssize_t>(length, 0)));
    // An error is an end too: nothing more can be read.
    return nothingYet ? -1 : std::max<qint64>(length, 0);
}

}  // namespace varnek
