#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

// The exit password of the settings file holds either the password itself or
// a salted hash of it in the form
//
//     pbkdf2-sha256$<iterations>$<salt>$<hash>
//
// with the iteration count in decimal and salt and hash in standard base64
// (RFC 4648 alphabet "+/", "=" padding); the hash is the 32-byte
// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes. A value that starts
// like a hash but does not parse (bad number, bad base64, a hash of another
// length, an iteration count beyond MaxPasswordIterations) is taken as a
// plain password, so a password that ever worked keeps working.

inline constexpr int DefaultPasswordIterations = 600000;
// A hostile or mistyped setting must not keep the station busy for hours.
inline constexpr int MaxPasswordIterations = 10000000;
inline constexpr int PasswordSaltBytes = 16;

// PBKDF2 (RFC 8018) with HMAC-SHA256; keyLength bytes (at most 32 x 2^32 - 1).
// Empty on a count below 1 or a length below 1.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength);

// The setting value for password with the given salt and count.
QString PasswordHashSetting(const QString& password, const QByteArray& salt, int iterations);

// As above with a fresh random salt.
QString PasswordHashSetting(const QString& password, int iterations = DefaultPasswordIterations);

// True when typed opens a lock whose setting is stored (trimmed, not empty).
// Takes the same time whatever typed holds: a hash is always derived and
// compared whole; a plain password is compared through fixed-length digests.
bool PasswordMatches(const QString& stored, const QString& typed);

// Whether the setting holds a well-formed hash rather than a plain password.
bool IsPasswordHash(const QString& stored);

}  // namespace calvex
