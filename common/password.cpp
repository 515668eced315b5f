// SPDX-License-Identifier: GPL-3.0-or-later
#include "password.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace calvex {

namespace {

// Builds the stored form of a password and checks typed text against it. A stored value that
// begins with the scheme name and "$" goes through parseHash, which splits and bounds-checks it;
// derive then repeats PBKDF2 with the parsed salt and count, and sameBytes compares the outcome.
// Any other stored value counts as plain text and is compared through SHA-256 digests. No state is
// kept between calls. An empty string means success from parseHash and PasswordSettingProblem, but
// failure from PasswordHashSetting.
const QLatin1String Scheme("pbkdf2-sha256");
constexpr int HashBytes = 32;
static_assert(PasswordSaltBytes % 4 == 0, "the salt is filled in 32-bit words");
static_assert(PasswordSaltBytes >= MinPasswordSaltBytes && PasswordSaltBytes <= MaxPasswordSaltBytes);
static_assert(DefaultPasswordIterations <= MaxPasswordIterations);

// Filled by parseHash, and only on success: the count is then within its limits, the salt is 8 to
// 64 bytes and the hash exactly HashBytes long.
struct ParsedHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

bool decodeBase64(const QString& text, QByteArray* out) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        // Tested before toLatin1, which cannot represent characters above 255.
        if (c.unicode() >= 128)
            return false;
    }
    // Without the abort option Qt skips characters outside the alphabet, so a damaged text would
    // still decode to something.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    *out = std::move(result.decoded);
    return true;
}

// "" when stored is a well-formed hash (then in out), else what is wrong.
QString parseHash(const QString& stored, ParsedHash* out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    // "$" is not in the base64 alphabet, so a well-formed value splits into exactly four parts; a
    // trailing "$" makes a fifth, empty one and is refused.
    if (parts.size() != 4 || parts[0] != Scheme)
        return QStringLiteral("it is not of the form pbkdf2-sha256$iterations$salt$hash");
    const QString badCount = QStringLiteral("the iteration count is not a whole number from %1 to %2")
                                 .arg(MinPasswordIterations)
                                 .arg(MaxPasswordIterations);
    const QString& count = parts[1];
    // Nine digits reach at most 999999999, which fits an int, so toInt below cannot overflow.
    if (count.isEmpty() || count.size() > 9)
        return badCount;
    // toInt alone would also accept a sign or surrounding blanks, as in "+2000".
    for (QChar c : count) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return badCount;
    }
    // Parsed into a local, so out stays untouched when a later part fails.
    ParsedHash h;
    h.iterations = count.toInt();
    if (h.iterations < MinPasswordIterations || h.iterations > MaxPasswordIterations)
        return badCount;
    if (!decodeBase64(parts[2], &h.salt) || h.salt.size() < MinPasswordSaltBytes ||
        h.salt.size() > MaxPasswordSaltBytes)
        return QStringLiteral("the salt is not base64 of %1 to %2 bytes")
            .arg(MinPasswordSaltBytes)
            .arg(MaxPasswordSaltBytes);
    if (!decodeBase64(parts[3], &h.hash) || h.hash.size() != HashBytes)
        return QStringLiteral("the hash is not base64 of %1 bytes").arg(HashBytes);
    *out = std::move(h);
    return QString();
}

// Equal sizes are compared byte by byte to the end, whatever differs first.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    // Differing bits accumulate and are never cleared: 0x41 against 0x43 leaves 0x02 whatever
    // follows. volatile keeps the compiler from ending the loop early.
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

// Empty when the derivation fails; sameBytes then reports a mismatch, since a parsed hash is never
// empty.
QByteArray derive(const QString& password, const ParsedHash& h) {
    return Pbkdf2HmacSha256(password.toUtf8(), h.salt, h.iterations, HashBytes);
}

}  // namespace

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength) {
    if (iterations < 1 || keyLength < 1)
        return QByteArray();
    QByteArray key(keyLength, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()),
                                     int(salt.size()), iterations, EVP_sha256(), keyLength,
                                     reinterpret_cast<unsigned char*>(key.data()));
    return ok == 1 ? key : QByteArray();
}

QString PasswordHashSetting(const QString& password, const QByteArray& salt, int iterations) {
    if (password.isEmpty() || salt.size() < MinPasswordSaltBytes ||
        salt.size() > MaxPasswordSaltBytes || iterations < MinPasswordIterations ||
        iterations > MaxPasswordIterations)
        return QString();
    // The password must be encoded as derive encodes it, in UTF-8, or the setting would not match
    // later.
    const QByteArray hash = Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, HashBytes);
    if (hash.size() != HashBytes)
        return QString();
    // With a 16-byte salt and 2000000 iterations this gives 13 + 1 + 7 + 1 + 24 + 1 + 44 = 91
    // characters.
    return Scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') +
           QString::fromLatin1(hash.toBase64());
}

QString PasswordHashSetting(const QString& password, int iterations) {
    QByteArray salt(PasswordSaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, not bytes: 16 / 4 = 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          PasswordSaltBytes / 4);
    return PasswordHashSetting(password, salt, iterations);
}

bool LooksLikePasswordHash(const QString& stored) {
    // The "$" is part of the test, so the bare text "pbkdf2-sha256" is still a plain password.
    return stored.startsWith(Scheme + QLatin1Char('$'));
}

bool IsPasswordHash(const QString& stored) {
    ParsedHash h;
    return parseHash(stored, &h).isEmpty();
}

QString PasswordSettingProblem(const QString& stored, bool checkEmpty) {
    if (!LooksLikePasswordHash(stored))
        return QString();
    ParsedHash h;
    const QString problem = parseHash(stored, &h);
    if (!problem.isEmpty())
        return problem;
    // checkEmpty is tested first, so the costly derivation is skipped unless asked for.
    if (checkEmpty && sameBytes(derive(QString(), h), h.hash))
        return QStringLiteral("it is the hash of an empty password, which cannot be typed");
    return QString();
}

bool PasswordMatches(const QString& stored, const QString& typed) {
    if (LooksLikePasswordHash(stored)) {
        ParsedHash h;
        if (!parseHash(stored, &h).isEmpty())
            return false;
        // Derived whatever typed holds, so an empty answer takes as long.
        const bool same = sameBytes(derive(typed, h), h.hash);
        // Emptiness is tested last, after the full derivation; it also refuses an empty answer
        // when the stored hash is that of an empty password.
        return same && !typed.isEmpty();
    }
    // Both digests are 32 bytes, so sameBytes never leaves early on a difference in length.
    const bool same = sameBytes(plainDigest(typed), plainDigest(stored));
    return same && !typed.isEmpty();
}

}  // namespace calvex
