#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace varnek::testing {

// A PulseAudio server of its own with a null sink, so the real output path runs without
// speakers and without touching the user's sound server. Qt's sound backend connects once per
// process, to the server named when it first does: start this before the first sound.
// Without pulseaudio on the machine it starts nothing, and sound goes nowhere.
class NullSinkServer {
public:
    NullSinkServer();
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // A folder of the test's own, removed with the server.
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

}  // namespace varnek::testing
