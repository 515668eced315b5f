// The editor's document without a window: what the question controls show,
// the Navigating rule, Add and Delete, saving, opening and picture copies.
#include "editordocument.h"

#include "diskrefusal.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

using namespace calvex;

namespace {

const QDateTime kSavedAt(QDate(2024, 3, 7), QTime(9, 5, 2));

QuestionRecord question(const QString& text, int type = 0, const QString& ca = QString()) {
    QuestionRecord q;
    q.Question = text;
    q.Type = static_cast<qint16>(type);
    q.CA = ca;
    return q;
}

// A document holding questions named "q1".."qn", untitled and unmodified.
void fill(EditorDocument& doc, int count) {
    doc.NewTest(QDate(2024, 1, 1));
    for (int n = 1; n <= count; ++n) {
        doc.Add();
        doc.setQuestionText(QStringLiteral("q%1").arg(n));
    }
}

QStringList questionTexts(const EditorDocument& doc) {
    QStringList out;
    for (const QuestionRecord& q : doc.test().Questions)
        out << q.Question;
    return out;
}

std::array<bool, 8> marks(std::initializer_list<int> answers) {
    std::array<bool, 8> m{};
    for (int a : answers)
        m[a - 1] = true;
    return m;
}

// ---- What the question controls show -------------------------------------------

TEST(DescribeQuestionControls, MarksFromCA) {
    const struct {
        int type;
        const char* ca;
        int typeIndex;
        int option;
        std::array<bool, 8> checked;
    } cases[] = {
        {0, "3", 0, 3, {}},
        {0, "1,3", 0, 1, {}},            // a list selects its first answer
        {0, "9", 0, 0, {}},              // no such answer: nothing marked
        {0, "", 0, 0, {}},
        {0, " 2x", 0, 2, {}},            // leading number
        {1, "2,4", 1, 0, marks({2, 4})},
        {1, "1,,3", 1, 0, marks({1})},   // stops at the first empty field
        {1, "3", 1, 0, marks({3})},
        {1, "0,9,5", 1, 0, marks({5})},  // numbers outside 1..8 mark nothing
        {1, "1,2,3,4,5,6,7,8", 1, 0, marks({1, 2, 3, 4, 5, 6, 7, 8})},
        {5, "2", 1, 0, marks({2})},      // any type but 0 shows check boxes
        {-1, "2", 1, 0, marks({2})},
    };
    for (const auto& c : cases) {
        QuestionRecord q = question("q", c.type, QString::fromLatin1(c.ca));
        const QuestionControls shown = DescribeQuestionControls(q);
        EXPECT_EQ(shown.TypeIndex, c.typeIndex) << c.type << " " << c.ca;
        EXPECT_EQ(shown.SelectedOption, c.option) << c.type << " " << c.ca;
        EXPECT_EQ(shown.Checked, c.checked) << c.type << " " << c.ca;
        EXPECT_EQ(shown.CorrectAnswerCaption,
                  c.typeIndex == 0 ? "Correct answer" : "Correct answers");
    }
}

TEST(DescribeQuestionControls, AnswerBoxesFollowTheAnswerBefore) {
    QuestionRecord q;
    q.Answers = {"a", "", "c", " ", "", "", "", "h"};
    const QuestionControls shown = DescribeQuestionControls(q);
    const std::array<bool, 8> boxes = {true, true, false, true, true, false, false, false};
    const std::array<bool, 8> markable = {true, false, true, true, false, false, false, true};
    EXPECT_EQ(shown.AnswerEnabled, boxes);
    EXPECT_EQ(shown.MarkEnabled, markable);
}

TEST(MarksToCA, OneAndMoreAnswers) {
    EXPECT_EQ(OneAnswerCA(3), "3");
    EXPECT_EQ(MoreAnswersCA(marks({4, 2})), "2,4");
    EXPECT_EQ(MoreAnswersCA(marks({})), "");
    EXPECT_EQ(MoreAnswersCA(marks({1, 8})), "1,8");
}

// ---- Document rules ---------------------------------------------------------------

TEST(EditorDocument, StartsEmptyAndUntitled) {
    EditorDocument doc;
    EXPECT_EQ(doc.Caption(), "Calvedit - Untitled");
    EXPECT_EQ(doc.QuestionCount(), 0);
    EXPECT_EQ(doc.CurrentPosition(), 0);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.General(GeneralField::Date), "");
    EXPECT_EQ(doc.current(), nullptr);
}

TEST(EditorDocument, NewTestEmptiesEverythingAndDatesToday) {
    EditorDocument doc;
    fill(doc, 3);
    doc.setGeneral(GeneralField::TestName, "Istorija");
    doc.NewTest(QDate(2026, 12, 16));
    EXPECT_EQ(doc.test().Questions.size(), 0);
    EXPECT_EQ(doc.General(GeneralField::TestName), "");
    EXPECT_EQ(doc.General(GeneralField::Date), "12-16-2026");
    EXPECT_EQ(doc.CurrentPosition(), 0);
    EXPECT_FALSE(doc.Modified());
    doc.Add();
    EXPECT_EQ(*doc.current(), QuestionRecord());  // the new question 1 is empty
}

TEST(EditorDocument, NavigatingStoresWithoutModifying) {
    EditorDocument doc;
    fill(doc, 2);
    TestDocument saved = doc.test();
    QTemporaryDir dir;
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    ASSERT_FALSE(doc.Modified());
    {
        EditorDocument::NavigatingScope navigating(doc);
        doc.setQuestionText("shown");
        doc.setAnswer(1, "a");
        doc.setType(1);
        EXPECT_FALSE(doc.Modified());
    }
    EXPECT_EQ(doc.current()->Question, "shown");
    EXPECT_EQ(doc.current()->Answers[0], "a");
    EXPECT_EQ(doc.current()->Type, 1);
    EXPECT_FALSE(doc.Navigating());

    // A mark click counts even while navigating; the same edits after it do.
    {
        EditorDocument::NavigatingScope navigating(doc);
        doc.setCA("2");
    }
    EXPECT_TRUE(doc.Modified());
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    doc.setAnswer(2, "b");
    EXPECT_TRUE(doc.Modified());
}

TEST(EditorDocument, EditsWithoutAQuestionChangeNothing) {
    EditorDocument doc;
    doc.setQuestionText("x");
    doc.setAnswer(1, "x");
    doc.setType(1);
    doc.setCA("1");
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.test(), TestDocument());
    fill(doc, 1);
    doc.setAnswer(0, "out of range");
    doc.setAnswer(9, "out of range");
    EXPECT_EQ(doc.current()->Answers, (std::array<QString, 8>{}));
}

TEST(EditorDocument, MovingDoesNotModifyAddAndDeleteDo) {
    EditorDocument doc;
    fill(doc, 3);
    QTemporaryDir dir;
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    QSignalSpy shown(&doc, &EditorDocument::currentChanged);
    doc.MoveTo(1);
    doc.MoveTo(2);
    doc.MoveTo(99);  // clamped to the last question
    EXPECT_EQ(doc.CurrentPosition(), 3);
    EXPECT_EQ(shown.count(), 3);
    EXPECT_FALSE(doc.Modified());

    EXPECT_TRUE(doc.Add());
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.CurrentPosition(), 4);
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    doc.Delete();
    EXPECT_TRUE(doc.Modified());
}

TEST(EditorDocument, DeleteMovesTheFollowingQuestionsUp) {
    const struct {
        int count;
        int position;
        int positionAfter;
        const char* left;
    } cases[] = {
        {3, 2, 2, "q1 q3"},
        {3, 3, 2, "q1 q2"},
        {3, 1, 1, "q2 q3"},
        {1, 1, 0, ""},
        {5, 2, 2, "q1 q3 q4 q5"},
    };
    for (const auto& c : cases) {
        EditorDocument doc;
        fill(doc, c.count);
        doc.MoveTo(c.position);
        doc.Delete();
        EXPECT_EQ(doc.CurrentPosition(), c.positionAfter) << c.count << "/" << c.position;
        EXPECT_EQ(questionTexts(doc).join(' '), QString::fromLatin1(c.left))
            << c.count << "/" << c.position;
    }
    EditorDocument empty;
    empty.Delete();
    EXPECT_FALSE(empty.Modified());
}

TEST(EditorDocument, SwapQuestionsCopiesEveryField) {
    EditorDocument doc;
    fill(doc, 2);
    doc.setAnswer(8, "h");
    doc.setType(1);
    doc.setCA("8");
    doc.setPicture("/slike/a.jpg");
    const QuestionRecord second = doc.test().Questions[1];
    doc.SwapQuestions(1, 2);
    EXPECT_EQ(doc.test().Questions[0], second);
    EXPECT_EQ(doc.test().Questions[1], second);
    doc.SwapQuestions(0, 2);  // no such position: nothing happens
    doc.SwapQuestions(1, 3);
    EXPECT_EQ(doc.test().Questions[0], second);
}

TEST(EditorDocument, AddStopsAtTheMostADocumentHolds) {
    EditorDocument doc;
    for (int n = 0; n < MaxQuestions; ++n)
        ASSERT_TRUE(doc.Add());
    EXPECT_FALSE(doc.Add());
    EXPECT_EQ(doc.QuestionCount(), MaxQuestions);
    EXPECT_EQ(doc.CurrentPosition(), MaxQuestions);
}

// ---- Saving and opening -----------------------------------------------------------

TEST(EditorDocument, SaveThenOpenGivesTheSameDocument) {
    TestFolder dir;
    EditorDocument doc;
    doc.NewTest(QDate(2024, 3, 7));
    doc.setGeneral(GeneralField::TestName, QString::fromUtf8("Geografija Evrope"));
    doc.setGeneral(GeneralField::SuggestedTime, "10");
    doc.setGeneral(GeneralField::Author, QString::fromUtf8("Đorđe Šaković"));
    doc.Add();
    doc.setQuestionText(QString(1024, QLatin1Char('q')));
    doc.setAnswer(1, "Pariz");
    doc.setAnswer(3, QString(255, QLatin1Char('a')));
    doc.setCA("1");
    doc.Add();
    doc.setType(1);
    doc.setAnswer(1, "Sava");
    doc.setAnswer(2, "Dunav");
    doc.setCA("1,2");
    const QString file = dir.filePath("geo.tst");
    QSignalSpy names(&doc, &EditorDocument::fileNameChanged);
    ASSERT_TRUE(doc.Save(file, kSavedAt));
    EXPECT_EQ(doc.FileName(), file);
    EXPECT_EQ(doc.Caption(), "Calvedit - " + file);
    EXPECT_EQ(names.count(), 1);
    EXPECT_FALSE(doc.Modified());

    EditorDocument back;
    ASSERT_TRUE(back.Open(file));
    TestDocument expected = doc.test();
    expected.Date = "03-07-2024";  // the day of saving
    EXPECT_EQ(back.test(), expected);
    EXPECT_EQ(back.CurrentPosition(), 1);
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.test().Questions[0].Question.size(), 1024);
}

TEST(EditorDocument, OpenFailureKeepsTheDocument) {
    TestFolder dir;
    EditorDocument doc;
    fill(doc, 2);
    QString error;
    EXPECT_FALSE(doc.Open(dir.filePath("missing.tst"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.QuestionCount(), 2);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.FileName(), "");

    // A file that opens replaces the edits: there is nothing left to save.
    ASSERT_TRUE(doc.Open(dir.writeCp1250("t.tst", "[General]\nTestName=T\nQuestionCount=0\n")));
    EXPECT_FALSE(doc.Modified());
}

TEST(EditorDocument, OpenCutsAtTheMostADocumentHolds) {
    TestFolder dir;
    const QString file = dir.writeCp1250(
        "big.tst", "[General]\nTestName=Big\nQuestionCount=40000\n\n[Q32767]\nQuestion=last\n");
    EditorDocument doc;
    bool cut = false;
    ASSERT_TRUE(doc.Open(file, nullptr, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(doc.QuestionCount(), MaxQuestions);
    EXPECT_EQ(doc.test().Questions.last().Question, "last");
}

// A save that does not reach the disk leaves the document as it was: still
// modified, under its old name.
void expectNotSaved(EditorDocument& doc, const QString& target, const QString& oldName) {
    QString error;
    EXPECT_FALSE(doc.Save(target, kSavedAt, &error)) << target.toStdString();
    EXPECT_TRUE(error.contains(target)) << error.toStdString();
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.FileName(), oldName);
}

TEST(EditorDocumentSaveFailure, FileSizeLimit) {
    TestFolder dir;
    const QString target = dir.write("t.tst", "old");
    EditorDocument doc;
    fill(doc, 300);
    FileSizeLimit limit(4096);
    expectNotSaved(doc, target, QString());
    EXPECT_EQ(dir.read("t.tst"), "old");
}

TEST(EditorDocumentSaveFailure, DiskFull) {
    TinyFileSystem fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    EditorDocument doc;
    fill(doc, 1000);
    ASSERT_TRUE(fs.fillSpace());
    expectNotSaved(doc, fs.filePath("t.tst"), QString());
    EXPECT_FALSE(QFile::exists(fs.filePath("t.tst")));
}

TEST(EditorDocumentSaveFailure, TargetThatCannotBeReplaced) {
    TestFolder dir;
    EditorDocument doc;
    fill(doc, 2);
    const QString target = dir.filePath("t.tst");
    ASSERT_TRUE(doc.Save(target, kSavedAt));
    const QByteArray before = dir.read("t.tst");
    doc.setQuestionText("changed");
    LockedFile lock(target);
    if (!lock.locked())
        GTEST_SKIP() << "the file cannot be locked here";
    expectNotSaved(doc, target, target);
    EXPECT_EQ(dir.read("t.tst"), before);
}

TEST(EditorDocumentSaveFailure, FolderRefusesNewFilesTargetWrittenInPlace) {
    // No inode left: nothing new can be made beside the target, but the
    // target itself can still be written.
    TinyFileSystem fs(1 << 20, 8);
    if (!fs.mounted())
        GTEST_SKIP() << fs.skipReason().toStdString();
    EditorDocument doc;
    fill(doc, 2);
    const QString target = fs.filePath("t.tst");
    ASSERT_TRUE(doc.Save(target, kSavedAt));
    ASSERT_TRUE(fs.fillInodes());
    doc.setQuestionText(QStringLiteral("changed in place"));
    expectNotSaved(doc, fs.filePath("new.tst"), target);

    QString error;
    ASSERT_TRUE(doc.Save(target, kSavedAt, &error)) << error.toStdString();
    EXPECT_FALSE(doc.Modified());
    EditorDocument back;
    ASSERT_TRUE(back.Open(target));
    EXPECT_EQ(back.test().Questions[1].Question, "changed in place");
}

// ---- Pictures -------------------------------------------------------------------

class PictureCopies : public ::testing::Test {
protected:
    QString picture(const QString& relative, const QByteArray& bytes) {
        return dir.write(relative, bytes);
    }
    QByteArray read(const QString& relative) { return dir.read(relative); }
    QString pictureValue(const QString& file, int n) {
        EditorDocument back;
        EXPECT_TRUE(back.Open(file));
        return back.test().Questions.value(n - 1).Picture;
    }

    TestFolder dir;
    EditorDocument doc;
};

TEST_F(PictureCopies, FirstSaveCopiesChosenPicturesBesideTheTest) {
    const QString map = picture("elsewhere/map.jpg", "MAP");
    doc.NewTest(QDate(2024, 1, 1));
    doc.Add();
    doc.setPicture(map);
    EXPECT_TRUE(doc.Modified());
    QDir().mkpath(dir.filePath("tests"));
    EXPECT_EQ(doc.PictureFile(*doc.current()), map);
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("tests/history.tst"), kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(read("tests/history_files/map.jpg"), "MAP");
    EXPECT_EQ(pictureValue(dir.filePath("tests/history.tst"), 1), "\\history_files\\map.jpg");
    // The record still names the chosen file, so later saves copy it again.
    EXPECT_EQ(doc.current()->Picture, map);
}

TEST_F(PictureCopies, SaveAsIntoAnotherFolderTakesStoredPicturesAlong) {
    picture("old/a_files/map.jpg", "MAP");
    picture("old/a_files/river.jpg", "RIVER");
    const QString chosen = picture("elsewhere/new.jpg", "NEW");
    const QString old = dir.writeCp1250(
        "old/a.tst",
        "[General]\nQuestionCount=3\n\n[Q1]\nPicture=\\a_files\\map.jpg\n\n"
        "[Q2]\nPicture=\\A_FILES\\river.jpg\n\n[Q3]\nPicture=\\a_files\\missing.jpg\n");
    ASSERT_TRUE(doc.Open(old));
    EXPECT_EQ(doc.PictureFile(*doc.current()), QDir::toNativeSeparators(dir.filePath("old/a_files/map.jpg")));
    doc.Add();
    doc.setPicture(chosen);
    QDir().mkpath(dir.filePath("new"));
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("new/b.tst"), kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    // The references keep the old name's folder, which now exists beside the
    // new file too, with every picture the old one could show.
    const QString saved = dir.filePath("new/b.tst");
    EXPECT_EQ(pictureValue(saved, 1), "\\a_files\\map.jpg");
    EXPECT_EQ(pictureValue(saved, 2), "\\a_files\\river.jpg");
    EXPECT_EQ(read("new/a_files/map.jpg"), "MAP");
    EXPECT_EQ(read("new/a_files/river.jpg"), "RIVER");
    EXPECT_EQ(read("new/a_files/new.jpg"), "NEW");
    EXPECT_FALSE(QFile::exists(dir.filePath("new/a_files/missing.jpg")));
    EXPECT_EQ(read("old/a_files/map.jpg"), "MAP");  // the old test keeps its own

    // The document now lives at the new name and finds its pictures there.
    EXPECT_EQ(doc.PictureFile(doc.test().Questions[0]),
              QDir::toNativeSeparators(dir.filePath("new/a_files/map.jpg")));
}

TEST_F(PictureCopies, SaveInPlaceLeavesPicturesAlone) {
    const QString pic = picture("t/a_files/map.jpg", "MAP");
    const QString file = dir.writeCp1250("t/a.tst", "[General]\nQuestionCount=1\n\n[Q1]\nPicture=\\a_files\\map.jpg\n");
    ASSERT_TRUE(doc.Open(file));
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    {
        QFile f(pic);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    QStringList problems;
    ASSERT_TRUE(doc.Save(file, kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(read("t/a_files/map.jpg"), "MAP");
    EXPECT_EQ(QFileInfo(pic).lastModified(), old);  // not even copied onto itself
    // Under another name in the same folder the references keep the old folder.
    ASSERT_TRUE(doc.Save(dir.filePath("t/b.tst"), kSavedAt, nullptr, &problems));
    EXPECT_EQ(pictureValue(dir.filePath("t/b.tst"), 1), "\\a_files\\map.jpg");
    EXPECT_FALSE(QFile::exists(dir.filePath("t/b_files")));
}

TEST_F(PictureCopies, LaterSavesUnderTheNewNameTakeThePicturesAlong) {
    picture("t/a_files/map.jpg", "MAP");
    ASSERT_TRUE(doc.Open(dir.writeCp1250("t/a.tst", "[General]\nQuestionCount=1\n\n[Q1]\nPicture=\\a_files\\map.jpg\n")));
    const QString b = dir.filePath("t/b.tst");
    ASSERT_TRUE(doc.Save(b, kSavedAt));
    EXPECT_EQ(pictureValue(b, 1), "\\a_files\\map.jpg");
    // Saved again, b's references name b's own folder: the picture goes there.
    QStringList problems;
    ASSERT_TRUE(doc.Save(b, kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(pictureValue(b, 1), "\\b_files\\map.jpg");
    EXPECT_EQ(read("t/b_files/map.jpg"), "MAP");
    EXPECT_EQ(doc.current()->Picture, "\\b_files\\map.jpg");
    EXPECT_EQ(doc.PictureFile(*doc.current()), QDir::toNativeSeparators(dir.filePath("t/b_files/map.jpg")));
}

TEST_F(PictureCopies, CopiesThatFailAreListed) {
    const QString map = picture("elsewhere/map.jpg", "MAP");
    doc.Add();
    doc.setPicture(map);
    doc.Add();
    doc.setPicture(dir.filePath("elsewhere/gone.jpg"));
    dir.write("t/h_files", "a file where the picture folder should be");
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("t/h.tst"), kSavedAt, nullptr, &problems));
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems[0].contains("map.jpg")) << problems[0].toStdString();
    EXPECT_TRUE(problems[1].contains("gone.jpg")) << problems[1].toStdString();
    EXPECT_FALSE(doc.Modified());  // the test itself is saved
}

}  // namespace
