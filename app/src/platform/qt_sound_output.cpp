/*
 * Plays one WAV sound at a time by letting an audio sink pull samples from an in-memory source.
 * start() finds or decodes the sound, ends the previous one, makes a sink for the sound's format
 * and hands it a new PcmSource. From then on the sink's state changes drive onSinkState(), which
 * notices the end of the sound or a failed device. m_playing decides whether those changes still
 * count.
 */
#include "platform/qt_sound_output.h"

#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <algorithm>
#include <cstring>

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSoundOutput, "varnek.sound.output")

}  // namespace

// Hands the samples of one sound to the sink and tells when the sink first
// took some: the moment the sound really starts.
class PcmSource final : public QIODevice {
    Q_OBJECT
public:
    PcmSource(QString path, std::shared_ptr<const wav_pcm::PcmSound> sound)
        : m_path(std::move(path)), m_sound(std::move(sound)) {
        // The sink pulls from a device that is already open for reading, so the source opens
        // itself.
        open(QIODevice::ReadOnly);
    }

    const QString& path() const { return m_path; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override {
        // The base class counts what QIODevice has buffered itself; an override has to add it.
        return m_sound->samples.size() - m_position + QIODevice::bytesAvailable();
    }
    // True once the last byte has been handed over, which is earlier than when it has been heard;
    // onSinkState() therefore also waits for the sink to go idle.
    bool atEnd() const override { return m_position >= m_sound->samples.size(); }

Q_SIGNALS:
    void firstSamplesTaken(const QString& path);

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        // With 10000 bytes of samples and reads of 4096, the calls return 4096, 4096, 1808 and
        // then 0.
        const qint64 count = std::min<qint64>(maxSize, m_sound->samples.size() - m_position);
        if (count <= 0) {
            return 0;
        }
        std::memcpy(data, m_sound->samples.constData() + m_position, static_cast<size_t>(count));
        m_position += count;
        if (!m_taken) {
            // Set before the signal goes out, so that it is emitted once per source.
            m_taken = true;
            Q_EMIT firstSamplesTaken(m_path);
        }
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString m_path;
    std::shared_ptr<const wav_pcm::PcmSound> m_sound;
    qint64 m_position = 0;
    bool m_taken = false;
};

QtSoundOutput::QtSoundOutput(QObject* parent) : SoundOutput(parent) {
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        reportUnavailable(QStringLiteral("no audio output device"));
    }
}

QtSoundOutput::~QtSoundOutput() {
    releaseSink();
}

void QtSoundOutput::preload(const QString& path) {
    // A file that fails to load leaves no entry, so start() tries it again from disk.
    if (auto sound = load(path)) {
        m_preloaded.insert(path, std::move(sound));
    }
}

// The new sound is loaded before the old one is stopped: an unreadable file leaves the current
// sound playing. A failure in prepareSink() comes after the stop and leaves silence.
SoundOutput::StartResult QtSoundOutput::start(const QString& path, bool stopFirst) {
    if (m_playing && !stopFirst) {
        return StartResult::busy;
    }
    std::shared_ptr<const wav_pcm::PcmSound> sound = m_preloaded.value(path);
    if (!sound) {
        // Sounds that were not preloaded are decoded at every start and not kept.
        sound = load(path);
    }
    if (!sound) {
        return StartResult::unreadable;
    }
    // Needed even when nothing plays, since a sound that ran to its end leaves its sink and source
    // in place.
    stop();
    if (const StartResult prepared = prepareSink(path, sound->format);
        prepared != StartResult::accepted) {
        return prepared;
    }
    m_source = std::make_unique<PcmSource>(path, std::move(sound));
    connect(m_source.get(), &PcmSource::firstSamplesTaken, this, [this](const QString& sounding) {
        qCInfo(lcSoundOutput).noquote() << "sound started:" << QFileInfo(sounding).fileName();
        Q_EMIT started(sounding);
    });
    // Set before the sink starts, because onSinkState() ignores state changes while it is false.
    m_playing = true;
    m_sink->start(m_source.get());
    if (m_sink->error() != QAudio::NoError) {
        onSinkState();
        return StartResult::unavailable;
    }
    return StartResult::accepted;
}

void QtSoundOutput::stop() {
    m_playing = false;
    // The sink is stopped before the source it reads from is destroyed.
    releaseSink();
    m_source.reset();
}

void QtSoundOutput::releaseSink() {
    if (!m_sink) {
        return;
    }
    // Qt's PulseAudio sink does not reliably pull from a new source once it has
    // stopped or run dry, and must not be deleted while its stream callbacks
    // are queued: each sound gets a sink of its own.
    m_sink->disconnect(this);
    m_sink->stop();
    // m_sink is empty from here on, so a second release returns early.
    m_sink.release()->deleteLater();
}

std::shared_ptr<const wav_pcm::PcmSound> QtSoundOutput::load(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSoundOutput).noquote()
            << QStringLiteral("sound %1 failed: %2").arg(path, file.errorString());
        return nullptr;
    }
    std::optional<wav_pcm::PcmSound> sound = wav_pcm::decode(file.readAll());
    if (!sound) {
        qCWarning(lcSoundOutput).noquote()
            << QStringLiteral("sound %1 failed: not a PCM WAV file").arg(path);
        return nullptr;
    }
    // Shared and const, so the preload table and a playing source can use the same samples without
    // a copy.
    return std::make_shared<const wav_pcm::PcmSound>(std::move(*sound));
}

SoundOutput::StartResult QtSoundOutput::prepareSink(const QString& path,
                                                    const QAudioFormat& format) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        reportUnavailable(QStringLiteral("no audio output device"));
        return StartResult::unavailable;
    }
    // A device is present again, so its next loss deserves a new warning.
    m_unavailableReported = false;
    if (!device.isFormatSupported(format)) {
        qCWarning(lcSoundOutput).noquote()
            << QStringLiteral("sound %1 failed: the output device cannot play its format")
                   .arg(path);
        return StartResult::unreadable;
    }
    m_sink = std::make_unique<QAudioSink>(device, format);
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &QtSoundOutput::onSinkState);
    return StartResult::accepted;
}

void QtSoundOutput::onSinkState() {
    if (!m_sink || !m_playing) {
        return;
    }
    const QAudio::Error error = m_sink->error();
    // An underrun is not among these errors: running dry is judged below by the idle state.
    if (error == QAudio::OpenError || error == QAudio::FatalError || error == QAudio::IOError) {
        m_playing = false;
        reportUnavailable(error == QAudio::OpenError ? QStringLiteral("the device cannot be opened")
                                                     : QStringLiteral("the audio backend failed"));
        releaseSink();
        return;
    }
    // Idle alone may just mean the sink was starved for a moment; the sound is over when the
    // source is used up as well. The sink stays until the next start or stop.
    if (m_sink->state() == QAudio::IdleState && m_source && m_source->atEnd()) {
        m_playing = false;
    }
}

// Warns once per outage, however many sounds are asked for, until prepareSink() finds a device.
void QtSoundOutput::reportUnavailable(const QString& reason) {
    if (m_unavailableReported) {
        return;
    }
    m_unavailableReported = true;
    qCWarning(lcSoundOutput).noquote()
        << QStringLiteral("sound output unavailable: %1; alert sounds stay silent").arg(reason);
}

}  // namespace varnek

#include "qt_sound_output.moc"
