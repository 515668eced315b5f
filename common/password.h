// SPDX-License-Identifier: GPL-3.0-or-later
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
// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes. A value that starts with
// "pbkdf2-sha256$" is meant as a hash: when it does not parse or lies outside
// the limits below it is damaged, opens nothing and is never compared as
// text (typing the setting itself must not unlock the station). The station
// refuses to start on one, so nobody meets it at the end of a test.

inline constexpr int DefaultPasswordIterations = 2000000;
inline constexpr int MinPasswordIterations = 1;
// A check runs while the examinee waits: about three seconds here at most.
inline constexpr int MaxPasswordIterations = 10000000;
inline constexpr int PasswordSaltBytes = 16;
// Salts from 8 bytes (64 bits) to 64, so the line stays well within the 254
// characters the station reads of a setting.
inline constexpr int MinPasswordSaltBytes = 8;
inline constexpr int MaxPasswordSaltBytes = 64;

// PBKDF2 (RFC 8018) with HMAC-SHA256, derived by OpenSSL; keyLength bytes.
// Empty on a count below 1 or a length below 1.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int keyLength);

// The setting value for password with the given salt and count; "" for an
// empty password (it would lock nothing) or a salt or count outside the
// limits above.
QString PasswordHashSetting(const QString& password, const QByteArray& salt, int iterations);

// As above with a fresh random salt.
QString PasswordHashSetting(const QString& password, int iterations = DefaultPasswordIterations);

// True when typed opens a lock whose setting is stored (trimmed, not empty).
// An empty typed text (a cancelled box) never does. Takes the same time
// whatever typed holds: a hash is always derived and compared whole; a plain
// password is compared through fixed-length digests.
bool PasswordMatches(const QString& stored, const QString& typed);

// Whether the setting holds a well-formed hash rather than a plain password.
bool IsPasswordHash(const QString& stored);

// Whether the setting is meant as a hash: it starts with the scheme's name
// and "$".
bool LooksLikePasswordHash(const QString& stored);

// What is wrong with a setting meant as a hash, in a few words ("the
// iteration count is not a whole number from 1 to 10000000"); "" for a plain
// password or a well-formed hash. checkEmpty: also derive the hash of an
// empty password and call the setting damaged when it is that (it could
// never be typed); costs one derivation.
QString PasswordSettingProblem(const QString& stored, bool checkEmpty = false);

}  // namespace calvex
