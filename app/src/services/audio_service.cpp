/*
 * Picks the system's default audio output once, at construction.
 */
#include "services/audio_service.h"

#include <QMediaDevices>

namespace varnek {

AudioService::AudioService() : m_output(QMediaDevices::defaultAudioOutput()) {}

}  // namespace varnek
