// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <functional>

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
    for (const QuestionRecord& q : doc.Test().Questions)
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
    EXPECT_EQ(doc.Current(), nullptr);
}

TEST(EditorDocument, NewTestEmptiesEverythingAndDatesToday) {
    EditorDocument doc;
    fill(doc, 3);
    doc.setGeneral(GeneralField::TestName, "Istorija");
    doc.NewTest(QDate(2026, 12, 16));
    EXPECT_EQ(doc.Test().Questions.size(), 0);
    EXPECT_EQ(doc.General(GeneralField::TestName), "");
    EXPECT_EQ(doc.General(GeneralField::Date), "12-16-2026");
    EXPECT_EQ(doc.CurrentPosition(), 0);
    EXPECT_FALSE(doc.Modified());
    doc.Add();
    EXPECT_EQ(*doc.Current(), QuestionRecord());  // the new question 1 is empty
}

// Modified is "not at the undo stack's clean point": storing what a record
// already holds (as showing a question does) is no edit.
TEST(EditorDocument, StoringWhatIsThereIsNoEdit) {
    EditorDocument doc;
    fill(doc, 2);
    QTemporaryDir dir;
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    ASSERT_FALSE(doc.Modified());
    const int steps = doc.undoStack().count();
    doc.setQuestionText(doc.Current()->Question);
    doc.setAnswer(1, QString());
    doc.setType(0);
    doc.setCA(QString());
    doc.setPicture(QString());
    doc.setGeneral(GeneralField::TestName, QString());
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.undoStack().count(), steps);
}

TEST(EditorDocument, ModifiedFollowsTheCleanPoint) {
    EditorDocument doc;
    QTemporaryDir dir;
    QSignalSpy changes(&doc, &EditorDocument::modifiedChanged);
    doc.Add();
    doc.setQuestionText("q");
    EXPECT_TRUE(doc.Modified());
    doc.undoStack().undo();  // the typing
    doc.undoStack().undo();  // the Add
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.QuestionCount(), 0);
    doc.undoStack().redo();
    EXPECT_TRUE(doc.Modified());
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    EXPECT_FALSE(doc.Modified());
    doc.undoStack().undo();  // back past the save: differs from the file
    EXPECT_TRUE(doc.Modified());
    doc.undoStack().redo();
    EXPECT_FALSE(doc.Modified());
    QList<bool> seen;
    for (const QList<QVariant>& args : changes)
        seen << args.at(0).toBool();
    EXPECT_EQ(seen, QList<bool>({true, false, true, false, true, false}));
    // Open and New start with nothing to undo.
    ASSERT_TRUE(doc.Open(dir.filePath("t.tst")));
    EXPECT_EQ(doc.undoStack().count(), 0);
    doc.Add();
    doc.NewTest(QDate(2024, 1, 1));
    EXPECT_EQ(doc.undoStack().count(), 0);
    EXPECT_FALSE(doc.Modified());
}

// Typing into one box of one question is one step; moving to another
// question, or typing into another box, starts the next.
TEST(EditorDocument, TypingInOneBoxIsOneStep) {
    EditorDocument doc;
    fill(doc, 2);
    QTemporaryDir dir;
    ASSERT_TRUE(doc.Save(dir.filePath("t.tst"), kSavedAt));
    doc.MoveTo(1);
    const int steps = doc.undoStack().count();
    for (const char* text : {"n", "ne", "nev", "neva"})
        doc.setAnswer(2, text);
    doc.setAnswer(3, "x");
    doc.MoveTo(2);
    doc.MoveTo(1);
    doc.setAnswer(2, "neva!");
    EXPECT_EQ(doc.undoStack().count(), steps + 3);
    doc.MoveTo(2);
    doc.undoStack().undo();
    EXPECT_EQ(doc.CurrentPosition(), 1);  // an undo shows what it changes
    EXPECT_EQ(doc.Current()->Answers[1], "neva");
    doc.undoStack().undo();
    EXPECT_EQ(doc.Current()->Answers[2], "");
    doc.undoStack().undo();
    EXPECT_EQ(doc.Current()->Answers[1], "");
    EXPECT_FALSE(doc.Modified());

    // Typing back to what was there undoes itself.
    doc.setQuestionText("q1 changed");
    doc.setQuestionText("q1");
    EXPECT_FALSE(doc.Modified());
}

// Each edit undone leaves the document as it was, redone as it was after,
// and shows the question it touched.
TEST(EditorDocument, EveryEditUndoesAndRedoes) {
    const struct {
        const char* what;
        std::function<void(EditorDocument&)> edit;
        EditPlace place;
    } cases[] = {
        {"add", [](EditorDocument& d) { d.Add(); }, EditPlace::QuestionList},
        {"delete the middle one", [](EditorDocument& d) { d.MoveTo(2); d.Delete(); }, EditPlace::QuestionList},
        {"delete the last one", [](EditorDocument& d) { d.MoveTo(3); d.Delete(); }, EditPlace::QuestionList},
        {"type switch", [](EditorDocument& d) { d.MoveTo(2); d.setType(1); }, EditPlace::QuestionType},
        {"picture", [](EditorDocument& d) { d.MoveTo(1); d.setPicture("/slike/b.jpg"); }, EditPlace::Picture},
        {"picture cleared", [](EditorDocument& d) { d.MoveTo(3); d.setPicture(QString()); }, EditPlace::Picture},
        {"marks", [](EditorDocument& d) { d.MoveTo(2); d.setCA("2"); }, EditPlace::Marks},
        {"question text", [](EditorDocument& d) { d.MoveTo(1); d.setQuestionText("nova"); }, EditPlace::QuestionText},
        {"general", [](EditorDocument& d) { d.setGeneral(GeneralField::Author, "N. N."); }, EditPlace::General},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorDocument doc;
        fill(doc, 3);
        doc.MoveTo(2);
        doc.setAnswer(1, "a");
        doc.setAnswer(2, "b");
        doc.setCA("1");
        doc.MoveTo(3);
        doc.setPicture("/slike/c.jpg");
        doc.MoveTo(1);
        const TestDocument before = doc.Test();
        c.edit(doc);
        const TestDocument after = doc.Test();
        const int shownAfter = doc.CurrentPosition();
        ASSERT_NE(after, before);
        doc.MoveTo(1);
        QSignalSpy shown(&doc, &EditorDocument::changeShown);
        doc.undoStack().undo();
        EXPECT_EQ(doc.Test(), before);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(0).value<EditPlace>(), c.place);
        doc.undoStack().redo();
        EXPECT_EQ(doc.Test(), after);
        EXPECT_EQ(doc.CurrentPosition(), shownAfter);
    }
}

// Undoing Delete puts the question back at its place with its picture, and
// a save then copies that picture as before.
TEST(EditorDocument, UndoneDeleteKeepsThePicture) {
    TestFolder dir;
    const QString map = dir.write("elsewhere/map.jpg", "MAP");
    EditorDocument doc;
    fill(doc, 3);
    doc.MoveTo(2);
    doc.setPicture(map);
    const QuestionRecord second = *doc.Current();
    doc.Delete();
    ASSERT_EQ(questionTexts(doc), QStringList({"q1", "q3"}));
    doc.undoStack().undo();
    EXPECT_EQ(questionTexts(doc), QStringList({"q1", "q2", "q3"}));
    EXPECT_EQ(doc.CurrentPosition(), 2);
    EXPECT_EQ(*doc.Current(), second);
    QDir().mkpath(dir.filePath("t"));
    ASSERT_TRUE(doc.Save(dir.filePath("t/a.tst"), kSavedAt));
    EXPECT_EQ(dir.read("t/a_files/map.jpg"), "MAP");
    EXPECT_EQ(ReadQuestionValues(dir.filePath("t/a.tst"), 2).Picture, "\\a_files\\map.jpg");
}

TEST(EditorDocument, EditsWithoutAQuestionChangeNothing) {
    EditorDocument doc;
    doc.setQuestionText("x");
    doc.setAnswer(1, "x");
    doc.setType(1);
    doc.setCA("1");
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.Test(), TestDocument());
    fill(doc, 1);
    doc.setAnswer(0, "out of range");
    doc.setAnswer(9, "out of range");
    EXPECT_EQ(doc.Current()->Answers, (std::array<QString, 8>{}));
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
    TestDocument expected = doc.Test();
    expected.Date = "03-07-2024";  // the day of saving
    EXPECT_EQ(back.Test(), expected);
    EXPECT_EQ(back.CurrentPosition(), 1);
    EXPECT_FALSE(back.Modified());
    EXPECT_EQ(back.Test().Questions[0].Question.size(), 1024);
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

// A bank of more questions than a document holds opens with the first
// 32767 of them and is never saved over its file, which would lose the
// rest; under another name it is.
TEST(EditorDocument, ABankBeyondWhatADocumentHoldsIsNotSavedOverItsFile) {
    TestFolder dir;
    QString text = "[General]\nTestName=Big\nQuestionCount=40000\n\n";
    for (int n = 1; n <= 40000; ++n)
        text += QStringLiteral("[Q%1]\nQuestion=q%1\nA1=a\nType=0\nCA=1\n\n").arg(n);
    const QString file = dir.writeCp1250("big.tst", text);
    const QByteArray original = dir.read("big.tst");
    EditorDocument doc;
    TestReadNotes notes;
    ASSERT_TRUE(doc.Open(file, nullptr, &notes));
    EXPECT_TRUE(notes.Cut);
    EXPECT_EQ(notes.SectionsInFile, 40000);
    EXPECT_EQ(doc.QuestionCount(), MaxQuestions);
    EXPECT_EQ(doc.Test().Questions.last().Question, "q32767");
    doc.setGeneral(GeneralField::Author, "N. N.");

    QString error;
    EXPECT_FALSE(doc.Save(file, kSavedAt, &error));
    EXPECT_TRUE(error.contains("40000") && error.contains("Save As")) << error.toStdString();
    EXPECT_EQ(dir.read("big.tst"), original);
    EXPECT_TRUE(doc.Modified());
    const QString other = dir.filePath("first.tst");
    ASSERT_TRUE(doc.Save(other, kSavedAt, &error)) << error.toStdString();
    EXPECT_EQ(ReadGeneralValues(other).QuestionCount, MaxQuestions);
    EXPECT_FALSE(doc.CanSaveTo(file));  // still not over the bank
}

// A QuestionCount no file could bear out is not taken at its word: the
// questions the file has are opened, and the open says so.
TEST(EditorDocument, AnAbsurdQuestionCountOpensTheQuestionsThere) {
    TestFolder dir;
    const QString file = dir.writeCp1250(
        "odd.tst", "[General]\nTestName=T\nQuestionCount=99999999999999999999\n\n[Q1]\nQuestion=prvo\n");
    EditorDocument doc;
    TestReadNotes notes;
    ASSERT_TRUE(doc.Open(file, nullptr, &notes));
    EXPECT_FALSE(notes.Cut);
    EXPECT_EQ(doc.QuestionCount(), 1);
    ASSERT_EQ(notes.Lost.size(), 1);
    EXPECT_TRUE(notes.Lost[0].contains("99999999999999999999")) << notes.Lost[0].toStdString();
    EXPECT_TRUE(doc.CanSaveTo(file));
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
    EXPECT_EQ(back.Test().Questions[1].Question, "changed in place");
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
        return back.Test().Questions.value(n - 1).Picture;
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
    EXPECT_EQ(doc.PictureFile(*doc.Current()), map);
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("tests/history.tst"), kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(read("tests/history_files/map.jpg"), "MAP");
    EXPECT_EQ(pictureValue(dir.filePath("tests/history.tst"), 1), "\\history_files\\map.jpg");
    // The record still names the chosen file, so later saves copy it again.
    EXPECT_EQ(doc.Current()->Picture, map);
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
    EXPECT_EQ(doc.PictureFile(*doc.Current()), QDir::toNativeSeparators(dir.filePath("old/a_files/map.jpg")));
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
    EXPECT_EQ(doc.PictureFile(doc.Test().Questions[0]),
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
    EXPECT_EQ(doc.Current()->Picture, "\\b_files\\map.jpg");
    EXPECT_EQ(doc.PictureFile(*doc.Current()), QDir::toNativeSeparators(dir.filePath("t/b_files/map.jpg")));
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

// A picture never replaces a different file of its name: Save As into the
// folder of another test whose picture folder holds a picture of that name
// leaves that picture alone, and the reference names a free name instead.
TEST_F(PictureCopies, SaveAsNeverReplacesAnotherTestsPicture) {
    picture("y/a_files/slika1.jpg", "OURS");
    const QString theirs = picture("x/a_files/slika1.jpg", "THEIRS");
    picture("x/a_files/slika1_2.jpg", "THEIRS TOO");
    const QString their = dir.writeCp1250("x/a.tst", "[General]\nQuestionCount=1\n\n[Q1]\nPicture=\\a_files\\slika1.jpg\n");
    ASSERT_TRUE(doc.Open(dir.writeCp1250("y/a.tst", "[General]\nQuestionCount=1\n\n[Q1]\nPicture=\\a_files\\slika1.jpg\n")));
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("x/b.tst"), kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    EXPECT_EQ(read("x/a_files/slika1.jpg"), "THEIRS");
    EXPECT_EQ(read("x/a_files/slika1_2.jpg"), "THEIRS TOO");
    EXPECT_EQ(pictureValue(dir.filePath("x/b.tst"), 1), "\\a_files\\slika1_3.jpg");
    EXPECT_EQ(read("x/a_files/slika1_3.jpg"), "OURS");
    EXPECT_EQ(ReadQuestionValues(their, 1).Picture, "\\a_files\\slika1.jpg");  // the other test is untouched
    EXPECT_EQ(FindPictureFile(their, "\\a_files\\slika1.jpg"), QDir::toNativeSeparators(theirs));
    EXPECT_EQ(doc.Current()->Picture, "\\a_files\\slika1_3.jpg");
    EXPECT_EQ(doc.PictureFile(*doc.Current()), QDir::toNativeSeparators(dir.filePath("x/a_files/slika1_3.jpg")));

    // Saved again, the copy made is found in place: no fourth name.
    ASSERT_TRUE(doc.Save(dir.filePath("x/b.tst"), kSavedAt, nullptr, &problems));
    EXPECT_EQ(QDir(dir.filePath("x/a_files")).entryList(QDir::Files).size(), 3);
}

// An undo after Save As into another folder brings back a record whose
// picture reference was read beside the old name. It still means the
// picture there: shown from there, and copied in by the next save, whether
// the new folder lacks that name or holds another test's picture under it
// (which made the save give ours another name).
TEST_F(PictureCopies, UndoAfterSaveAsIntoAnotherFolderKeepsThePicture) {
    struct Case {
        const char* name;
        bool otherTestThere;  // y/a_files/map.jpg is another test's picture
        std::function<void(EditorDocument&)> edit;
    } const cases[] = {
        {"deleted", false, [](EditorDocument& d) { d.Delete(); }},
        {"deleted, name taken", true, [](EditorDocument& d) { d.Delete(); }},
        {"picture cleared", false, [](EditorDocument& d) { d.setPicture(QString()); }},
        {"picture cleared, name taken", true, [](EditorDocument& d) { d.setPicture(QString()); }},
        {"text typed, name taken", true, [](EditorDocument& d) { d.setQuestionText("changed"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder root;
        const QString old = root.writeCp1250(
            "x/a.tst", "[General]\nQuestionCount=2\n\n[Q1]\nQuestion=q1\nPicture=\\a_files\\map.jpg\n\n"
                       "[Q2]\nQuestion=q2\n");
        const QByteArray oldBytes = root.read("x/a.tst");
        root.write("x/a_files/map.jpg", "MAP");
        if (c.otherTestThere)
            root.write("y/a_files/map.jpg", "OTHER");
        QDir().mkpath(root.filePath("y"));
        EditorDocument d;
        ASSERT_TRUE(d.Open(old));
        c.edit(d);
        const QString saved = root.filePath("y/b.tst");
        ASSERT_TRUE(d.Save(saved, kSavedAt));
        d.undoStack().undo();
        ASSERT_EQ(d.Test().Questions.size(), 2);
        const QuestionRecord& q1 = d.Test().Questions[0];
        EXPECT_EQ(q1.Question, "q1");
        QFile shown(d.PictureFile(q1));
        EXPECT_TRUE(shown.open(QIODevice::ReadOnly));
        EXPECT_EQ(shown.readAll(), "MAP");

        QStringList problems;
        ASSERT_TRUE(d.Save(saved, kSavedAt, nullptr, &problems));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
        const QString reference = ReadQuestionValues(saved, 1).Picture;
        QFile station(FindPictureFile(saved, reference));
        EXPECT_TRUE(station.open(QIODevice::ReadOnly)) << reference.toStdString();
        EXPECT_EQ(station.readAll(), "MAP");
        // Neither the old test nor the other one lost anything.
        EXPECT_EQ(root.read("x/a.tst"), oldBytes);
        EXPECT_EQ(root.read("x/a_files/map.jpg"), "MAP");
        EXPECT_EQ(QDir(root.filePath("x/a_files")).entryList(QDir::Files).size(), 1);
        if (c.otherTestThere) {
            EXPECT_EQ(root.read("y/a_files/map.jpg"), "OTHER");
        }
    }
}

// Two pictures chosen from different folders under one name are two files;
// pictures with the same bytes, chosen or already there, share one.
TEST_F(PictureCopies, PicturesOfOneNameStayApartUnlessTheyAreTheSame) {
    const QString first = picture("a/map.jpg", "FIRST");
    const QString second = picture("b/map.jpg", "SECOND");
    const QString again = picture("c/map.jpg", "FIRST");  // the same bytes as the first
    const QString upper = picture("d/MAP.JPG", "UPPER");  // one name where case does not count
    picture("t/h_files/map_3.jpg", "FIRST");  // already there, the same bytes
    doc.NewTest(QDate(2024, 1, 1));
    for (const QString& chosen : {first, second, again, first, upper}) {
        doc.Add();
        doc.setPicture(chosen);
    }
    QStringList problems;
    ASSERT_TRUE(doc.Save(dir.filePath("t/h.tst"), kSavedAt, nullptr, &problems));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    const QString saved = dir.filePath("t/h.tst");
    const char* const expected[] = {"map.jpg", "map_2.jpg", "map_3.jpg", "map.jpg", "MAP_4.JPG"};
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(pictureValue(saved, n), QStringLiteral("\\h_files\\") + expected[n - 1]) << n;
    EXPECT_EQ(read("t/h_files/map.jpg"), "FIRST");
    EXPECT_EQ(read("t/h_files/map_2.jpg"), "SECOND");
    EXPECT_EQ(read("t/h_files/MAP_4.JPG"), "UPPER");
    EXPECT_EQ(QDir(dir.filePath("t/h_files")).entryList(QDir::Files).size(), 4);
    // What the editor shows is what the station shows.
    for (int n = 1; n <= 5; ++n) {
        const QuestionRecord& q = doc.Test().Questions[n - 1];
        EXPECT_EQ(doc.PictureShown(q), pictureValue(saved, n)) << n;
        QFile shown(doc.PictureFile(q));
        ASSERT_TRUE(shown.open(QIODevice::ReadOnly)) << n;
        QFile original(QStringList({first, second, again, first, upper})[n - 1]);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(shown.readAll(), original.readAll()) << n;
    }
}

}  // namespace
