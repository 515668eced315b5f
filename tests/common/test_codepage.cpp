// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include "testfolder.h"

#include <QStringDecoder>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Checks conversion between QString and windows-1250 bytes in both directions. EncodeCp1250
// reports through its flag whether the text fits, EncodeForFile must put a UTF-8 byte order mark
// before text that doesn't, and DecodeText must restore either form. This sample fits the code
// page.
const QString serbian = QString::fromUtf8("ČĆĐŠŽ čćđšž");

TEST(Codepage, DecodesEveryByteAsThePlatformConverterDoes) {
    QByteArray all(256, Qt::Uninitialized);
    // The counter is an int because an 8-bit one would wrap before reaching 256.
    for (int b = 0; b < 256; ++b)
        all[b] = char(b);
    QStringDecoder dec("windows-1250");
    ASSERT_TRUE(dec.isValid());
    const QString expected = dec.decode(all);
    ASSERT_EQ(expected.size(), 256);
    EXPECT_EQ(DecodeText(all), expected);
    // Every byte comes back as itself, the five undefined ones included.
    bool ok = false;
    EXPECT_EQ(EncodeCp1250(expected, &ok), all);
    EXPECT_TRUE(ok);
}

TEST(Codepage, SerbianLettersAreSingleBytes) {
    bool ok = false;
    const QByteArray bytes = EncodeCp1250(serbian, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes, QByteArray("\xC8\xC6\xD0\x8A\x8E \xE8\xE6\xF0\x9A\x9E"));
    EXPECT_EQ(DecodeText(bytes), serbian);
    EXPECT_EQ(EncodeForFile(serbian), bytes);
}

TEST(Codepage, TextOutsideTheCodePage) {
    // In the third text "a" and "€" fit the code page, but the single "ш" must make the whole
    // result empty.
    for (const char* text : {"Тест", "中文", "a€ш", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(text);
        const QString s = QString::fromUtf8(text);
        // Starts as true so that only a write by the encoder can make it false.
        bool ok = true;
        EXPECT_TRUE(EncodeCp1250(s, &ok).isEmpty());
        EXPECT_FALSE(ok);
        const QByteArray file = EncodeForFile(s);
        EXPECT_TRUE(file.startsWith("\xEF\xBB\xBF"));
        EXPECT_EQ(DecodeText(file), s);
    }
}

TEST(Codepage, ByteOrderMark) {
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF") + serbian.toUtf8()), serbian);
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB\xBF")), QString());
    // Part of a mark is just code page text.
    EXPECT_EQ(DecodeText(QByteArray("\xEF\xBB")), fromCp1250("\xEF\xBB"));
    EXPECT_EQ(DecodeText(QByteArray()), QString());
}

TEST(Codepage, EmptyAndNulTexts) {
    bool ok = false;
    // Failure also returns empty bytes, so only the flag tells the two apart.
    EXPECT_TRUE(EncodeCp1250(QString(), &ok).isEmpty());
    EXPECT_TRUE(ok);
    const QString withNul(QChar(0));
    // Built by count, since QByteArray("\0") would stop at the NUL and be empty.
    EXPECT_EQ(EncodeCp1250(withNul, &ok), QByteArray(1, '\0'));
    EXPECT_TRUE(ok);
    EXPECT_EQ(DecodeText(QByteArray(1, '\0')), withNul);
}

}  // namespace
