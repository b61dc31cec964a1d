/*
 * Compares the feed wire with a file of fixed vectors, both by opening its bodies and lists and by
 * making the same bytes with the test sealer. The file is loaded once, and its members are turned
 * into raw bytes or text as needed. A client set up with the vectors' clock, keys and challenge
 * takes a body from sealed frames to plaintexts and then to records. Each tampered entry names the
 * error it must end in. The file's format is checked before each test body runs.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <string>

#include "crypto/session_cipher.h"
#include "support/feed/catalog_wire_test_access.h"
#include "support/feed/feed_sealer.h"
#include "support/feed/feed_streams.h"
#include "support/virtual_clock.h"

// The vectors come from the stand-in's own implementation of the server side,
// written apart from this code: agreeing with them checks the binding text,
// the associated data and the nonce layout, which a round trip through our
// own sealer could not.
namespace varnek {
namespace {

using Json = nlohmann::ordered_json;
using testing::blocksOf;
using testing::drain;
using testing::failureOf;

// A file that does not open gives null JSON, on which SetUp() fails, so no test body goes on to
// read from it. The ordered type keeps claims in file order, which signing them again depends on.
const Json& vectors() {
    static const Json loaded = [] {
        QFile file(QStringLiteral(VARNEK_TEST_DATA_ROOT "/feed/data/feed_vectors.json"));
        if (!file.open(QIODevice::ReadOnly)) {
            return Json();
        }
        return Json::parse(file.readAll().toStdString());
    }();
    return loaded;
}

// Binary values are stored as base64url without padding. A text that does not decode marks the
// test as failed, but EXPECT does not stop it.
QByteArray bytesOf(const Json& text) {
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text.get<std::string>()),
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
            QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(decoded) << text;
    return *decoded;
}

QByteArray textOf(const Json& text) {
    return QByteArray::fromStdString(text.get<std::string>());
}

// The client of the vectors: their clock, keys and challenge.
struct VectorClient {
    // The clock is declared before the wire because the wire is built with it.
    testing::VirtualClock clock{vectors()["now"].get<qint64>()};
    CatalogWire wire{bytesOf(vectors()["serverSigningKey"]["publicKey"]), clock};
    // A fixed private key in place of a generated one, so the shared secret and the session keys
    // come out as in the vectors.
    X25519KeyPair keyPair = X25519KeyPair::fromPrivateKey(
        SecretBytes(bytesOf(vectors()["clientEphemeral"]["privateKey"])));
    CatalogChallenge challenge{QString::fromStdString(vectors()["challenge"]["nonce"]),
                               QString::fromStdString(vectors()["challenge"]["feedKey"])};
    QString keyAgreement = QString::fromStdString(vectors()["clientEphemeral"]["publicKey"]);

    auto plaintexts(const QByteArray& body) {
        return drain(CatalogWireTestAccess::plaintexts(wire, blocksOf({body}), challenge, keyPair,
                                                       keyAgreement));
    }
    auto records(const QByteArray& body) {
        return drain(CatalogWireTestAccess::records(wire, blocksOf({body}), challenge, keyPair,
                                                    keyAgreement));
    }
};

// Format errors are listed with their full message, and failed authentication has one fixed text.
// For type and utf8 only the class name is given, so the rest of the message is left out of the
// comparison. A kind not handled here gives a text unlike the others, so it shows up as a failed
// test.
std::string expectedFailure(const Json& tampered) {
    const std::string kind = tampered["errorKind"];
    if (kind == "format") {
        return "FormatError: " + tampered["error"].get<std::string>();
    }
    if (kind == "authentication") {
        return "CipherAuthenticationError: Cipher authentication failed";
    }
    return kind == "type" ? "TypeError" : kind == "utf8" ? "Utf8Error" : "unknown kind " + kind;
}

// Cuts the failure to the length of the expected text. With "TypeError" expected, "TypeError:
// build is not an integer" is cut to its first 9 characters and matches. No error at all reads as
// "none" and does not match.
std::string failurePrefix(const std::exception_ptr& error, const std::string& expected) {
    return failureOf(error).substr(0, expected.size());
}

class FeedVectors : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vectors().value("format", ""), "varnek-feed-vectors-v1"); }
};

TEST_F(FeedVectors, KeysAgreeAndDeriveTheSessionKeys) {
    const Json& v = vectors();
    const VectorClient client;
    EXPECT_EQ(catalogBase64(client.keyPair.publicKey), client.keyAgreement);
    const std::optional<SecretBytes> secret =
        client.keyPair.sharedSecret(bytesOf(v["serverEphemeral"]["publicKey"]));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->view(), bytesOf(v["session"]["sharedSecret"]));
    // The 40 bytes hold both session values, the AES key first and the nonce prefix after it.
    const SecretBytes material =
        hkdfSha256(*secret, bytesOf(v["challenge"]["nonce"]), textOf(v["session"]["info"]), 40);
    EXPECT_EQ(material.view(),
              bytesOf(v["session"]["aesKey"]) + bytesOf(v["session"]["noncePrefix"]));
    // A low-order public key makes the X25519 result all zeros whatever the private key is, so
    // sharedSecret() must return nothing for it.
    EXPECT_FALSE(client.keyPair.sharedSecret(bytesOf(v["lowOrderServerKey"])));
}

TEST_F(FeedVectors, TheGoodBodyOpensToItsPlaintextsAndRecords) {
    const Json& v = vectors();
    VectorClient client;
    const auto opened = client.plaintexts(bytesOf(v["body"]));
    EXPECT_EQ(failureOf(opened.error), "none");
    ASSERT_EQ(opened.items.size(), v["dataFrames"].size());
    for (size_t i = 0; i < opened.items.size(); ++i) {
        EXPECT_EQ(opened.items[i], textOf(v["dataFrames"][i]["plaintext"])) << i;
    }
    // The same body goes through the same client a second time, so the first pass must leave no
    // state in the wire that would upset this one.
    const auto records = client.records(bytesOf(v["body"]));
    ASSERT_EQ(records.items.size(), 3u);
    EXPECT_EQ(records.items[2], nlohmann::json({{"type", "heartbeat"}}));
}

TEST_F(FeedVectors, EveryTamperedBodyFailsWithItsLabelledError) {
    for (const Json& tampered : vectors()["tamperedBodies"]) {
        const std::string name = tampered["name"];
        SCOPED_TRACE(name + ": " + tampered["change"].get<std::string>());
        VectorClient client;
        const QByteArray body = bytesOf(tampered["body"]);
        // How many frames still open before the error: intact frames ahead of the damage must be
        // delivered, not held back.
        const size_t delivered = tampered["plaintexts"];
        const std::string expected = expectedFailure(tampered);
        const auto opened = client.plaintexts(body);
        EXPECT_EQ(opened.items.size(), delivered);
        if (tampered["failsIn"] == "plaintexts") {
            EXPECT_EQ(failurePrefix(opened.error, expected), expected);
        } else {
            // Here each frame opens and the fault appears only when the last plaintext is read as
            // a record, so 3 plaintexts give 2 records. An entry of this kind needs at least 1
            // plaintext, because delivered is unsigned and 0 - 1 would wrap.
            EXPECT_EQ(failureOf(opened.error), "none");
            const auto records = client.records(body);
            EXPECT_EQ(records.items.size(), delivered - 1);
            EXPECT_EQ(failurePrefix(records.error, expected), expected);
        }
    }
}

TEST_F(FeedVectors, EveryTamperedListFailsWithItsLabelledError) {
    const VectorClient client;
    for (const Json& tampered : vectors()["tamperedLists"]) {
        SCOPED_TRACE(tampered["name"].get<std::string>());
        const std::string expected = expectedFailure(tampered);
        // Stays null when verified() accepts the token, which then reads as "none" and fails the
        // comparison below.
        std::exception_ptr error;
        try {
            CatalogWireTestAccess::verified(client.wire, textOf(tampered["token"]),
                                            tampered["typ"].get<std::string>());
        } catch (...) {
            error = std::current_exception();
        }
        EXPECT_EQ(failurePrefix(error, expected), expected);
    }
}

// The test-only server side reproduces the independent vectors byte for
// byte, so the sessions and lists it makes for other tests are the real form.
TEST_F(FeedVectors, TheTestSealerMakesTheSameBytes) {
    const Json& v = vectors();
    const testing::Ed25519Signer signer(bytesOf(v["serverSigningKey"]["seed"]));
    EXPECT_EQ(signer.publicKey(), bytesOf(v["serverSigningKey"]["publicKey"]));
    // Comparing bytes works because Ed25519 signatures are deterministic: the same seed and the
    // same text give the same signature. Claims in another order would be another text.
    EXPECT_EQ(testing::signedToken(signer, "varnek-alerts+jwt", v["signedList"]["claims"]),
              textOf(v["signedList"]["token"]));
    EXPECT_EQ(testing::SessionSealer::handshakeFrame(signer, v["handshake"]["claims"]),
              bytesOf(v["handshake"]["frame"]));
    const testing::SessionSealer sealer(bytesOf(v["serverEphemeral"]["privateKey"]),
                                        bytesOf(v["clientEphemeral"]["publicKey"]),
                                        QString::fromStdString(v["challenge"]["nonce"]));
    EXPECT_EQ(sealer.serverKeyText().toStdString(), v["serverEphemeral"]["publicKey"]);
    // Joined in stream order, the handshake first and then the data frames, each behind its
    // length, so the result must equal the body that the tests above open.
    QByteArray body = testing::lengthPrefixed(bytesOf(v["handshake"]["frame"]));
    for (const Json& frame : v["dataFrames"]) {
        const QByteArray sealed =
            sealer.dataFrame(frame["sequence"].get<quint32>(), textOf(frame["plaintext"]));
        EXPECT_EQ(sealed, bytesOf(frame["frame"])) << frame["sequence"];
        body += testing::lengthPrefixed(sealed);
    }
    EXPECT_EQ(body, bytesOf(v["body"]));
}

}  // namespace
}  // namespace varnek
