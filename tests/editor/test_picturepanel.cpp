// SPDX-License-Identifier: GPL-3.0-or-later
// What the Picture sub-panel shows, without a window: the information labels
// for a file, and which file and reference a question's picture is shown
// from before and after saving.
#include "picturepanel.h"

#include "editordocument.h"
#include "testfolder.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ostream>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace calvex {
void PrintTo(const PictureDisplay& d, std::ostream* os) {
    *os << "{" << d.Picture.toStdString() << " | " << d.File.toStdString() << " | "
        << d.Info.Width.toStdString() << " | " << d.Info.Height.toStdString() << " | "
        << d.Info.Colors.toStdString() << "}";
}
}  // namespace calvex

using namespace calvex;

namespace {

const QDateTime kSavedAt(QDate(2024, 3, 7), QTime(9, 5, 2));

PictureInfoTexts info(const char* width, const char* height, const char* colors) {
    return {QString::fromUtf8(width), QString::fromUtf8(height), QString::fromUtf8(colors)};
}

TEST(GetImageInfo, LabelsForAPath) {
    TestFolder dir;
    const struct {
        const char* name;
        QString path;
        PictureInfoTexts shown;
    } cases[] = {
        {"no picture", QString(), info("Width: ", "Height: ", "Colors: ")},
        {"24-bit bmp", WriteTwoColourPicture(dir, "a.bmp", QSize(640, 480), "BMP"),
         info("Width: 640", "Height: 480", "Colors: 24 bit")},
        {"header only", dir.write("h.bmp", BmpHeader(800, 600, 8)),
         info("Width: 800", "Height: 600", "Colors: 8 bit")},
        {"gif", dir.write("g.gif", TinyGif()), info("Width: 2", "Height: 1", "Colors: 1 bit")},
        {"unknown format", dir.write("notes.jpg", "plain text"),
         info("Width: 0", "Height: 0", "Colors: 0 bit")},
        {"empty file", dir.write("empty.bmp", QByteArray()),
         info("Width: 0", "Height: 0", "Colors: 0 bit")},
        {"missing", dir.filePath("gone.bmp"), info("Image unavailable!", "", "")},
        {"folder", dir.path(), info("Image unavailable!", "", "")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetImageInfo(c.path), c.shown) << c.name;
}

#ifdef Q_OS_UNIX
TEST(GetImageInfo, FifoIsNoPictureFile) {
    TestFolder dir;
    const QString path = dir.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(GetImageInfo(path), info("Image unavailable!", "", ""));
}
#endif

TEST(PicturePanel, ClearedAndChosen) {
    EXPECT_EQ(ClearedPicture(), (PictureDisplay{"", "", info("Width:", "Height:", "Colors:")}));
    EXPECT_EQ(ChosenPicture(QString()), (PictureDisplay{"", "", info("Width: ", "Height: ", "Colors: ")}));
    TestFolder dir;
    const QString bmp = dir.write("x/p.bmp", BmpHeader(3, 4, 24));
    EXPECT_EQ(ChosenPicture(bmp), (PictureDisplay{bmp, bmp, info("Width: 3", "Height: 4", "Colors: 24 bit")}));
}

// A test in old/ with a stored picture, and pictures elsewhere to choose.
class DescribePictureTest : public ::testing::Test {
protected:
    DescribePictureTest() {
        stored = dir.write("old/a_files/map.bmp", BmpHeader(10, 20, 24));
        chosen = dir.write("elsewhere/river.bmp", BmpHeader(30, 40, 8));
        testFile = dir.writeCp1250(
            "old/a.tst",
            "[General]\nQuestionCount=3\n\n[Q1]\nPicture=\\a_files\\map.bmp\n\n"
            "[Q2]\nPicture=\\a_files\\lost.bmp\n\n[Q3]\nPicture=\n");
        QDir().mkpath(dir.filePath("new"));
    }
    PictureDisplay shown(int n) { return DescribePicture(doc, doc.Test().Questions.at(n - 1)); }
    QString native(const QString& relative) { return QDir::toNativeSeparators(dir.filePath(relative)); }

    TestFolder dir;
    EditorDocument doc;
    QString stored, chosen, testFile;
};

TEST_F(DescribePictureTest, StoredReferencesResolveAgainstTheTestsFolder) {
    ASSERT_TRUE(doc.Open(testFile));
    EXPECT_EQ(shown(1), (PictureDisplay{"\\a_files\\map.bmp", native("old/a_files/map.bmp"),
                                        info("Width: 10", "Height: 20", "Colors: 24 bit")}));
    // A reference whose picture is gone still shows what the file says.
    EXPECT_EQ(shown(2), (PictureDisplay{"\\a_files\\lost.bmp", native("old/a_files/lost.bmp"),
                                        info("Image unavailable!", "", "")}));
    EXPECT_EQ(shown(3), (PictureDisplay{"", "", info("Width: ", "Height: ", "Colors: ")}));
}

TEST_F(DescribePictureTest, ChosenPicturesShowFromTheirPathUntilSaved) {
    const PictureDisplay fromPath{chosen, chosen, info("Width: 30", "Height: 40", "Colors: 8 bit")};
    // Untitled: the path as it stands.
    doc.Add();
    doc.setPicture(chosen);
    EXPECT_EQ(shown(1), fromPath);

    // Titled: resolved against the test's folder it would name nothing, so
    // it too is shown from its path until the test is saved.
    ASSERT_TRUE(doc.Open(testFile));
    doc.MoveTo(3);
    doc.setPicture(chosen);
    EXPECT_EQ(shown(3), fromPath);

    // Saved into another folder: from the copy, under the reference the file
    // holds, as the station and a later opening see it.
    ASSERT_TRUE(doc.Save(dir.filePath("new/b.tst"), kSavedAt));
    const PictureDisplay fromCopy{"\\a_files\\river.bmp", native("new/a_files/river.bmp"),
                                  info("Width: 30", "Height: 40", "Colors: 8 bit")};
    EXPECT_EQ(shown(3), fromCopy);
    EXPECT_EQ(doc.Test().Questions[2].Picture, chosen);  // later saves copy it anew
    EditorDocument reopened;
    ASSERT_TRUE(reopened.Open(dir.filePath("new/b.tst")));
    EXPECT_EQ(DescribePicture(reopened, reopened.Test().Questions[2]), fromCopy);

    // Chosen again: from its path until the next save.
    doc.setPicture(chosen);
    EXPECT_EQ(shown(3), fromPath);
    // Saved again, b's references name b's own folder. A copy that failed
    // shows as the station would see it: missing.
    ASSERT_TRUE(QFile::remove(chosen));
    ASSERT_TRUE(doc.Save(dir.filePath("new/b.tst"), kSavedAt));
    EXPECT_EQ(shown(3), (PictureDisplay{"\\b_files\\river.bmp", native("new/b_files/river.bmp"),
                                        info("Image unavailable!", "", "")}));
}

TEST_F(DescribePictureTest, OpenForgetsWhatWasChosen) {
    doc.Add();
    doc.setPicture(chosen);
    ASSERT_TRUE(doc.Save(dir.filePath("new/c.tst"), kSavedAt));
    ASSERT_EQ(shown(1).Picture, "\\c_files\\river.bmp");
    // A document opened afterwards whose record holds the same text is read
    // from the file: the text is a path, resolved like any reference.
    const QString odd = dir.writeCp1250("new/d.tst", "[General]\nQuestionCount=1\n\n[Q1]\nPicture=" + chosen + "\n");
    ASSERT_TRUE(doc.Open(odd));
    EXPECT_EQ(shown(1).Picture, chosen);
    EXPECT_EQ(shown(1).File, ResolvePicturePath(odd, chosen));
}

}  // namespace
