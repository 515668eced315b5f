// SPDX-License-Identifier: GPL-3.0-or-later
// The program folder the station ships with: the demo tests list and read
// back whole, their pictures load, the language file covers every key.
#include "catalogue.h"
#include "ini.h"
#include "paths.h"
#include "testformat.h"

#include <QFileInfo>
#include <QImageReader>
#include <gtest/gtest.h>
#include <set>

using namespace calvex;

namespace {

// Checks the content folder in the source tree, so the real files are read and not fixtures made
// for the test. The first test scans the tests folder, then reads each question of each listed
// test and gathers the question types and picture formats it meets; the two sets are compared at
// the end, once the whole catalogue has been walked. The second looks up a list of language keys
// and a few settings through GetIniSetting, and tries the logo.
const QString Content = QStringLiteral(CALVEX_SOURCE_DIR "/content");

TEST(ShippedContent, DemoTestsListAndEveryQuestionReads) {
    const QVector<TestInfo> catalogue = ScanCatalogue(Content + QStringLiteral("/tests"));
    ASSERT_GE(catalogue.size(), 3);
    std::set<qint16> types;
    std::set<QByteArray> formats;
    for (const TestInfo& test : catalogue) {
        SCOPED_TRACE(test.TestName.toStdString());
        EXPECT_GT(test.QuestionCount, 0);
        EXPECT_GT(test.SuggestedTime, 0);
        EXPECT_GT(test.PassPercent, 0);
        EXPECT_NE(test.TestCode, "*");
        for (int q = 1; q <= test.QuestionCount; ++q) {
            const QuestionValues v = ReadQuestionValues(test.FilePath, q);
            EXPECT_FALSE(v.Question.isEmpty()) << q;
            types.insert(v.Type);
            if (v.Type == 0) {
                const int right = CorrectOneAnswer(v.CA);
                // CorrectOneAnswer counts from 1 and Answers from 0, so a result of 0 would index
                // -1 on the next line; the ASSERT leaves the test before that.
                ASSERT_GE(right, 1) << q;
                EXPECT_FALSE(v.Answers[right - 1].isEmpty()) << q;
            } else {
                const auto right = CorrectMoreAnswers(v.CA);
                int marked = 0;
                // right is indexed 1 to 8 and Answers 0 to 7, hence a - 1 below.
                for (int a = 1; a <= 8; ++a) {
                    if (right[a]) {
                        ++marked;
                        EXPECT_FALSE(v.Answers[a - 1].isEmpty()) << q;
                    }
                }
                EXPECT_GE(marked, 1) << q;
            }
            if (v.Picture.isEmpty())
                continue;
            const QString picture = ResolvePath(PicturePath(test.FilePath, v.Picture));
            QImageReader reader(picture);
            EXPECT_TRUE(reader.canRead()) << q << " " << picture.toStdString();
            formats.insert(reader.format());
            EXPECT_LT(QFileInfo(picture).size(), 50 * 1024) << q;
        }
    }
    // Exact sets: both question types and all three picture formats must occur somewhere in the
    // catalogue, and no others may.
    EXPECT_EQ(types, (std::set<qint16>{0, 1}));
    EXPECT_EQ(formats, (std::set<QByteArray>{"bmp", "gif", "jpeg"}));
}

TEST(ShippedContent, LanguageFileFillsEveryKeyAndSettingsKeepDefaults) {
    const QString lng = Content + QStringLiteral("/lng.ini");
    std::vector<int> keys;
    for (int k = 1000; k <= 1008; ++k) keys.push_back(k);
    for (int k = 1020; k <= 1024; ++k) keys.push_back(k);
    for (int k = 1040; k <= 1044; ++k) keys.push_back(k);
    for (int k = 1060; k <= 1069; ++k) keys.push_back(k);
    for (int k = 2000; k <= 2010; ++k) keys.push_back(k);
    for (int k = 3000; k <= 3004; ++k) keys.push_back(k);
    for (int k : {4000, 4001, 4002, 4003, 4010, 4011, 4020, 4021}) keys.push_back(k);
    for (int key : keys)
        EXPECT_FALSE(GetIniSetting("Language", QString::number(key), lng).isEmpty()) << key;
    // The loop above would accept garbled text as well; the Š shows that the file's character
    // encoding is decoded correctly.
    EXPECT_EQ(GetIniSetting("Language", "1004", lng), QString::fromUtf8("Šifra korisnika"));

    const QString ini = Content + QStringLiteral("/calvex.ini");
    EXPECT_EQ(GetIniSetting("General", "BackColor", ini), "default");
    EXPECT_EQ(GetIniSetting("General", "Password", ini), "");
    EXPECT_EQ(GetIniSetting("Company", "Data", ini), "");
    EXPECT_TRUE(QImageReader(Content + QStringLiteral("/logo.bmp")).canRead());
}

}  // namespace
