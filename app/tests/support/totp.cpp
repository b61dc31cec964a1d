/*
 * Computes time-based one-time codes: codeNow() decodes the key and hands it to codeAt() with the
 * system time.
 */
#include "support/totp.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QtEndian>

namespace varnek::testing::totp {

QByteArray base32Bytes(const QString& text) {
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
    QByteArray bytes;
    quint32 value = 0;
    int bits = 0;
    for (const QChar c : text) {
        if (c == u'=') {
            break;
        }
        const qsizetype index = kAlphabet.indexOf(c);
        if (index < 0) {
            return {};
        }
        // Old bits simply shift out at the top. "MY" gives 12 and 24, so 408 in 10 bits; the upper
        // 8 are 102, and the 2 left over are dropped.
        value = (value << 5) | quint32(index);
        bits += 5;
        if (bits >= 8) {
            bytes.append(char((value >> (bits - 8)) & 0xff));
            bits -= 8;
        }
    }
    return bytes;
}

QString codeAt(const QByteArray& key, qint64 unixMs, int digits,
               QCryptographicHash::Algorithm hash) {
    QByteArray counter(8, '\0');
    // 59,000 ms falls in step 1, 60,000 ms in step 2.
    qToBigEndian<quint64>(quint64(unixMs / 30'000), counter.data());
    const QByteArray mac = QMessageAuthenticationCode::hash(counter, key, hash);
    // The offset is 0 to 15, so the four bytes read end at byte 18 at the latest, within SHA-1's
    // 20.
    const int offset = mac.back() & 0x0f;
    const quint32 binary = qFromBigEndian<quint32>(mac.constData() + offset) & 0x7fffffff;
    quint32 modulus = 1;
    for (int i = 0; i < digits; ++i) {
        modulus *= 10;
    }
    return QStringLiteral("%1").arg(binary % modulus, digits, 10, QLatin1Char('0'));
}

QString codeNow(const QString& base32Key) {
    return codeAt(base32Bytes(base32Key), QDateTime::currentMSecsSinceEpoch());
}

}  // namespace varnek::testing::totp
