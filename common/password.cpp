#include "password.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace calvex {

namespace {

const QLatin1String Scheme("pbkdf2-sha256");
constexpr int HashBytes = 32;
constexpr int MaxSaltBytes = 1024;
static_assert(PasswordSaltBytes % 4 == 0, "the salt is filled in 32-bit words");

struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool decodeBase64(const QString& text, QByteArray* out) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c.unicode() >= 128)
            return false;
    }
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = std::move(result.decoded);
    return true;
}

bool parseHash(const QString& stored, ParsedHash* out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != Scheme)
        return false;
    const QString& count = parts[1];
    if (count.isEmpty() || count.size() > 9)
        return false;
    for (QChar c : count) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    const int iterations = count.toInt();
    if (iterations < 1 || iterations > MaxPasswordIterations)
        return false;
    ParsedHash h;
    h.iterations = iterations;
    if (!decodeBase64(parts[2], &h.salt) || h.salt.isEmpty() || h.salt.size() > MaxSaltBytes)
        return false;
    if (!decodeBase64(parts[3], &h.hash) || h.hash.size() != HashBytes)
        return false;
    *out = std::move(h);
    return true;
}

// Equal sizes are compared byte by byte to the end, whatever differs first.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    volatile unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff = diff | static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The text's UTF-16 code units as they are, so two texts have equal digests
// exactly when they are equal.
QByteArray plainDigest(const QString& text) {
    const QByteArray units(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return QCryptographicHash::hash(units, QCryptographicHash::Sha256);
}

}  // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength) {
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    key.reserve(keyLength);
    for (quint32 block = 1; key.size() < keyLength; ++block) {
        QByteArray first = salt;
        first.append(char(block >> 24)).append(char(block >> 16)).append(char(block >> 8)).append(
            char(block));
        mac.reset();
        mac.addData(first);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (int b = 0; b < HashBytes; ++b)
                t[b] = char(t[b] ^ u[b]);
        }
        key.append(t.left(keyLength - key.size()));
    }
    return key;
}

QString PasswordHashSetting(const QString& password, const QByteArray& salt, int iterations) {
    const QByteArray hash = Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, HashBytes);
    return Scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toBase64());
}

QString PasswordHashSetting(const QString& password, int iterations) {
    QByteArray salt(PasswordSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          PasswordSaltBytes / 4);
    return PasswordHashSetting(password, salt, iterations);
}

bool IsPasswordHash(const QString& stored) {
    ParsedHash h;
    return parseHash(stored, &h);
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    ParsedHash h;
    if (parseHash(stored, &h))
        return sameBytes(Pbkdf2HmacSha256(typed.toUtf8(), h.salt, h.iterations, HashBytes), h.hash);
    return sameBytes(plainDigest(typed), plainDigest(stored));
}

}  // namespace calvex
