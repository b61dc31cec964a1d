/*
 * The single test here checks how TrustedAuthorities merges three certificate lists without
 * duplicates, and counts calls to the injected reader to show when a merged answer is reused.
 */
#include <gtest/gtest.h>

#include "endpoints/trusted_authorities.h"
#include "support/servers/tls_identity.h"

namespace varnek {
namespace {

using testing::TlsIdentity;

QSslCertificate throwawayAuthority() {
    return TlsIdentity::throwaway().certificate;
}

// Each system read parses hundreds of certificates: the process's default configuration names the
// merged list once installed, and every later client asks with it.
TEST(TrustedAuthorities, NamedThenSystemThenExtraOnceEachAndTheSystemReadOnce) {
    const QSslCertificate named = throwawayAuthority();
    const QSslCertificate system = throwawayAuthority();
    const QSslCertificate extra = throwawayAuthority();
    const QSslCertificate otherExtra = throwawayAuthority();
    int reads = 0;
    // The reader also returns the named certificate, so the merge meets a duplicate between those
    // two lists.
    TrustedAuthorities authorities([&] {
        ++reads;
        return QList<QSslCertificate>{system, named};
    });

    // Named comes first, the system list then adds only its own certificate, and the extra list
    // adds only extra, because system is already present: three entries out of five.
    const QList<QSslCertificate> merged = authorities.with({named}, {extra, system});
    EXPECT_EQ(merged, (QList<QSslCertificate>{named, system, extra}));
    EXPECT_EQ(reads, 1);

    struct Ask {
        const char* label;
        QList<QSslCertificate> named;
        QList<QSslCertificate> extra;
        QList<QSslCertificate> answer;
        int readsAfter;
    };
    // The rows share one object and must run in this order. Other extras force a second read, and
    // going back to the first lists costs a third, so the earlier answer was not kept beside the
    // newer one.
    const Ask asks[] = {
        {"the same lists", {named}, {extra, system}, merged, 1},
        {"the installed answer", merged, {extra, system}, merged, 1},
        {"other extra authorities", {named}, {otherExtra}, {named, system, otherExtra}, 2},
        {"the first lists again", {named}, {extra, system}, merged, 3},
    };
    for (const Ask& ask : asks) {
        SCOPED_TRACE(ask.label);
        EXPECT_EQ(authorities.with(ask.named, ask.extra), ask.answer);
        EXPECT_EQ(reads, ask.readsAfter);
    }
}

}  // namespace
}  // namespace varnek
