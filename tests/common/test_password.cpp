// SPDX-License-Identifier: GPL-3.0-or-later
#include "password.h"

#include <QCryptographicHash>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace calvex;

namespace {

struct Vector {
    QByteArray password, salt;
    int iterations, length;
    const char* hex;
};

// RFC 7914 section 11, the vectors of the PBKDF2 test-vector draft carried
// over to HMAC-SHA256, a password longer than the HMAC block (hashed first)
// and a length that needs a second block.
TEST(Pbkdf2, PublishedVectors) {
    const Vector vectors[] = {
        {"passwd", "salt", 1, 64,
         "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
        {"Password", "NaCl", 80000, 64,
         "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
        {"password", "salt", 1, 32, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {"password", "salt", 2, 32, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {"password", "salt", 4096, 32, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, 16,
         "89b69d0516f829893c696226650a8687"},
        {QByteArray(100, 'x'), "salt", 3, 33,
         "59bfa49750dd5462ce38370a1e7abe0736ff334cf1c2f0d84f23a03435d660d153"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.password.toStdString() + " / " + std::to_string(v.iterations));
        EXPECT_EQ(Pbkdf2HmacSha256(v.password, v.salt, v.iterations, v.length).toHex(),
                  QByteArray(v.hex));
    }
    EXPECT_TRUE(Pbkdf2HmacSha256("p", "s", 0, 32).isEmpty());
    EXPECT_TRUE(Pbkdf2HmacSha256("p", "s", 1, 0).isEmpty());
}

TEST(ExitPassword, SettingFormatAndRoundTrip) {
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QString setting = PasswordHashSetting(QString::fromUtf8("Šifra"), salt, 1000);
    const QString hash = QString::fromLatin1(
        Pbkdf2HmacSha256(QString::fromUtf8("Šifra").toUtf8(), salt, 1000, 32).toBase64());
    EXPECT_EQ(setting, QStringLiteral("pbkdf2-sha256$1000$AAECAwQFBgcICQoLDA0ODw==$") + hash);
    EXPECT_TRUE(IsPasswordHash(setting));
    EXPECT_TRUE(PasswordMatches(setting, QString::fromUtf8("Šifra")));
    EXPECT_FALSE(PasswordMatches(setting, QString::fromUtf8("šifra")));
    EXPECT_FALSE(PasswordMatches(setting, QString()));
    EXPECT_FALSE(PasswordMatches(setting, setting));

    // A fresh salt each time: the same password never gives the same line.
    const QString a = PasswordHashSetting(QStringLiteral("x"), 1000);
    const QString b = PasswordHashSetting(QStringLiteral("x"), 1000);
    EXPECT_NE(a, b);
    EXPECT_TRUE(PasswordMatches(a, QStringLiteral("x")));
    EXPECT_TRUE(PasswordMatches(b, QStringLiteral("x")));
}

// The compare looks at every byte: a wrong password whose digest shares
// the right one's last byte (about one in 256; a few hundred candidates
// find one) still fails, hashed and plain.
TEST(ExitPassword, DigestsEqualOnlyInTheLastByteDoNotMatch) {
    const QByteArray salt("saltsalt");
    const QString right = QStringLiteral("Tajna");
    const QString setting = PasswordHashSetting(right, salt, 1);
    const auto lastByteLike = [](const std::function<QByteArray(const QString&)>& digest, const QString& of) {
        const QByteArray target = digest(of);
        for (int i = 0; i < 20000; ++i) {
            const QString candidate = QStringLiteral("kandidat%1").arg(i);
            const QByteArray d = digest(candidate);
            if (d.back() == target.back() && d != target)
                return candidate;
        }
        return QString();
    };
    const QString hashed = lastByteLike(
        [&](const QString& p) { return Pbkdf2HmacSha256(p.toUtf8(), salt, 1, 32); }, right);
    ASSERT_FALSE(hashed.isEmpty());
    EXPECT_FALSE(PasswordMatches(setting, hashed));

    // A plain setting is compared through SHA-256 digests of the UTF-16 text.
    const QString plain = lastByteLike(
        [](const QString& p) {
            return QCryptographicHash::hash(
                QByteArray(reinterpret_cast<const char*>(p.utf16()), p.size() * 2),
                QCryptographicHash::Sha256);
        },
        right);
    ASSERT_FALSE(plain.isEmpty());
    EXPECT_FALSE(PasswordMatches(right, plain));
}

// Without the scheme's name in front a setting is a plain password: it
// matches itself, exactly, and nothing else.
TEST(ExitPassword, PlainSettingsCompareAsText) {
    const QString good = PasswordHashSetting(QStringLiteral("x"), QByteArray("saltsalt"), 10);
    const QString hashPart = good.section(QLatin1Char('$'), 3);
    const QString cases[] = {
        QStringLiteral("Tajna"),
        QStringLiteral("pbkdf2-sha256"),
        QStringLiteral("PBKDF2-SHA256$10$c2FsdHNhbHQ=$") + hashPart,
        QStringLiteral("pbkdf2-sha1$10$c2FsdHNhbHQ=$") + hashPart,
        QStringLiteral(" pbkdf2-sha256$10$c2FsdHNhbHQ=$") + hashPart,
    };
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        EXPECT_FALSE(IsPasswordHash(stored));
        EXPECT_TRUE(PasswordSettingProblem(stored, true).isEmpty());
        EXPECT_TRUE(PasswordMatches(stored, stored));
        EXPECT_FALSE(PasswordMatches(stored, stored + QLatin1Char(' ')));
        EXPECT_FALSE(PasswordMatches(stored, stored.toUpper() == stored ? stored.toLower()
                                                                        : stored.toUpper()));
        EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("x")));
        EXPECT_FALSE(PasswordMatches(stored, QString()));
    }
    EXPECT_TRUE(IsPasswordHash(good));
    EXPECT_TRUE(PasswordMatches(good, QStringLiteral("x")));
}

// A setting meant as a hash that does not parse, or lies beyond the limits,
// is damaged: it opens with nothing, not even with its own text, and says
// what is wrong.
TEST(ExitPassword, DamagedHashesOpenNothing) {
    const QString good = PasswordHashSetting(QStringLiteral("x"), QByteArray("saltsalt"), 10);
    const QString hashPart = good.section(QLatin1Char('$'), 3);
    const QString salt200 = QString::fromLatin1(QByteArray(200, 's').toBase64());
    const QString salt65 = QString::fromLatin1(QByteArray(MaxPasswordSaltBytes + 1, 's').toBase64());
    const QString salt4 = QString::fromLatin1(QByteArray("salt").toBase64());
    const struct {
        QString stored;
        const char* problem;
    } cases[] = {
        {QStringLiteral("pbkdf2-sha256$"), "form"},
        {QStringLiteral("pbkdf2-sha256$10$c2FsdHNhbHQ=$"), "hash"},
        {QStringLiteral("pbkdf2-sha256$0$c2FsdHNhbHQ=$") + hashPart, "iteration"},
        {QStringLiteral("pbkdf2-sha256$-1$c2FsdHNhbHQ=$") + hashPart, "iteration"},
        {QStringLiteral("pbkdf2-sha256$2147483648$c2FsdHNhbHQ=$") + hashPart, "iteration"},
        {QStringLiteral("pbkdf2-sha256$%1$c2FsdHNhbHQ=$").arg(MaxPasswordIterations + 1) + hashPart,
         "iteration"},
        {QStringLiteral("pbkdf2-sha256$10$c2Fs*HNhbHQ=$") + hashPart, "salt"},
        {QStringLiteral("pbkdf2-sha256$10$$") + hashPart, "salt"},
        {QStringLiteral("pbkdf2-sha256$10$") + salt4 + QLatin1Char('$') + hashPart, "salt"},
        {QStringLiteral("pbkdf2-sha256$10$") + salt65 + QLatin1Char('$') + hashPart, "salt"},
        {QStringLiteral("pbkdf2-sha256$10$") + salt200 + QLatin1Char('$') + hashPart, "salt"},
        {QStringLiteral("pbkdf2-sha256$10$c2FsdHNhbHQ=$c2FsdA=="), "hash"},
        {good + QStringLiteral("$"), "form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_FALSE(IsPasswordHash(c.stored));
        EXPECT_THAT(PasswordSettingProblem(c.stored).toStdString(), ::testing::HasSubstr(c.problem));
        EXPECT_FALSE(PasswordMatches(c.stored, c.stored));
        EXPECT_FALSE(PasswordMatches(c.stored, QStringLiteral("x")));
        EXPECT_FALSE(PasswordMatches(c.stored, QString()));
    }
}

// The hash of nothing could never be typed (a cancelled box gives ""), and
// nothing is hashed that would lock nothing; the longest line the limits
// allow is still read whole by the station.
TEST(ExitPassword, EmptyPasswordsAndTheLongestLine) {
    EXPECT_TRUE(PasswordHashSetting(QString(), QByteArray("saltsalt"), 10).isEmpty());
    EXPECT_TRUE(PasswordHashSetting(QString()).isEmpty());
    EXPECT_TRUE(PasswordHashSetting(QStringLiteral("x"), QByteArray("short"), 10).isEmpty());
    EXPECT_TRUE(PasswordHashSetting(QStringLiteral("x"), QByteArray("saltsalt"), 0).isEmpty());

    const QByteArray salt("saltsalt");
    const QString ofNothing = QStringLiteral("pbkdf2-sha256$10$") + QString::fromLatin1(salt.toBase64()) +
                              QLatin1Char('$') +
                              QString::fromLatin1(Pbkdf2HmacSha256(QByteArray(), salt, 10, 32).toBase64());
    EXPECT_TRUE(IsPasswordHash(ofNothing));
    EXPECT_TRUE(PasswordSettingProblem(ofNothing).isEmpty());
    EXPECT_THAT(PasswordSettingProblem(ofNothing, true).toStdString(), ::testing::HasSubstr("empty"));
    EXPECT_FALSE(PasswordMatches(ofNothing, QString()));

    const QString longest =
        PasswordHashSetting(QStringLiteral("x"), QByteArray(MaxPasswordSaltBytes, 's'), MaxPasswordIterations / 1000);
    ASSERT_FALSE(longest.isEmpty());
    const int maxDigits = int(QString::number(MaxPasswordIterations).size());
    EXPECT_LE(longest.size() + maxDigits + QStringLiteral("Password=").size(), 254);
}

}  // namespace
