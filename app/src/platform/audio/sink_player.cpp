#include "platform/audio/sink_player.h"

#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>

namespace varnek {

namespace {

Q_LOGGING_CATEGORY(lcSinkPlayer, "varnek.sound.output")

}  // namespace

SinkPlayer::SinkPlayer(QObject* parent)
    : QObject(parent), m_refill(new QTimer(this)), m_end(new QTimer(this)) {
    m_end->setSingleShot(true);
    connect(m_end, &QTimer::timeout, this, [this] { m_playing = false; });
    m_refill->setInterval(kRefillMs);
    m_refill->setTimerType(Qt::PreciseTimer);
    connect(m_refill, &QTimer::timeout, this, [this] {
        const bool before = m_taken;
        if (refill() && !before) {
            Q_EMIT started(m_path);
        }
    });
}

SinkPlayer::~SinkPlayer() {
    shutDown();
}

void SinkPlayer::checkDevice() {
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        reportUnavailable(QStringLiteral("no audio output device"));
    }
}

void SinkPlayer::prepare(const QAudioFormat& format) {
    if (!m_standby) {
        openStandby(format);
    }
}

void SinkPlayer::preload(const QString& path) {
    if (m_preloaded.contains(path)) {
        return;
    }
    if (std::shared_ptr<const wav_pcm::PcmSound> sound = load(path)) {
        prepare(sound->format);
        m_preloaded.insert(path, std::move(sound));
    }
}

void SinkPlayer::start(const QString& path, bool stopFirst) {
    if (m_playing && !stopFirst) {
        Q_EMIT refused(path, SoundOutput::Refusal::busy);
        return;
    }
    // Decoded while what plays goes on: the change of sound comes only once the new one is ready.
    std::shared_ptr<const wav_pcm::PcmSound> sound = m_preloaded.value(path);
    if (!sound) {
        sound = load(path);
    }
    stop();
    if (!sound) {
        Q_EMIT refused(path, SoundOutput::Refusal::unreadable);
        return;
    }
    if (const std::optional<SoundOutput::Refusal> refusal = prepareSink(path, sound->format)) {
        Q_EMIT refused(path, *refusal);
        return;
    }
    // Written by us rather than pulled by the sink: the first samples reach the audio server
    // at once, where a pulling sink would first wait for its own timer.
    if (m_buffer == nullptr) {
        m_buffer = m_sink->start();
    }
    if (dropFailedSink() || m_buffer == nullptr) {
        releaseSink();
        Q_EMIT refused(path, SoundOutput::Refusal::unavailable);
        return;
    }
    // The next sound's sink is opened once this one has set off, off the alert's road.
    QTimer::singleShot(0, this, [this, format = sound->format] { prepare(format); });
    m_path = path;
    m_sound = std::move(sound);
    m_position = 0;
    m_taken = false;
    m_playing = true;
    if (refill()) {
        Q_EMIT started(path);
    }
    if (m_playing && m_position < m_sound->samples.size()) {
        m_refill->start();
    }
}

bool SinkPlayer::refill() {
    if (!m_playing || !m_sink || m_buffer == nullptr || !m_sound) {
        m_refill->stop();
        return false;
    }
    const QAudioFormat& format = m_sound->format;
    while (m_position < m_sound->samples.size()) {
        // Whole frames only, so the channels never slip.
        const qint64 room = format.bytesForFrames(format.framesForBytes(m_sink->bytesFree()));
        const qint64 count = std::min<qint64>(room, m_sound->samples.size() - m_position);
        if (count <= 0) {
            break;
        }
        const qint64 written = m_buffer->write(m_sound->samples.constData() + m_position, count);
        if (written <= 0) {
            break;
        }
        m_position += written;
        if (!m_taken) {
            m_taken = true;
            qCInfo(lcSinkPlayer).noquote() << "sound started:" << QFileInfo(m_path).fileName();
        }
    }
    if (m_position >= m_sound->samples.size()) {
        m_refill->stop();
        armEnd();
    }
    return m_taken;
}

void SinkPlayer::armEnd() {
    if (m_end->isActive()) {
        return;
    }
    // What the sink still holds unplayed, and a margin for the audio server's own latency.
    constexpr qint64 kEndMarginMs = 250;
    const qint64 queued = std::max<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    const qint64 leftMs = m_sound->format.durationForBytes(queued) / 1000;
    m_end->start(static_cast<int>(leftMs + kEndMarginMs));
}

void SinkPlayer::stop() {
    m_playing = false;
    m_refill->stop();
    m_end->stop();
    releaseSink();
    m_sound.reset();
}

void SinkPlayer::shutDown() {
    stop();
    dropStandby();
}

void SinkPlayer::releaseSink() {
    if (!m_sink) {
        return;
    }
    // Qt's PulseAudio sink does not reliably pull from a new source once it has
    // stopped or run dry, and must not be deleted while its stream callbacks
    // are queued: each sound gets a sink of its own.
    m_sink->disconnect(this);
    m_sink->stop();
    m_buffer = nullptr;  // the sink's own
    m_sink.release()->deleteLater();
}

std::optional<SoundOutput::Refusal> SinkPlayer::prepareSink(const QString& path,
                                                            const QAudioFormat& format) {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        reportUnavailable(QStringLiteral("no audio output device"));
        return SoundOutput::Refusal::unavailable;
    }
    m_unavailableReported = false;
    if (!device.isFormatSupported(format)) {
        qCWarning(lcSinkPlayer).noquote()
            << QStringLiteral("sound %1 failed: the output device cannot play its format")
                   .arg(path);
        return SoundOutput::Refusal::unreadable;
    }
    if (m_standby && m_standby->format == format && m_standby->deviceId == device.id() &&
        m_standby->sink->error() == QAudio::NoError) {
        m_sink = std::move(m_standby->sink);
        m_buffer = m_standby->buffer;
        m_standby.reset();
    } else {
        dropStandby();
        m_sink = std::make_unique<QAudioSink>(device, format);
    }
    connect(m_sink.get(), &QAudioSink::stateChanged, this, &SinkPlayer::onSinkState);
    return std::nullopt;
}

std::shared_ptr<const wav_pcm::PcmSound> SinkPlayer::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSinkPlayer).noquote()
            << QStringLiteral("sound %1 failed: %2").arg(path, file.errorString());
        return nullptr;
    }
    std::optional<wav_pcm::PcmSound> sound = wav_pcm::decode(file.readAll());
    if (!sound) {
        qCWarning(lcSinkPlayer).noquote()
            << QStringLiteral("sound %1 failed: not a PCM WAV file").arg(path);
        return nullptr;
    }
    return std::make_shared<const wav_pcm::PcmSound>(std::move(*sound));
}

void SinkPlayer::openStandby(const QAudioFormat& format) {
    dropStandby();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !device.isFormatSupported(format)) {
        return;
    }
    auto sink = std::make_unique<QAudioSink>(device, format);
    // Started with nothing written, the stream is connected and waits for samples.
    QIODevice* buffer = sink->start();
    if (buffer == nullptr || sink->error() != QAudio::NoError) {
        sink->stop();
        sink.release()->deleteLater();
        return;
    }
    m_standby = Standby{std::move(sink), buffer, format, device.id()};
}

void SinkPlayer::dropStandby() {
    if (!m_standby) {
        return;
    }
    m_standby->sink->stop();
    m_standby->sink.release()->deleteLater();
    m_standby.reset();
}

void SinkPlayer::onSinkState() {
    if (!m_sink || !m_playing || dropFailedSink()) {
        return;
    }
    // Idle means the buffer ran dry: the end once everything was written, else a late refill.
    if (m_sink->state() == QAudio::IdleState && m_sound && m_position >= m_sound->samples.size()) {
        m_playing = false;
    }
}

bool SinkPlayer::dropFailedSink() {
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::OpenError && error != QAudio::FatalError && error != QAudio::IOError) {
        return false;
    }
    m_playing = false;
    reportUnavailable(error == QAudio::OpenError ? QStringLiteral("the device cannot be opened")
                                                 : QStringLiteral("the audio backend failed"));
    releaseSink();
    return true;
}

void SinkPlayer::reportUnavailable(const QString& reason) {
    if (m_unavailableReported) {
        return;
    }
    m_unavailableReported = true;
    qCWarning(lcSinkPlayer).noquote()
        << QStringLiteral("sound output unavailable: %1; alert sounds stay silent").arg(reason);
}

}  // namespace varnek
