/*
 * Checks the verification of signed three-part tokens: which are accepted, and which error each
 * kind of damage gives. Every case runs one token through verifyOutcome, which turns either the
 * claims or the exception into text. The exact error matters, since it shows which check refused
 * the token and so fixes their order: the payload is decoded only once the header and the
 * signature have passed.
 */
#include <gtest/gtest.h>

#include <string>

#include "feed_world.h"

namespace varnek {
namespace {

using testing::compactToken;
using testing::failureOf;
using testing::FeedWorld;
using testing::signedToken;

constexpr char kAlerts[] = "varnek-alerts+jwt";

std::string verifyOutcome(const FeedWorld& world, const QByteArray& token,
                          const char* type = kAlerts) {
    try {
        // The plain json type sorts its members by name, so the text starts with "n" although the
        // token was signed with "schema" first.
        const nlohmann::json claims = CatalogWireTestAccess::verified(world.wire, token, type);
        return "claims " + claims.dump();
    } catch (...) {
        return failureOf(std::current_exception());
    }
}

QByteArray base64Url(const QByteArray& bytes) {
    return catalogBase64(bytes).toLatin1();
}

TEST(CatalogToken, AcceptsWhatTheServerSignedAndNothingElse) {
    const FeedWorld world;
    // A valid signer with a different key: its token is well formed and fails on the signature
    // alone.
    const testing::Ed25519Signer stranger(FeedWorld::filled('\x66'));
    const nlohmann::ordered_json claims = {{"schema", "varnek.alerts.v1"}, {"n", 1}};
    const QByteArray payload = QByteArray::fromStdString(claims.dump());
    const QByteArray header = R"({"alg":"EdDSA","typ":"varnek-alerts+jwt"})";
    const QByteArray good = signedToken(world.signer, kAlerts, claims);
    // Everything before the last dot, header and payload in encoded form, is what the signature
    // covers. Signing it again yields the raw signature bytes, which a case can then shorten.
    const QByteArray signedPart = good.first(good.lastIndexOf('.'));
    const QByteArray signature = world.signer.sign(signedPart);

    struct Case {
        const char* name;
        QByteArray token;
        std::string outcome;
    };
    // Tokens with an unwanted header are properly signed, so the header check itself has to refuse
    // them. The header must hold exactly alg and typ, in either order. A signature of 63 bytes is
    // an encoding error, not a signature error. The number overflow expects the JSON library's own
    // message word for word, so a change of wording there breaks this case.
    const Case cases[] = {
        {"as signed", good, R"(claims {"n":1,"schema":"varnek.alerts.v1"})"},
        {"members in the other order",
         compactToken(world.signer, R"({"typ":"varnek-alerts+jwt","alg":"EdDSA"})", payload),
         R"(claims {"n":1,"schema":"varnek.alerts.v1"})"},
        {"a fourth part", good + ".AA", "FormatError: Catalog signature"},
        {"two parts", signedPart, "FormatError: Catalog signature"},
        {"a third header member",
         compactToken(world.signer, R"({"alg":"EdDSA","typ":"varnek-alerts+jwt","kid":"1"})",
                      payload),
         "FormatError: Catalog signature"},
        {"another algorithm",
         compactToken(world.signer, R"({"alg":"Ed448","typ":"varnek-alerts+jwt"})", payload),
         "FormatError: Catalog signature"},
        {"another decoder's type", signedToken(world.signer, "varnek-feed+jwt", claims),
         "FormatError: Catalog signature"},
        {"signed by another key", signedToken(stranger, kAlerts, claims),
         "FormatError: Catalog signature"},
        {"a 63-byte signature", signedPart + '.' + base64Url(signature.first(63)),
         "FormatError: Catalog encoding"},
        // The same header with spaces: the signature covers the compact copy.
        {"signature over re-encoded parts",
         base64Url(R"({"alg": "EdDSA", "typ": "varnek-alerts+jwt"})") + '.' + base64Url(payload) +
             '.' + base64Url(world.signer.sign(base64Url(header) + '.' + base64Url(payload))),
         "FormatError: Catalog signature"},
        {"header not base64url", "e30=." + base64Url(payload) + ".AA",
         "FormatError: Catalog encoding"},
        {"header an array", compactToken(world.signer, "[]", payload),
         "TypeError: Catalog token header is not an object"},
        {"header not UTF-8", compactToken(world.signer, "{\"alg\":\"\xff\"}", payload),
         "Utf8Error: Catalog token header is not UTF-8"},
        {"payload an array", compactToken(world.signer, header, "[1]"),
         "TypeError: Catalog token payload is not an object"},
        {"payload with a number beyond a double",
         compactToken(world.signer, header, R"({"n":1e400})"),
         "FormatError: [json.exception.out_of_range.406] number overflow parsing '1e400'"},
        // The payload is read only after the signature holds.
        {"unsigned payload that is not base64url",
         base64Url(header) + ".!!." + base64Url(signature), "FormatError: Catalog signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifyOutcome(world, c.token), c.outcome);
    }
}

TEST(CatalogToken, PeerTicketsAreTokensOfTheirOwnType) {
    const FeedWorld world;
    const nlohmann::ordered_json claims = {{"peer", "p1"}};
    // Compared as plain json, the type verifyPeerTicket is checked against, so the order of the
    // members plays no part.
    EXPECT_EQ(world.wire.verifyPeerTicket(signedToken(world.signer, "varnek-peer+jwt", claims)),
              nlohmann::json(claims));
    // The signature is valid here; only the type differs, so a token issued for alerts cannot pass
    // as a peer ticket.
    EXPECT_EQ(verifyOutcome(world, signedToken(world.signer, kAlerts, claims), "varnek-peer+jwt"),
              "FormatError: Catalog signature");
}

}  // namespace
}  // namespace varnek
