/*
 * Builds what the drill tests feed on: ZIP archives, telegrams, and a provider scope with its
 * clock, sound output and catalogue replaced. The two telegram makers fill one common frame. The
 * fixture installs its overrides in the constructor, while the catalogue is put in place by a
 * separate call that must come before the scope first reads it. The sound output becomes known
 * only once the scope builds the audio service.
 */
#include "drill_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <zip.h>

#include "services/sound/audio_service.h"
#include "state/audio_service_provider.h"
#include "state/jmaxml_sample_catalog_provider.h"
#include "state/settings_provider.h"
#include "support/samples/test_sounds.h"
#include "support/scope_clock.h"

namespace varnek::testing {

// Collects the entries in libzip's memory and writes the file only at zip_close. A failure before
// that discards the archive, so nothing is written from a half-filled one.
bool writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries) {
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return false;
    }
    for (const auto& [name, bytes] : entries) {
        const QByteArray utf8Name = name.toUtf8();
        // A folder entry has no content, so any bytes paired with such a name are ignored.
        if (name.endsWith(u'/')) {
            if (zip_dir_add(archive, utf8Name.constData(), ZIP_FL_ENC_UTF_8) < 0) {
                zip_discard(archive);
                return false;
            }
            continue;
        }
        // libzip reads the bytes at zip_close; they live in `entries` until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        if (source == nullptr ||
            zip_file_add(archive, utf8Name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add takes over the source only when it succeeds, so on failure it must be
            // freed here. Freeing a null source does nothing.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    // Reading the buffers and writing the file happen here, so this result also reports a full
    // disk or an unwritable path.
    return zip_close(archive) == 0;
}

// The three texts go in as they are, so they must already be well-formed XML. The single arg()
// call fills the places in one pass, and a "%1" inside head or body stays untouched.
QByteArray jmaTelegram(const QString& head, const QString& body) {
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Report xmlns=\"http://xml.kishou.go.jp/jmaxml1/\" "
                           "xmlns:jmx_eb=\"http://xml.kishou.go.jp/jmaxml1/elementBasis1/\">"
                           "<Control><Title>%1</Title></Control><Head>%2</Head><Body>%3</Body>"
                           "</Report>")
                .arg(QStringLiteral("震源・震度情報"), head, body))
        .toUtf8();
}

// An empty area name drops the Name element, but an empty magnitude or coordinate still leaves its
// element there with no text.
QByteArray quakeTelegram(const QString& coordinate, const QString& magnitude,
                         const QString& areaName) {
    const QString name =
        areaName.isEmpty() ? QString() : QStringLiteral("<Name>%1</Name>").arg(areaName);
    return jmaTelegram(
        QStringLiteral("<Title>震源・震度に関する情報</Title><InfoKind>地震情報</InfoKind>"),
        QStringLiteral("<Earthquake><Hypocenter><Area>%1<jmx_eb:Coordinate>%2</jmx_eb:Coordinate>"
                       "</Area></Hypocenter><jmx_eb:Magnitude>%3</jmx_eb:Magnitude></Earthquake>")
            .arg(name, coordinate, magnitude));
}

// The Control title is the frame's earthquake one here too; only head and body make this a volcano
// telegram.
QByteArray volcanoTelegram() {
    return jmaTelegram(
        QStringLiteral("<Title>噴火警報</Title><InfoKind>噴火警報・予報</InfoKind>"
                       "<ReportDateTime>2024-01-01T16:00:00+09:00</ReportDateTime>"
                       "<Headline><Text>火山性地震が増加しています。</Text></Headline>"),
        QStringLiteral("<VolcanoInfo><Item><Areas><Area><Name>富士山</Name>"
                       "<Coordinate>+3521.60+13843.70+3776/</Coordinate></Area></Areas></Item>"
                       "</VolcanoInfo>"));
}

DrillFixture::DrillFixture() {
    useClock(scope, clock);
    const QDir root(dir.path());
    if (!writeShippedSounds(root.filePath(QStringLiteral("shipped")))) {
        ADD_FAILURE() << "cannot write the test sounds";
    }
    // The factory captures this, so the fixture must stay where it was built. The scope is the
    // last member and therefore destroyed first, while the clock and the folder still exist.
    scope.overrideWith(audioServiceProvider, [this, root](ProviderScope&) {
        auto recording = std::make_unique<RecordingSoundOutput>();
        // The raw pointer is taken before ownership moves into the service, and is valid only as
        // long as that service lives.
        output = recording.get();
        return std::make_unique<Instance<AudioService>>(std::make_shared<AudioService>(
            clock, std::move(recording),
            SoundFolders{root.filePath(QStringLiteral("shipped")),
                         root.filePath(QStringLiteral("replacements")),
                         root.filePath(QStringLiteral("cache"))}));
    });
    training().aggregation = &aggregation;
}

// The members are still alive in the destructor body, so the scope can hand out the notifier once
// more to drop its pointer to the aggregation.
DrillFixture::~DrillFixture() {
    training().aggregation = nullptr;
}

void DrillFixture::useCatalog(const QString& indexJson,
                              const QList<std::pair<QString, QByteArray>>& archive) {
    const QDir root(dir.path());
    const QString indexPath = root.filePath(QStringLiteral("index.json"));
    const QString archivePath = root.filePath(QStringLiteral("samples.zip"));
    QFile index(indexPath);
    if (!index.open(QIODevice::WriteOnly) || index.write(indexJson.toUtf8()) < 0) {
        ADD_FAILURE() << "cannot write the index";
    }
    // Closing flushes the index to disk before the catalogue can read it.
    index.close();
    if (!writeZip(archivePath, archive)) {
        ADD_FAILURE() << "cannot write the archive";
    }
    // The provider and the member share this one object, so a test that loads through the member
    // sees the same cached list as the code under test.
    catalog = std::make_shared<JmaXmlSampleCatalog>(indexPath, archivePath);
    scope.overrideWith(jmaXmlSampleCatalogProvider, [this](ProviderScope&) {
        return std::make_unique<Instance<JmaXmlSampleCatalog>>(catalog);
    });
}

void DrillFixture::setSoundEnabled(bool on) {
    scope.read(settingsProvider).update([on](const Settings& current) {
        Settings next = current;
        next.soundEnabled = on;
        return next;
    });
}

// Before the audio service is first built there is no output, which counts as no sound started.
QStringList DrillFixture::soundsStarted() const {
    return output != nullptr ? output->startedNames() : QStringList();
}

}  // namespace varnek::testing
