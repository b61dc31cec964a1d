/*
 * Checks where the account record is kept and how an older plain file is taken over. load() moves
 * that file into the secure entry and deletes it only when the write has succeeded, so one copy of
 * the binding survives a failure. Unreadable data loads as the empty record, whereas a failed
 * save() is reported by an exception.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "services/dmdata/auth/dmdata_credential_store.h"
#include "services/dmdata/dmdata_exception.h"
#include "support/fakes/fake_secure_store.h"
#include "support/qt_printers.h"

namespace varnek {
namespace {

const QString kEntry = QString::fromLatin1(DmdataCredentialStore::kEntry);

class DmdataCredentialStoreTest : public ::testing::Test {
protected:
    void writeLegacy(const QByteArray& text) {
        QFile file(legacyPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Gives an empty string for any status but Ok, so a missing entry and a failed read look alike
    // here.
    QString entry() {
        const SecureStore::Result held = QCoro::waitFor(secrets->read(kEntry));
        return held.status == SecureStore::Status::Ok ? held.value : QString();
    }

    // Members are initialised in this order: the path needs dir, and store needs both the path and
    // secrets.
    QTemporaryDir dir;
    QString legacyPath = dir.filePath(QStringLiteral("dmdata_credentials.json"));
    std::shared_ptr<testing::FakeSecureStore> secrets =
        std::make_shared<testing::FakeSecureStore>();
    DmdataCredentialStore store{secrets, legacyPath};
};

TEST_F(DmdataCredentialStoreTest, LegacyFileMovesIntoTheSecureEntryOnce) {
    writeLegacy(R"({"mode":"apiKey","apiKey":"legacy-key","boundAtMs":5})");
    const DmdataCredentials loaded = QCoro::waitFor(store.load());
    EXPECT_EQ(loaded.apiKey, QStringLiteral("legacy-key"));
    EXPECT_FALSE(QFile::exists(legacyPath));
    EXPECT_EQ(entry(), QString::fromStdString(loaded.toJson().dump()));
    EXPECT_EQ(QCoro::waitFor(store.load()), loaded);
    // One write in total: the second load reads the entry and does not store it again.
    EXPECT_EQ(secrets->writes(), 1);
}

TEST_F(DmdataCredentialStoreTest, UnreadableRecordsGiveTheEmptyRecord) {
    // This text is well-formed JSON, but its 256 nested arrays go deeper than the reader accepts.
    const QByteArray tooDeep = R"({"mode":"apiKey","apiKey":)" + QByteArray(256, '[') +
                               QByteArray(256, ']') + "}";
    for (const QByteArray& text : {QByteArray(R"([{"mode":"apiKey","apiKey":"k"}])"),
                                   QByteArray("{not json"), QByteArray(R"({"expiresAtMs":"x"})"),
                                   tooDeep}) {
        writeLegacy(text);
        EXPECT_EQ(QCoro::waitFor(store.load()), DmdataCredentials{}) << text.constData();
        // Clears the entry so that the next load has to turn to the legacy file again.
        QCoro::waitFor(secrets->remove(kEntry));
    }
    QCoro::waitFor(secrets->write(kEntry, QStringLiteral("[1]")));
    EXPECT_EQ(QCoro::waitFor(store.load()), DmdataCredentials{});
}

// A store that cannot write must not cost the user the only copy of their binding.
TEST_F(DmdataCredentialStoreTest, LegacyFileStaysWhenTheSecureWriteFails) {
    writeLegacy(R"({"mode":"apiKey","apiKey":"legacy-key"})");
    secrets->setAvailable(false);
    EXPECT_EQ(QCoro::waitFor(store.load()).apiKey, QStringLiteral("legacy-key"));
    EXPECT_TRUE(QFile::exists(legacyPath));
    // The failed move must not leave an extra file beside the original.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{QStringLiteral("dmdata_credentials.json")});
    secrets->setAvailable(true);
    // The next load tries the move again, and this time the file goes.
    EXPECT_EQ(QCoro::waitFor(store.load()).apiKey, QStringLiteral("legacy-key"));
    EXPECT_FALSE(QFile::exists(legacyPath));
}

TEST_F(DmdataCredentialStoreTest, SaveFailuresReachTheCallerAndClearRemovesBoth) {
    DmdataCredentials record;
    record.mode = DmdataAuthMode::apiKey;
    record.apiKey = QStringLiteral("k");
    secrets->setAvailable(false);
    // The lambda is a coroutine that uses its captures while it runs, so it is kept in a named
    // variable that outlives the task.
    const auto saveRefused = [&]() -> QCoro::Task<bool> {
        try {
            co_await store.save(record);
        } catch (const DmdataException&) {
            co_return true;
        }
        co_return false;
    };
    EXPECT_TRUE(QCoro::waitFor(saveRefused()));
    EXPECT_FALSE(secrets->contains(kEntry));
    secrets->setAvailable(true);
    QCoro::waitFor(store.save(record));
    // The old file is written after the save, so clear() finds both an entry and a file to remove.
    writeLegacy("{}");
    QCoro::waitFor(store.clear());
    EXPECT_FALSE(secrets->contains(kEntry));
    EXPECT_FALSE(QFile::exists(legacyPath));
}

}  // namespace
}  // namespace varnek
