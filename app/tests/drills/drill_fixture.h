#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

#include "reactive/provider_scope.h"
#include "services/drills/jmaxml_sample_catalog.h"
#include "state/training_provider.h"
#include "support/fakes/recording_aggregation_service.h"
#include "support/fakes/recording_sound_output.h"
#include "support/virtual_clock.h"

namespace varnek::testing {

// Writes a ZIP archive of the entries (name, bytes) in the given order; a name
// ending in "/" is a folder. False when libzip refuses.
[[nodiscard]] bool writeZip(const QString& path,
                            const QList<std::pair<QString, QByteArray>>& entries);

// A telegram of the usual frame around the given head and body.
QByteArray jmaTelegram(const QString& head, const QString& body);
// An earthquake telegram whose hypocentre reads `coordinate`, with the given
// magnitude text and area name (no Name element when empty).
QByteArray quakeTelegram(const QString& coordinate,
                         const QString& magnitude = QStringLiteral("6.1"),
                         const QString& areaName = QStringLiteral("宮城県沖"));
// A volcano warning the bulletin reader takes.
QByteArray volcanoTelegram();

// The drill road of the program on a virtual clock: the landed drill state
// feeding a recording aggregation, the sound player on a recording output, and
// a sample catalogue of files in a temporary folder.
class DrillFixture {
public:
    DrillFixture();
    ~DrillFixture();

    TrainingNotifier& training() { return scope.read(trainingProvider); }
    const TrainingState& state() { return *training().state(); }
    // Makes the catalogue of the scope read these files (call before it is read).
    void useCatalog(const QString& indexJson, const QList<std::pair<QString, QByteArray>>& archive);
    void setSoundEnabled(bool on);
    // The file names the sound output was asked to start.
    QStringList soundsStarted() const;

    QTemporaryDir dir;
    VirtualClock clock;
    RecordingAggregationService aggregation;
    RecordingSoundOutput* output = nullptr;
    std::shared_ptr<JmaXmlSampleCatalog> catalog;
    ProviderScope scope;
};

}  // namespace varnek::testing
