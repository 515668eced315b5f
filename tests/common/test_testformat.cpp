// SPDX-License-Identifier: GPL-3.0-or-later
#include "testformat.h"

#include "codepage.h"
#include "ini.h"
#include "testcheck.h"
#include "testfolder.h"
#include "textutil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

using namespace calvex;

namespace {

// Decodes a UTF-8 literal into characters, so that a letter such as č counts as one character and
// can afterwards be encoded as one cp1250 byte. Lengths and cuts checked below depend on that.
QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Puts a comment line before the header and a line break after the body, so callers can append
// "[Q1]\n..." straight to the result and still have the section header start its own line.
QString general(const QString& body) {
    return QStringLiteral("; test\n[General]\n") + body + QStringLiteral("\n");
}

// ---- Station: catalogue ---------------------------------------------------------

TEST(CatalogueValues, ListedTestReadsItsNumbers) {
    TestFolder dir;
    // The name has blanks on both sides and comes back trimmed. "12abc" counts as 12, because
    // reading stops at the first character that cannot belong to the number. The twelve-character
    // code is cut to its first ten, "MATH-01-LO".
    const QString file = dir.writeCp1250("a.tst", general(u("TestName=  Matematika čćž \n"
                                                            "QuestionCount=12abc\n"
                                                            "SuggestedTime=45\n"
                                                            "PassPercent=12.5\n"
                                                            "TestCode=MATH-01-LONG\n")));
    // Starts out non-empty, so the later isEmpty() check proves that a successful read clears an
    // old reason rather than leaving it alone.
    QString why = "stale";
    const auto v = ReadCatalogueValues(file, &why);
    ASSERT_TRUE(v.has_value());
    EXPECT_TRUE(why.isEmpty());
    EXPECT_EQ(v->TestName, u("Matematika čćž"));
    EXPECT_EQ(v->QuestionCount, 12);
    EXPECT_EQ(v->SuggestedTime, 45);
    EXPECT_EQ(v->PassPercent, 12);  // halves to even
    EXPECT_EQ(v->TestCode, "MATH-01-LO");
}

// Covers the number rules of the catalogue: ties round to the even neighbour (13.5 gives 14),
// blanks inside the digits are skipped (" 4 5" gives 45), &H marks hexadecimal, and one pair of
// quotes comes off first. What does not fit 16 bits after rounding becomes 0: 32767.5 would round
// to 32768, so it gives 0, while -32768 still fits.
TEST(CatalogueValues, NumbersAndCodeTable) {
    // value of every number key -> what the catalogue keeps
    const struct {
        const char* value;
        int expected;
    } numbers[] = {{"13.5", 14}, {"40000", 0},  {"-32768", -32768}, {"32767.5", 0},
                   {"1e999", 0}, {"", 0},       {"*", 0},           {" 4 5", 45},
                   {"&H10", 16}, {"\"7\"", 7}, {"x12", 0}};
    TestFolder dir;
    for (const auto& c : numbers) {
        const QString value = u(c.value);
        // All three number keys get the same text, which pins them to one shared rule. The file is
        // rewritten under the same name on each pass, so a result must come from the current
        // content.
        const QString file = dir.writeCp1250(
            "n.tst", general("TestName=T\nQuestionCount=" + value + "\nSuggestedTime=" + value +
                             "\nPassPercent=" + value));
        const auto v = ReadCatalogueValues(file);
        ASSERT_TRUE(v.has_value()) << c.value;
        EXPECT_EQ(v->QuestionCount, c.expected) << c.value;
        EXPECT_EQ(v->SuggestedTime, c.expected) << c.value;
        EXPECT_EQ(v->PassPercent, c.expected) << c.value;
    }
    const QString bare = dir.writeCp1250("bare.tst", general("TestName=Only a name"));
    const auto v = ReadCatalogueValues(bare);
    ASSERT_TRUE(v.has_value());
    // A missing code reads as "*" while a missing number reads as 0, so the two kinds of key have
    // different defaults.
    EXPECT_EQ(v->TestCode, "*");
    EXPECT_EQ(v->QuestionCount, 0);
}

TEST(CatalogueValues, FilesThatAreNotListed) {
    TestFolder dir;
    // A name that is exactly "*" after trimming and unquoting counts as no name, just like a
    // missing key. "**" is an ordinary name, and a key that is present but empty still lists the
    // file. Section and key names match in any case.
    const struct {
        const char* text;
        bool listed;
    } cases[] = {
        {"[General]\nQuestionCount=3\n", false},
        {"[General]\nTestName=*\n", false},
        {"[General]\nTestName=\"*\"\n", false},  // quotes come off before the check
        {"[General]\nTestName= * \n", false},
        {"[General]\nTestName=**\n", true},
        {"[General]\nTestName=\n", true},  // an empty name is still listed
        {"[general]\ntestname=x\n", true},
        {"[Other]\nTestName=x\n", false},
        {"TestName=x\n", false},  // before any section
        {"", false},
    };
    for (const auto& c : cases) {
        const QString file = dir.writeCp1250("c.tst", u(c.text));
        QString why;
        EXPECT_EQ(ReadCatalogueValues(file, &why).has_value(), c.listed) << c.text;
        // The reason and the result must agree: a listed file leaves the reason empty, a refused
        // one fills it.
        EXPECT_EQ(why.isEmpty(), c.listed) << c.text;
    }
    QString why;
    EXPECT_FALSE(ReadCatalogueValues(dir.filePath("missing.tst"), &why).has_value());
    EXPECT_TRUE(why.contains("not exist")) << why.toStdString();
}

TEST(CatalogueValues, LongNameIsCutTo254) {
    TestFolder dir;
    // The name is 46 characters over the limit. The station drops the tail silently; the file is
    // still listed.
    const QString file = dir.writeCp1250("l.tst", general("TestName=" + QString(300, 'n')));
    EXPECT_EQ(ReadCatalogueValues(file)->TestName, QString(254, 'n'));
}

// The ten-character cut of the code keeps whole characters: a character
// beyond 16 bits (two UTF-16 units) in a UTF-8 file is kept whole or left out.
TEST(CatalogueValues, CodeCutKeepsWholeCharacters) {
    // One character that takes two UTF-16 units, so the ten-unit cut can fall in its middle. After
    // nine letters it would occupy units 10 and 11 and is dropped whole; after eight letters it
    // occupies 9 and 10 and stays. Six of them make twelve units, of which five characters, ten
    // units, remain.
    const QString smile = u("\xF0\x9F\x98\x80");
    const struct {
        QString code;
        QString kept;
    } cases[] = {
        {"ABCDEFGHI" + smile, "ABCDEFGHI"},         // the pair would straddle the cut
        {"ABCDEFGH" + smile + "X", "ABCDEFGH" + smile},  // it ends right at the cut
        {smile + smile + smile + smile + smile + smile, smile + smile + smile + smile + smile},
    };
    TestFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Written as raw bytes with a UTF-8 byte order mark, because cp1250 has no code for this
        // character and the mark is what tells the reader the encoding.
        const QString file =
            dir.write("u.tst", "\xEF\xBB\xBF[General]\r\nTestName=T\r\nTestCode=" + c.code.toUtf8() + "\r\n");
        const auto v = ReadCatalogueValues(file);
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(v->TestCode, c.kept);
        // The general values are read by a separate function, which has to cut the code at the
        // same place as the catalogue.
        EXPECT_EQ(ReadGeneralValues(file).TestCode, c.kept);
    }
}

// ---- Station: questions ------------------------------------------------------------

TEST(QuestionValues, MissingValuesAndGaps) {
    TestFolder dir;
    // QuestionCount says 2 but only [Q1] exists, and A3 is left out between A2 and A4. The answers
    // must keep their own positions: A4 lands in Answers[3] and the gap reads as empty instead of
    // being closed up.
    const QString file = dir.writeCp1250("q.tst", general("TestName=T\nQuestionCount=2") +
                                                      "[Q1]\nQuestion= Koliko je 2+2? \nA1=3\n"
                                                      "A2=\"4\"\nA4=  5  \nType=1\nCA=2,4\n"
                                                      "Picture=\\q_files\\p.jpg\n");
    const QuestionValues q = ReadQuestionValues(file, 1);
    EXPECT_EQ(q.Question, "Koliko je 2+2?");
    EXPECT_EQ(q.Type, 1);
    EXPECT_EQ(q.Answers[0], "3");
    EXPECT_EQ(q.Answers[1], "4");
    EXPECT_EQ(q.Answers[2], "");
    EXPECT_EQ(q.Answers[3], "5");
    EXPECT_EQ(q.CA, "2,4");
    EXPECT_EQ(q.Picture, "\\q_files\\p.jpg");

    // A missing section is no error. It yields the same defaults as missing keys: empty texts,
    // type 0 and "*" for CA, which keeps an absent CA apart from one that is written but empty.
    const QuestionValues missing = ReadQuestionValues(file, 2);  // no such section
    EXPECT_EQ(missing.Question, "");
    EXPECT_EQ(missing.Type, 0);
    EXPECT_EQ(missing.CA, "*");
    for (const QString& a : missing.Answers)
        EXPECT_TRUE(a.isEmpty());
}

TEST(QuestionValues, TypeTable) {
    // Types round like the catalogue numbers (0.5 gives 0, 1.5 gives 2), but a value outside 16
    // bits becomes 1 here, not 0. That holds for both signs, as -1e999 shows, and for &HFFFF,
    // which is read as 65535 and not as -1. Text without a number gives 0.
    const struct {
        const char* value;
        int type;
    } cases[] = {{"", 0},   {"0", 0},     {"1", 1},      {"abc", 0},     {"0.5", 0},
                 {"1.5", 2}, {"2", 2},     {"-1", -1},    {"40000", 1},   {"1e999", 1},
                 {"-1e999", 1}, {"&HFFFF", 1}, {" 0 ", 0}};
    TestFolder dir;
    for (const auto& c : cases) {
        // No [General] section is written: reading a question looks only at its own section.
        const QString file = dir.writeCp1250("t.tst", "[Q1]\nType=" + u(c.value) + "\n");
        EXPECT_EQ(ReadQuestionValues(file, 1).Type, c.type) << c.value;
        // The same text goes directly to the conversion and through a file, so the two ways cannot
        // drift apart.
        EXPECT_EQ(QuestionTypeOf(u(c.value)), c.type) << c.value;
    }
}

TEST(QuestionValues, StationSeesAt254Characters) {
    TestFolder dir;
    // Both values are longer than the station's limit, one far beyond it and one by a single
    // character, so an off-by-one in the cut would show in A1.
    const QString file = dir.writeCp1250(
        "w.tst", "[Q7]\nQuestion=" + QString(1024, 'q') + "\nA1=" + QString(255, 'a') + "\n");
    const QuestionValues q = ReadQuestionValues(file, 7);
    EXPECT_EQ(q.Question, QString(254, 'q'));
    EXPECT_EQ(q.Answers[0], QString(254, 'a'));
}

TEST(QuestionSection, Names) {
    EXPECT_EQ(QuestionSection(1), "Q1");
    EXPECT_EQ(QuestionSection(32767), "Q32767");
}

// ---- Judging ----------------------------------------------------------------------

TEST(CorrectAnswers, OneAnswer) {
    // The leading number of the text counts, and only if it is a whole number from 1 to 8;
    // anything else gives 0, meaning no correct answer. "3,5" stops at the comma and gives 3.
    // Unlike the type, nothing is rounded here: 2.5 and 8.0000001 both give 0.
    const struct {
        const char* ca;
        int expected;
    } cases[] = {{"3", 3}, {"3,5", 3}, {"*", 0},  {"", 0},   {"9", 0},   {"0", 0},
                 {"-1", 0}, {"2.5", 0}, {"8", 8}, {" 4", 4}, {"&H3", 3}, {"1e0", 1},
                 {"8.0000001", 0}, {"1e999", 0}, {"7abc", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(CorrectOneAnswer(u(c.ca)), c.expected) << c.ca;
}

TEST(CorrectAnswers, MoreAnswers) {
    // The text is split at commas, and each of the first eight fields is judged by the same rule
    // as a single answer. A bad field is skipped without spoiling the others: "1,9,3" leaves 1 and
    // 3. Only a comma separates, so "1;2" is one field that reads as 1. Eight commas push the 5
    // into the ninth field, seven leave it in the eighth.
    const struct {
        const char* ca;
        const char* set;  // the correct numbers, ascending
    } cases[] = {
        {"2,4", "24"},
        {"4,2", "24"},
        {"1,9,3", "13"},
        {"2.5,3", "3"},
        {"*", ""},
        {"", ""},
        {"a,2", "2"},
        {",,,,,,,,5", ""},  // the ninth field is never looked at
        {",,,,,,,5", "5"},
        {"8,8,8", "8"},
        {" 1 , 2", "12"},
        {"12", ""},  // one field: twelve, not one and two
        {"1;2", "1"},
        {"0,-3,1e999,&H2", "2"},
    };
    for (const auto& c : cases) {
        // Nine slots let the answer number serve directly as the index. Slot 0 belongs to no
        // answer and must stay false, even for a field of "0".
        const std::array<bool, 9> got = CorrectMoreAnswers(u(c.ca));
        QString set;
        for (int i = 1; i <= 8; ++i)
            if (got[i])
                set += QString::number(i);
        EXPECT_FALSE(got[0]) << c.ca;
        EXPECT_EQ(set, u(c.set)) << c.ca;
    }
}

TEST(CorrectAnswers, ByType) {
    // Type 0 takes only the first number, so "3,5" marks 3 alone. The other types shown, -1 and 2
    // included, use the whole list, so "3,5" with type 1 marks both.
    const struct {
        qint16 type;
        const char* ca;
        const char* set;  // the correct numbers, ascending
    } cases[] = {
        {0, "3,5", "3"}, {0, "9", ""}, {0, "*", ""}, {1, "3,5", "35"}, {1, "9", ""}, {2, "5,3", "35"}, {-1, "8", "8"},
    };
    for (const auto& c : cases) {
        const std::array<bool, 9> got = CorrectAnswers(c.type, u(c.ca));
        QString set;
        for (int i = 1; i <= 8; ++i)
            if (got[i])
                set += QString::number(i);
        EXPECT_FALSE(got[0]) << c.type << " " << c.ca;
        EXPECT_EQ(set, u(c.set)) << c.type << " " << c.ca;
    }
}

// ---- Pictures ------------------------------------------------------------------------

TEST(Pictures, FolderReferenceAndPath) {
    // The folder is named after the file name up to its last dot, with either kind of slash ending
    // the directory part. "quiz.final.tst" therefore keeps "quiz.final", while a name without a
    // dot leaves nothing before "_files".
    EXPECT_EQ(PictureFolderName(R"(C:\tests\history.tst)"), "history_files");
    EXPECT_EQ(PictureFolderName("quiz.final.tst"), "quiz.final_files");
    EXPECT_EQ(PictureFolderName("noext"), "_files");
    EXPECT_EQ(PictureFolderName("/home/a/t.tst"), "t_files");
    // A reference holds only the test's picture folder and the picture's file name, so the
    // directory the test lies in is not stored and the two can be moved together.
    EXPECT_EQ(PictureReference(R"(D:\x\history.tst)", "map.jpg"), R"(\history_files\map.jpg)");
    EXPECT_EQ(PictureReference("noext", "a.gif"), R"(\_files\a.gif)");
    // Resolving takes the directory of the test with its final slash and appends the reference
    // minus its first character. Backslashes inside the reference stay as they are, also behind a
    // path with forward slashes.
    EXPECT_EQ(PicturePath(R"(C:\tests\a.tst)", R"(\a_files\p.jpg)"), R"(C:\tests\a_files\p.jpg)");
    EXPECT_EQ(PicturePath("/srv/tests/a.tst", R"(\a_files\p.jpg)"), R"(/srv/tests/a_files\p.jpg)");
    EXPECT_EQ(PicturePath("a.tst", R"(\a_files\p.jpg)"), R"(a_files\p.jpg)");
    // An empty reference must stay empty; joining it anyway would yield the test's directory and
    // look like a picture.
    EXPECT_EQ(PicturePath(R"(C:\tests\a.tst)", ""), "");
    // Whatever the first character is, it is dropped.
    EXPECT_EQ(PicturePath(R"(C:\t\a.tst)", "xp.jpg"), R"(C:\t\p.jpg)");
}

// ---- Editor: composing ---------------------------------------------------------------

const QDateTime kSavedAt(QDate(2024, 3, 7), QTime(9, 5, 2));

// Lets the expected texts be written with plain \n. The input must not contain \r already, since
// "\r\n" would turn into "\r\r\n".
QString crlf(const char* text) {
    QString s = u(text);
    s.replace("\n", "\r\n");
    return s;
}

TEST(ComposeTestFile, ExactLayout) {
    TestDocument doc;
    doc.TestName = "  Istorija  ";
    doc.SuggestedTime = " 30";
    doc.PassPercent = "60 ";
    doc.TestCode = "IST-1";
    doc.Author = u("Đorđe");
    doc.Date = "01-01-1999";  // replaced by the save date
    QuestionRecord q1;
    // A question keeps its leading blanks, unlike answers and general values. \r\n counts as one
    // break and becomes one blank, and so do a lone \n and a lone \r, hence the blank left after
    // the last word.
    q1.Question = u("  Koje godine?\r\nDruga linija\nTreća\r");
    // Blank answers get no line at all, and the others keep their numbers: the file has A1, A3, A5
    // and A8 and no others. Renumbering them would make CA point at the wrong answer.
    q1.Answers = {"1389", "  ", " 1804 ", "", "1914", "", "", "x"};
    q1.Type = 0;
    q1.CA = "3";
    q1.Picture = R"(C:\slike\kosovo.jpg)";
    QuestionRecord q2;
    q2.Type = 1;
    // A value that has quotes of its own is written with an additional pair, because the reader
    // strips one pair.
    q2.Answers[1] = "\"navodnici\"";
    q2.CA = "";
    doc.Questions = {q1, q2};

    // Fixes the order of the keys, the month-day-year dates (7 March is 03-07), and the blank line
    // after each section plus one more at the end. The picture folder comes from the path passed
    // to the composer, not from where the picture was.
    const QString expected = crlf(
        "; Created by Calvedit on 03-07-2024, 09:05:02\n"
        "[General]\n"
        "TestName=Istorija\n"
        "QuestionCount=2\n"
        "SuggestedTime=30\n"
        "PassPercent=60\n"
        "TestCode=IST-1\n"
        "Author=Đorđe\n"
        "Date=03-07-2024\n"
        "\n"
        "[Q1]\n"
        "Question=  Koje godine? Druga linija Treća \n"
        "A1=1389\n"
        "A3=1804\n"
        "A5=1914\n"
        "A8=x\n"
        "Type=0\n"
        "CA=3\n"
        "Picture=\\istorija_files\\kosovo.jpg\n"
        "\n"
        "[Q2]\n"
        "Question=\n"
        "A2=\"\"navodnici\"\"\n"
        "Type=1\n"
        "CA=\n"
        "Picture=\n"
        "\n"
        "\n");
    EXPECT_EQ(ComposeTestFile(doc, kSavedAt, R"(D:\testovi\istorija.tst)"), expected);
}

TEST(ComposeTestFile, NoQuestionsAndEmptyValues) {
    TestDocument doc;
    // A name of blanks is trimmed to nothing, yet its key is still written, as are the other empty
    // general values. Only empty answers lose their line.
    doc.TestName = "   ";
    doc.Questions.clear();
    const QString expected = crlf(
        "; Created by Calvedit on 12-31-2023, 23:59:59\n"
        "[General]\n"
        "TestName=\n"
        "QuestionCount=0\n"
        "SuggestedTime=\n"
        "PassPercent=\n"
        "TestCode=\n"
        "Author=\n"
        "Date=12-31-2023\n"
        "\n"
        "\n");
    EXPECT_EQ(ComposeTestFile(doc, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "x.tst"),
              expected);
}

TEST(ComposeTestFile, TypesAndNumbersAsWritten) {
    TestDocument doc;
    // Zero, one, minus one and both ends of the 16-bit range: the composer writes a type
    // unchanged, even when it is neither 0 nor 1.
    for (const qint16 type : {qint16(0), qint16(1), qint16(-1), qint16(32767), qint16(-32768)}) {
        QuestionRecord q;
        q.Type = type;
        doc.Questions.append(q);
    }
    // Adds seven default questions to the five above, for a total of twelve.
    doc.Questions.resize(12);  // numbers of two digits in the section names
    const QString text = ComposeTestFile(doc, kSavedAt, "t.tst");
    // The line breaks on both sides make each match a whole line. Without them "Type=1" could be
    // found at the start of a longer number.
    for (const char* line : {"\r\nType=0\r\n", "\r\nType=1\r\n", "\r\nType=-1\r\n",
                             "\r\nType=32767\r\n", "\r\nType=-32768\r\n", "\r\n[Q10]\r\n",
                             "\r\n[Q12]\r\n", "\r\nQuestionCount=12\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(line))) << line;
    // The encoded form has to be exactly the composed text put through the file encoding, with
    // nothing added on the way.
    EXPECT_EQ(EncodeTestFile(doc, kSavedAt, "t.tst"), EncodeForFile(text));
}

TEST(ComposeTestFile, NoValueBreaksItsLine) {
    TestDocument doc;
    // These values carry text that would form section headers and keys of its own if a break got
    // through. A second [Q1] or [General], or a false A2, would then change what a reader finds.
    doc.TestName = "a\r\n[Q1]\nb";
    doc.Author = "x\ry";
    QuestionRecord q;
    q.Question = "one\n[General]\r\nTestName=*";
    q.Answers[0] = "\n\nA2=evil\n";
    q.CA = "1\n2";
    doc.Questions = {q};
    const QString text = ComposeTestFile(doc, kSavedAt, "t.tst");
    const QStringList lines = text.split("\r\n");
    // Every line is a comment, a section header, key=value or empty.
    for (const QString& line : lines) {
        // The text was split at \r\n, so any \r or \n still inside a piece is a stray break that
        // came from a value.
        EXPECT_FALSE(line.contains('\r') || line.contains('\n'));
    }
    EXPECT_TRUE(lines.contains("TestName=a [Q1] b"));
    EXPECT_TRUE(lines.contains("Author=x y"));
    EXPECT_TRUE(lines.contains("Question=one [General] TestName=*"));
    // The breaks around the answer become blanks and are then trimmed away, leaving "A2=evil" as
    // harmless text behind "A1=".
    EXPECT_TRUE(lines.contains("A1=A2=evil"));
    EXPECT_TRUE(lines.contains("CA=1 2"));
    EXPECT_EQ(lines.count("[Q1]"), 1);
    EXPECT_EQ(lines.count("[General]"), 1);
}

// ---- Editor: round trip ----------------------------------------------------------------

TestDocument richDocument(const QString& pictureRef) {
    // Collects the cases a round trip can damage: letters outside ASCII, long values, quoted
    // values, gaps between answers and a question with nothing in it. A caller that wants the
    // picture back unchanged must pass a reference that already matches the test's file name.
    TestDocument doc;
    doc.TestName = u("Srpski jezik: čćžšđ ČĆŽŠĐ");
    doc.SuggestedTime = "45";
    doc.PassPercent = "75";
    doc.TestCode = "SRP-2";
    doc.Author = u("Jovana Đukić");
    QuestionRecord one;
    // 1024 characters, with the special letter last, so a cut by even one character would lose it.
    one.Question = QString(1023, 'p') + u("š");
    one.Answers = {QString(255, 'a'), "", u("ćao"), "\"u navodnicima\"", "", "'jednostruki'", "", u("đak")};
    one.Type = 0;
    one.CA = "3";
    one.Picture = pictureRef;
    QuestionRecord more;
    more.Question = u("Koje su reči imenice? \"kuća\"");
    more.Answers[1] = u("kuća");
    more.Answers[3] = u("trčati");
    more.Answers[6] = u("žaba");
    more.Type = 1;
    more.CA = "2,7";
    QuestionRecord empty;  // no text, no answers
    doc.Questions = {one, more, empty};
    return doc;
}

TEST(RoundTrip, Cp1250DocumentReadsBackTheSame) {
    TestFolder dir;
    const QString file = dir.filePath("srpski.tst");
    // The folder in the reference fits srpski.tst, so composing rebuilds the same reference and
    // the documents can be compared as a whole.
    const TestDocument doc = richDocument(R"(\srpski_files\slika.jpg)");
    QString error;
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, kSavedAt, file), &error))
        << error.toStdString();

    const QByteArray bytes = dir.read("srpski.tst");
    // Every character here exists in cp1250, so the file is written in that encoding and without a
    // byte order mark.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(toCp1250(u("čćžšđ ČĆŽŠĐ"))));
    EXPECT_TRUE(bytes.endsWith("Picture=\r\n\r\n\r\n"));

    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(file, &back, &error)) << error.toStdString();
    // The date is the only expected difference, because saving always puts its own date there.
    TestDocument expected = doc;
    expected.Date = "03-07-2024";
    EXPECT_EQ(back, expected);
    EXPECT_EQ(back.Questions[0].Question.size(), 1024);
    EXPECT_EQ(back.Questions[0].Answers[0].size(), 255);
    EXPECT_EQ(back.Questions[0].Answers[3], "\"u navodnicima\"");

    // The station sees the same file through its own, shorter reads.
    const QuestionValues station = ReadQuestionValues(file, 1);
    // The editor got all 255 characters of this answer back from the same file; the station gets
    // 254.
    EXPECT_EQ(station.Answers[0], QString(254, 'a'));
    EXPECT_EQ(station.Answers[3], "\"u navodnicima\"");
    EXPECT_EQ(station.Answers[5], "'jednostruki'");
    const auto listed = ReadCatalogueValues(file);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->TestName, doc.TestName);
    EXPECT_EQ(listed->QuestionCount, 3);
}

// A value that really is quoted keeps its quotes through a save and an
// open, in every field the writer writes: the reader takes one pair off.
TEST(RoundTrip, QuotedValuesInEveryField) {
    TestFolder dir;
    const QString file = dir.filePath("navodnici.tst");
    TestDocument doc;
    doc.TestName = u("\"Ispit\"");
    doc.SuggestedTime = "'45'";
    doc.PassPercent = "\"50\"";
    doc.TestCode = "'K-1'";
    doc.Author = u("\"Đorđe\" i \"Mira\"");
    QuestionRecord q;
    q.Question = u("\"Šta je ovo?\"");
    // Single quotes need the same protection as double ones, so the answers use them while other
    // fields use the double kind.
    for (int i = 0; i < 8; ++i)
        q.Answers[i] = QStringLiteral("'odgovor %1'").arg(i + 1);
    q.Type = 1;
    q.CA = "\"1,3\"";
    QuestionRecord plain;
    // One quote character has no partner, so nothing may be taken off. "''" in the next field is a
    // complete pair and would read back as empty if it were not wrapped in another.
    plain.Question = "'";  // a lone quote is no pair
    plain.CA = "''";
    doc.Questions = {q, plain};
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, kSavedAt, file)));

    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(file, &back));
    // Set only after saving, to bring the original in line with the date the writer put into the
    // file.
    doc.Date = "03-07-2024";
    EXPECT_EQ(back, doc);

    // The station reads the same values.
    const auto listed = ReadCatalogueValues(file);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->TestName, doc.TestName);
    EXPECT_EQ(listed->TestCode, doc.TestCode);
    const QuestionValues station = ReadQuestionValues(file, 1);
    EXPECT_EQ(station.Question, q.Question);
    EXPECT_EQ(station.Answers[7], q.Answers[7]);
    EXPECT_EQ(station.CA, q.CA);
}

TEST(RoundTrip, TextBeyondCp1250IsWrittenAsUtf8) {
    TestFolder dir;
    const QString file = dir.filePath("mix.tst");
    TestDocument doc = richDocument(QString());
    // The Cyrillic letters have no cp1250 code, and a single such character switches the whole
    // file to UTF-8, marked at its start. The Latin text around them must come back unchanged as
    // well.
    doc.Author = u("Жарко (ćirilica)");
    doc.Questions[1].Answers[0] = u("€ i ✓");
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, kSavedAt, file)));
    EXPECT_TRUE(dir.read("mix.tst").startsWith("\xEF\xBB\xBF"));

    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(file, &back));
    doc.Date = "03-07-2024";
    EXPECT_EQ(back, doc);
}

TEST(RoundTrip, ZeroQuestions) {
    TestFolder dir;
    const QString file = dir.filePath("empty.tst");
    TestDocument doc;
    doc.TestName = "Prazan";
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, kSavedAt, file)));
    // With no question sections the file ends right after [General]: its last key, the blank line
    // that closes the section, and the final blank line.
    EXPECT_TRUE(dir.read("empty.tst").endsWith("Date=03-07-2024\r\n\r\n\r\n"));
    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(file, &back));
    doc.Date = "03-07-2024";
    EXPECT_EQ(back, doc);
}

TEST(RoundTrip, WhatSavingNormalises) {
    // Line breaks become blanks, answers and general values lose their blanks,
    // a full picture path becomes a reference, the date becomes the save date.
    TestFolder dir;
    const QString file = dir.filePath("norm.tst");
    TestDocument doc;
    doc.TestName = " Ime ";
    doc.Date = "ignored";
    QuestionRecord q;
    q.Question = "prva\r\ndruga\ntreca";
    q.Answers[2] = "  odgovor  ";
    q.Answers[4] = "   ";
    q.Picture = "/home/autor/slike/mapa.gif";
    doc.Questions = {q};
    // Composed for one path but written to another. The picture reference follows the path given
    // to the composer, so it says ispit_files although the file itself is norm.tst.
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, kSavedAt, R"(C:\stari\ispit.tst)")));
    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(file, &back));
    ASSERT_EQ(back.Questions.size(), 1);
    EXPECT_EQ(back.TestName, "Ime");
    EXPECT_EQ(back.Date, "03-07-2024");
    EXPECT_EQ(back.Questions[0].Question, "prva druga treca");
    EXPECT_EQ(back.Questions[0].Answers[2], "odgovor");
    EXPECT_EQ(back.Questions[0].Answers[4], "");
    EXPECT_EQ(back.Questions[0].Picture, R"(\ispit_files\mapa.gif)");
}

// ---- Editor: reading odd files ------------------------------------------------------------

TEST(ReadTestDocument, QuestionCountTable) {
    // The count is rounded to even on ties (2.5 gives 2, 3.5 gives 4), and a negative or
    // unreadable one gives no questions. A count too large for 16 bits cannot be used as a size,
    // so the sections present are counted instead; only [Q1] exists, which gives 1.
    const struct {
        const char* value;
        int questions;
    } cases[] = {{"3", 3}, {"2.5", 2}, {"3.5", 4}, {"-4", 0}, {"", 0}, {"abc", 0},
                 {"1e999", 1}, {"-1e999", 0}, {"40000", 1}};  // beyond 32767: the sections there
    TestFolder dir;
    for (const auto& c : cases) {
        const QString file = dir.writeCp1250(
            "c.tst", general("TestName=T\nQuestionCount=" + u(c.value)) + "[Q1]\nQuestion=prvo\n");
        TestDocument doc;
        ASSERT_TRUE(ReadTestDocument(file, &doc)) << c.value;
        EXPECT_EQ(doc.Questions.size(), c.questions) << c.value;
        // The count decides how many records there are, not the sections: with a count of 3 and
        // only [Q1] in the file, the second record is a default one.
        if (c.questions > 1) {
            EXPECT_EQ(doc.Questions[0].Question, "prvo");
            EXPECT_EQ(doc.Questions[1], QuestionRecord());  // missing section: empty, type 0
        }
    }
}

TEST(ReadTestDocument, MissingFileAndFileWithoutTest) {
    TestFolder dir;
    TestDocument doc;
    // An old value in the target shows that a failed read resets the document, so a caller never
    // goes on with parts of an earlier test.
    doc.TestName = "old";
    QString error;
    EXPECT_FALSE(ReadTestDocument(dir.filePath("nope.tst"), &doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc, TestDocument());

    // Notes, a picture, bytes: no [General] and no question section.
    const QByteArray notATest[] = {QByteArray("\x00\x01\xFFnot a test\r\n", 15),
                                   "Shopping list\r\n- bread\r\n[x] milk\r\n",
                                   QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), QByteArray()};
    for (const QByteArray& bytes : notATest) {
        // Refilled on every pass, since the previous failure has already emptied it.
        doc.TestName = "old";
        const QString file = dir.write("junk.tst", bytes);
        EXPECT_FALSE(ReadTestDocument(file, &doc, &error)) << bytes.toStdString();
        EXPECT_EQ(error, file + " is not a test: it has no [General] section and no question section.");
        EXPECT_EQ(doc, TestDocument());
    }
    // One question section is enough to be a test.
    EXPECT_TRUE(ReadTestDocument(dir.write("q.tst", "[Q1]\r\nQuestion=x\r\n"), &doc, &error));
}

// A file beyond the readers' size bound is not a test: neither listed nor
// opened, and both say why.
TEST(ReadTestDocument, FileBeyondTheSizeBoundIsNotATest) {
    TestFolder dir;
    // The file begins as a valid test and is one byte over the limit, so its size is the only
    // reason to refuse it.
    const QString file = dir.writeSparse(
        "huge.tst", "[General]\r\nTestName=Ogroman\r\nQuestionCount=1\r\n", MaxIniFileBytes + 1);
    TestDocument doc;
    QString error;
    EXPECT_FALSE(ReadTestDocument(file, &doc, &error));
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_TRUE(error.contains("larger than 256 MB")) << error.toStdString();
    EXPECT_EQ(doc, TestDocument());
    QString why;
    EXPECT_FALSE(ReadCatalogueValues(file, &why).has_value());
    EXPECT_EQ(why, "not listed: the file is larger than 256 MB, not a test");
}

// Why a file is not read, as each reader says it: opening it in the
// editor, listing it at the station, checking it.
TEST(ReadTestDocument, EachReaderSaysWhyAFileIsNotRead) {
    TestFolder dir;
    // Writing a file below "folder.tst" makes that name a directory, which gives the case of a
    // path that exists but is no file.
    dir.write("folder.tst/x", "");
    dir.writeSparse("huge.tst", "[General]\r\nTestName=T\r\n", MaxIniFileBytes + 1);
    // The three readers word the same cause differently, and the catalogue reports a directory as
    // not existing. The large file has no text in the "opened" column because its message puts the
    // path in the middle; the branch in the loop builds it.
    const struct {
        const char* name;
        Unread why;
        const char* opened;  // after the path
        const char* listed;
        const char* checked;
    } cases[] = {
        {"nope.tst", Unread::Missing, " does not exist.", "not listed: the file does not exist",
         "no such file"},
        {"folder.tst", Unread::NotAFile, " is not a file.", "not listed: the file does not exist",
         "not a file"},
        {"huge.tst", Unread::TooLarge, "", "not listed: the file is larger than 256 MB, not a test",
         "too large for a test file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(c.name);
        EXPECT_EQ(WhyUnread(file), c.why);
        TestDocument doc;
        QString error;
        EXPECT_FALSE(ReadTestDocument(file, &doc, &error));
        if (c.why == Unread::TooLarge)
            EXPECT_EQ(error, "Cannot open " + file + ": the file is larger than 256 MB, not a test.");
        else
            EXPECT_EQ(error, file + c.opened);
        QString why;
        EXPECT_FALSE(ReadCatalogueValues(file, &why).has_value());
        EXPECT_EQ(why, c.listed);
        const CheckReport report = CheckTestFile(file);
        EXPECT_FALSE(report.readable);
        EXPECT_EQ(report.whyNot, c.checked);
    }
    // Found as the readers find it: another case, the other separator.
    dir.write("Prava.tst", "[General]\r\nTestName=T\r\n");
    // None means the file was found and can be read, here under a name that differs in case and
    // uses a backslash.
    EXPECT_EQ(WhyUnread(dir.path() + "\\PRAVA.TST"), Unread::None);
}

TEST(ReadTestDocument, StoredPathWithBackslashesAndOtherCase) {
    TestFolder dir;
    dir.writeCp1250("Tests/Quiz.TST", general("TestName=Kviz\nQuestionCount=1") + "[Q1]\nA1=da\n");
    TestDocument doc;
    QString error;
    // The path differs from the file on disk in its separator, in the case of the folder and in
    // the case of the name and extension. All have to be bridged for a stored path to open.
    ASSERT_TRUE(ReadTestDocument(dir.path() + "\\tests\\quiz.tst", &doc, &error)) << error.toStdString();
    EXPECT_EQ(doc.TestName, "Kviz");
    ASSERT_EQ(doc.Questions.size(), 1);
    EXPECT_EQ(doc.Questions[0].Answers[0], "da");
}

// The editor keeps long values whole; only its boxes limit typing.
TEST(ReadTestDocument, EditorKeepsLongValuesWholeAndOddTypes) {
    TestFolder dir;
    // The name is far longer than the 254 characters the station keeps and must survive an open
    // whole, or the next save would shorten it. Types follow the usual conversion: 40000 gives 1,
    // "x" gives 0, and 7 is kept although it is an unusual type. [q2] shows that section names
    // match in any case.
    const QString file = dir.writeCp1250(
        "e.tst", general("TestName=" + QString(1100, 'n') + "\nQuestionCount=3") +
                     "[Q1]\nType=40000\nCA=1,2,3\n[q2]\ntype=7\n[Q3]\nType=x\nCA=*\n");
    TestDocument doc;
    ASSERT_TRUE(ReadTestDocument(file, &doc));
    EXPECT_EQ(doc.TestName, QString(1100, 'n'));
    ASSERT_EQ(doc.Questions.size(), 3);
    EXPECT_EQ(doc.Questions[0].Type, 1);
    EXPECT_EQ(doc.Questions[0].CA, "1,2,3");
    EXPECT_EQ(doc.Questions[1].Type, 7);
    EXPECT_EQ(doc.Questions[2].Type, 0);
    EXPECT_EQ(doc.Questions[2].CA, "*");
}

// ---- Editor: what a save would not keep ---------------------------------------------

// The values of a test file as a plain reading sees them: "section/key" ->
// value, section and key in lower case, the first of each name counting.
QMap<QString, QString> plainValues(const QByteArray& bytes) {
    // Does its own line splitting, unquoting and duplicate handling instead of calling the readers
    // under test, so a mistake in them is not repeated here. Only the decoding of the bytes is
    // shared.
    QMap<QString, QString> values;
    QString section;
    QSet<QString> sections;
    // True until the first header, so lines before any section give no values.
    bool skip = true;
    // \r\n comes first in the pattern, so it is taken as one break and not as two.
    for (QString line : DecodeText(bytes).split(QRegularExpression("\r\n|\r|\n"))) {
        line = line.trimmed();
        if (line.startsWith('[') && line.contains(']')) {
            section = line.mid(1, line.indexOf(']') - 1).trimmed().toLower();
            // The check must come before the insert. The other way round, each section would
            // already be in the set and be skipped.
            skip = sections.contains(section);
            sections.insert(section);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (skip || eq < 0 || line.startsWith(';'))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Takes off one matching pair and no more. The length check keeps a lone quote, whose
        // first and last character are the same one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        const QString key = section + '/' + line.left(eq).trimmed().toLower();
        if (!values.contains(key))
            values.insert(key, value);
    }
    return values;
}

// What an open tells, file by file; and where it tells nothing, a save over
// the file keeps every value a reader takes from it (the day of saving aside).
TEST(ReadTestDocument, WhatASaveWouldNotKeepIsTold) {
    const QByteArray head = "[General]\r\nTestName=T\r\nQuestionCount=1\r\n\r\n";
    const QByteArray q1 = "[Q1]\r\nQuestion=Koliko?\r\nA1=jedan\r\nA2=dva\r\nType=0\r\nCA=2\r\nPicture=\r\n";
    // FF FE announces little-endian UTF-16. The units of the string are appended as they lie in
    // memory, two bytes each, which is why the length is doubled.
    QByteArray utf16("\xFF\xFE", 2);
    const QString serbian = u("[General]\r\nTestName=Čačak ђ\r\nQuestionCount=1\r\n[Q1]\r\nQuestion=Šta?\r\n");
    utf16.append(reinterpret_cast<const char*>(serbian.utf16()), serbian.size() * 2);
    // An empty list means the open reports nothing and a save must keep all values. The editor's
    // own first comment line is not reported, other comments are. Questions beyond the count are
    // counted by the sections found, so Q2, Q3 and Q7 are 3, not the 6 that the range would
    // suggest. A type is reported only when its text is no number: "1" in quotes passes, 'x' does
    // not.
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList told;
    } cases[] = {
        {"as the editor writes it", "; Created by Calvedit on 01-02-2024, 10:00:00\r\n" + head + q1, {}},
        {"blank lines and blanks", "\r\n  " + head + "\r\n\r\n" + q1 + "   \r\n", {}},
        {"a question of 1500 characters", head + "[Q1]\r\nQuestion=" + QByteArray(1500, 'q') + "\r\n", {}},
        {"UTF-16", utf16, {}},
        {"comments", "; moje beleške\r\n" + head + q1 + "; kraj\r\n", {"2 comment line(s)"}},
        {"text before the first section", "Ovo je test\r\n" + head + q1, {"1 line(s) before the first section"}},
        {"a section of its own", head + q1 + "[Beleske]\r\nx=1\r\n", {"[Beleske]: a section the format does not have"}},
        {"a question beyond the count", head + q1 + "[Q2]\r\nQuestion=x\r\n",
         {"[Q2]: a question beyond the 1 that QuestionCount names"}},
        {"questions beyond the count", head + q1 + "[Q2]\r\n[Q3]\r\n[Q7]\r\n",
         {"[Q2] to [Q7]: 3 questions beyond the 1 that QuestionCount names"}},
        {"a section twice", head + q1 + "[q1]\r\nQuestion=drugo\r\n", {"a second [q1] section (only the first is read)"}},
        {"a key of its own", head + q1 + "Hint=pogledaj mapu\r\n", {"[Q1] Hint: a key the format does not have"}},
        {"a key twice", head + q1 + "a1=opet\r\n", {"[Q1] a1: a second line of the key (only the first is read)"}},
        {"a line without =", head + q1 + "nastavak pitanja\r\n", {"[Q1] \"nastavak pitanja\": a line without \"=\""}},
        {"a type that is no number", head + "[Q1]\r\nType=jedan\r\n", {"[Q1] Type \"jedan\" is saved as 0"}},
        {"a type in quotes", head + "[Q1]\r\nType=\"1\"\r\n", {}},
        {"a type in quotes that is no number", head + "[Q1]\r\nType='x'\r\n", {"[Q1] Type \"'x'\" is saved as 0"}},
        {"bytes that are no UTF-8", "\xEF\xBB\xBF" + head + "[Q1]\r\nQuestion=a\xFF\xFE" "b\r\n",
         {u("2 byte(s) that are no UTF-8 text, shown as \"\uFFFD\"")}},
    };
    TestFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.write("t.tst", c.bytes);
        TestDocument doc;
        TestReadNotes notes;
        QString error;
        ASSERT_TRUE(ReadTestDocument(file, &doc, &error, &notes)) << error.toStdString();
        EXPECT_EQ(notes.Lost, c.told);
        EXPECT_EQ(notes.LostCount, c.told.size());
        // Files with reported losses end here; only for the others does the open promise that a
        // save keeps everything.
        if (!c.told.isEmpty())
            continue;
        const QByteArray saved = EncodeTestFile(doc, QDateTime(QDate(2024, 3, 7), QTime(9, 0)), file);
        QMap<QString, QString> before = plainValues(c.bytes), after = plainValues(saved);
        // Saving sets its own date, so the old one cannot be expected to survive.
        before.remove("general/date");
        // Compares in one direction only, because a save may add keys that the file did not have,
        // such as an empty Author. The "<missing>" default tells a dropped key from one whose
        // value is empty.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(after.value(it.key(), "<missing>"), it.value()) << it.key().toStdString();
    }
    // The loop shows that UTF-16 loses nothing on saving; this checks that the letters themselves
    // were decoded correctly.
    TestDocument doc;
    ASSERT_TRUE(ReadTestDocument(dir.write("u.tst", utf16), &doc));
    EXPECT_EQ(doc.TestName, u("Čačak ђ"));
    EXPECT_EQ(doc.Questions.value(0).Question, u("Šta?"));
}

}  // namespace
