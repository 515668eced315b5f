// SPDX-License-Identifier: GPL-3.0-or-later
// calvextool check: one bad file per fault, read as the station and the
// editor read it, and the demo tests found clean.
#include "testcheck.h"
#include "testfolder.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace calvex;

namespace {

// Checks the test file checker from both ends. CheckTestFile() is called on files made from one
// clean text, each with a single fault put in by text replacement, and its findings are compared
// as printed lines; further cases vary the encoding of that same text. The command line tool is
// then run on folders and files to pin its output, its exit status and what goes to the error
// output. Since every case starts from the clean text, that text must itself give no finding.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kClean =
    "; Created by Calvedit on 05-20-2025, 10:15:00\n"
    "[General]\n"
    "TestName=Provera\n"
    "QuestionCount=2\n"
    "SuggestedTime=10\n"
    "PassPercent=50\n"
    "TestCode=PR-1\n"
    "Author=N. N.\n"
    "Date=05-20-2025\n"
    "\n"
    "[Q1]\n"
    "Question=Koji je glavni grad Srbije?\n"
    "A1=Niš\n"
    "A2=Beograd\n"
    "Type=0\n"
    "CA=2\n"
    "Picture=\\provera_files\\grb.gif\n"
    "\n"
    "[Q2]\n"
    "Question=Koje reke teku kroz Beograd?\n"
    "A1=Sava\n"
    "A2=Dunav\n"
    "A3=Tisa\n"
    "Type=1\n"
    "CA=1,2\n"
    "Picture=\n"
    "\n";

// One row of the table: a replacement in the clean text and the only finding it may cause.
struct Fault {
    const char* what;
    const char* from;  // replaced in the clean text ...
    QString to;        // ... by this
    // "%1" in the text stands for the temporary folder, which is known only when the row is run.
    const char* line;  // the one finding, after "provera.tst: "; "" for none
};

// Where a line is to vanish, its "\n" is part of the searched text; otherwise an empty line would
// stay behind. The last rows look like faults but must give no finding, which guards against a
// checker stricter than the programs that read the file.
QVector<Fault> faults() {
    return {
        // Errors.
        {"no TestName", "TestName=Provera\n", "",
         "[General] error: the station will not list this test: no TestName in [General]"},
        {"TestName is *", "TestName=Provera", "TestName=*",
         "[General] error: the station will not list this test: TestName is \"*\""},
        {"count above the sections", "QuestionCount=2", "QuestionCount=4",
         "[General] error: QuestionCount is 4, above the question sections present: [Q3] to [Q4] missing"},
        {"a section missing in the middle", "[Q2]", "[Q3]",
         "[General] error: QuestionCount is 2, above the question sections present: [Q2] missing"},
        {"count at 32767, sections missing", "QuestionCount=2", "QuestionCount=32767",
         "[General] error: QuestionCount is 32767, above the question sections present: [Q3] to [Q32767] missing"},
        {"count above 32767", "QuestionCount=2", "QuestionCount=40000",
         "[General] error: QuestionCount \"40000\" is above 32767: the station reads it as 0 and cannot start "
         "the test"},
        {"no count", "QuestionCount=2\n", "",
         "[General] error: QuestionCount (empty or missing): the test has no questions and cannot be started"},
        {"no question text", "Question=Koji je glavni grad Srbije?", "Question=",
         "[Q1] error: no question text"},
        {"all answers empty", "A1=Sava\nA2=Dunav\nA3=Tisa\n", "A1=\nA2=  \n",
         "[Q2] error: no answers: A1 to A8 are all empty or missing"},
        {"one answer: CA not offered", "CA=2\n", "CA=3\n", "[Q1] error: CA names answer 3, which is not offered"},
        {"one answer: CA no number", "CA=2\n", "CA=drugi\n",
         "[Q1] error: CA \"drugi\" names no answer from 1 to 8: no answer can be right"},
        {"one answer: no CA", "CA=2\n", "", "[Q1] error: no CA: no answer can be right"},
        {"more answers: marks one not offered", "CA=1,2\n", "CA=1,2,5\n",
         "[Q2] error: CA marks answer 5, which is not offered: the answer can never be right"},
        {"more answers: none marked", "CA=1,2\n", "CA=\n", "[Q2] error: no offered answer is marked correct in CA"},
        {"picture not there", "grb.gif", "nema.gif",
         "[Q1] error: picture \"\\provera_files\\nema.gif\" is not there (%1/provera_files/nema.gif)"},
        // Warnings.
        {"picture in another case", "grb.gif", "GRB.gif",
         "[Q1] warning: picture \"\\provera_files\\GRB.gif\" is found only under another letter case: "
         "%1/provera_files/grb.gif"},
        {"question cut by the station", "Question=Koje reke teku kroz Beograd?",
         "Question=" + QString(300, 'r'),
         "[Q2] warning: Question has 300 characters; the station reads the first 254"},
        {"answer the station cuts", "A1=Sava", "A1=" + QString(1100, 's'),
         "[Q2] warning: A1 has 1100 characters; the station reads the first 254"},
        {"test name cut", "TestName=Provera", "TestName=" + QString(260, 'p'),
         "[General] warning: TestName has 260 characters; the station reads the first 254"},
        {"time above 299", "SuggestedTime=10", "SuggestedTime=300",
         "[General] warning: SuggestedTime \"300\" is not a whole number from 1 to 299; the station takes 300"},
        {"time not a number", "SuggestedTime=10", "SuggestedTime=deset",
         "[General] warning: SuggestedTime \"deset\" is not a whole number from 1 to 299; the station takes 0"},
        {"time with decimals", "SuggestedTime=10", "SuggestedTime=20.5",
         "[General] warning: SuggestedTime \"20.5\" is not a whole number from 1 to 299; the station takes 20"},
        {"time zero", "SuggestedTime=10", "SuggestedTime=0",
         "[General] warning: SuggestedTime \"0\" is not a whole number from 1 to 299; the station takes 0"},
        {"no pass mark", "PassPercent=50\n", "",
         "[General] warning: PassPercent (empty or missing) is not a whole number from 0 to 100; the station "
         "takes 0"},
        {"pass mark above 100", "PassPercent=50", "PassPercent=101",
         "[General] warning: PassPercent \"101\" is not a whole number from 0 to 100; the station takes 101"},
        {"pass mark negative", "PassPercent=50", "PassPercent=-5",
         "[General] warning: PassPercent \"-5\" is not a whole number from 0 to 100; the station takes -5"},
        // As the readers take them: no finding.
        {"one answer: CA counts by its first number", "CA=2\n", "CA=2,7\n", ""},
        {"more answers: one number", "CA=1,2\n", "CA=2\n", ""},
        {"answers with a gap", "A2=Dunav\nA3=Tisa\nType=1\nCA=1,2", "A3=Tisa\nType=1\nCA=1,3", ""},
        {"bounds of the numbers", "SuggestedTime=10\nPassPercent=50", "SuggestedTime=299\nPassPercent=0", ""},
        {"quoted and padded values", "TestName=Provera", "TestName =  \"Provera\" ", ""},
        {"section names in another case", "[Q2]", "[q2]", ""},
        {"test name of 254 characters", "TestName=Provera", "TestName=" + QString(254, 'p'), ""},
    };
}

TEST(Check, EachBadFileGivesItsOneFinding) {
    for (const Fault& f : faults()) {
        SCOPED_TRACE(f.what);
        TestFolder dir;
        // The picture of Q1 has to exist, or each row would bring a second finding about it.
        dir.write("provera_files/grb.gif", "GIF89a\x01\x00\x01\x00\x00");
        QString text = u(kClean);
        // A replacement that finds nothing would leave the clean text, and the rows that expect no
        // finding would then pass without testing anything.
        ASSERT_TRUE(text.contains(u(f.from)));
        text.replace(u(f.from), f.to);
        const QString file = dir.writeCp1250("provera.tst", text);
        const CheckReport report = CheckTestFile(file);
        ASSERT_TRUE(report.readable);
        QStringList lines;
        for (const CheckFinding& finding : report.findings)
            lines.append(FindingLine("provera.tst", finding));
        const QString expected = u(f.line).replace("%1", dir.path());
        // The complete lists are compared, so an extra finding fails the row just as a missing or
        // differently worded one does.
        EXPECT_EQ(lines, expected.isEmpty() ? QStringList() : QStringList{"provera.tst: " + expected});
    }
}

TEST(Check, CodePageFindings) {
    TestFolder dir;
    dir.write("provera_files/grb.gif", "GIF89a");
    // Line ends become CR LF before encoding; the line number expected below also shows that such
    // a pair counts as one line end.
    const QByteArray clean = toCp1250(u(kClean).replace("\n", "\r\n"));

    // A byte code page 1250 has no character for, in the second question.
    QByteArray odd = clean;
    // Two bad bytes on one line, to be reported together in a single finding, in the order in
    // which they stand.
    odd.replace("Tisa", "Ti\x98sa\x81");
    CheckReport report = CheckTestFile(dir.write("provera.tst", odd));
    // Asserted because the finding is then read by index.
    ASSERT_EQ(report.findings.size(), 1);
    EXPECT_EQ(FindingLine("t", report.findings[0]),
              "t: [Q2] warning: line 23: byte 0x98, 0x81 is no character of code page 1250");

    // Written as UTF-8 without its mark: Serbian letters would show garbled.
    const QByteArray utf8 = u(kClean).replace("\n", "\r\n").toUtf8();
    // In UTF-8 the "š" of "Niš" is the bytes 0xC5 0xA1. Both are characters of code page 1250, "Ĺ"
    // and "ˇ", so the bytes can be read without an error and only the meaning is lost; hence a
    // warning about the whole file, with no section named.
    report = CheckTestFile(dir.write("provera.tst", utf8));
    ASSERT_EQ(report.findings.size(), 1);
    EXPECT_EQ(FindingLine("t", report.findings[0]),
              u("t: warning: the file is UTF-8 without a byte-order mark; both programs read it as code page "
                "1250, so \"š\" shows as \"Ĺˇ\""));

    // With the mark it is a file both programs read as meant.
    report = CheckTestFile(dir.write("provera.tst", "\xEF\xBB\xBF" + utf8));
    EXPECT_TRUE(report.findings.isEmpty()) << FindingLine("t", report.findings.value(0)).toStdString();

    // So is UTF-16, whose bytes are no code page 1250 text to judge: "Ґ"
    // (U+0490) is the bytes 0x90 0x04.
    QString withGhe = u(kClean).replace("\n", "\r\n");
    // Read byte by byte, the 0x90 of this letter would be no character of code page 1250, so a
    // checker that ignored the UTF-16 mark would report it.
    withGhe.replace(QStringLiteral("Tisa"), QStringLiteral("Ti\u0490sa"));
    QByteArray utf16("\xFF\xFE");
    // utf16() gives the units in the machine's own byte order, which fits the FF FE mark on a
    // little-endian machine. The size is doubled because each unit takes two bytes.
    utf16.append(reinterpret_cast<const char*>(withGhe.utf16()), withGhe.size() * 2);
    report = CheckTestFile(dir.write("provera.tst", utf16));
    EXPECT_TRUE(report.findings.isEmpty()) << FindingLine("t", report.findings.value(0)).toStdString();
}

TEST(Check, DemoTestsAreClean) {
    const ToolRun r = tool({"check", QStringLiteral(CALVEX_SOURCE_DIR "/content/tests")});
    EXPECT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
    // The number of files is part of the expected text, so adding or removing a demo test means
    // changing it here.
    EXPECT_EQ(r.out, "3 test file(s): 0 error(s), 0 warning(s)\n");
}

TEST(Check, ExitStatusAndLines) {
    TestFolder dir;
    dir.write("tests/provera_files/grb.gif", "GIF89a");
    const QString clean = dir.writeCp1250("tests/provera.tst", u(kClean));
    // Without the picture, because the files made from this text lie in folders that have no
    // provera_files beside them and would otherwise get an error as well.
    const QString plain = u(kClean).replace("\\provera_files\\grb.gif", "");
    // Lies in a sub-folder and ends in .TST, so the run on the folder must search below it and
    // ignore the extension's case. plain is copied first because replace() changes the string it
    // is called on.
    const QString warned =
        dir.writeCp1250("tests/sub/vreme.TST", QString(plain).replace("SuggestedTime=10", "SuggestedTime=0"));
    const QString broken = dir.writeCp1250(
        "bad/prazno.tst", QString(plain).replace("Question=Koji je glavni grad Srbije?", "Question="));
    QDir().mkpath(dir.filePath("empty"));

    ToolRun r = tool({"check", dir.filePath("tests")});
    EXPECT_EQ(r.status, 0);  // warnings alone pass
    // The clean file gets no line of its own but is counted in the total of 2.
    EXPECT_EQ(r.out.toStdString(), (warned + ": [General] warning: SuggestedTime \"0\" is not a whole number from 1 to 299; the "
                              "station takes 0\n"
                              "2 test file(s): 0 error(s), 1 warning(s)\n").toStdString());

    // Files may be named directly instead of through their folder; one error among them is enough
    // for status 1.
    r = tool({"check", clean, broken});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.toStdString(),
              (broken + ": [Q1] error: no question text\n2 test file(s): 1 error(s), 0 warning(s)\n").toStdString());

    const QString missing = dir.filePath("nema.tst");
    r = tool({"check", broken, missing, dir.filePath("empty")});
    EXPECT_EQ(r.status, 2);  // a file that cannot be read outweighs the errors
    // The empty folder is reported before the missing file, although it was named after it.
    EXPECT_EQ(r.err.toStdString(), ("calvextool: " + dir.filePath("empty") + ": no test files (*.tst)\n"
                                    "calvextool: " + missing + ": no such file\n").toStdString());
    // The file that could be read is still checked and reported, so one bad path does not hide the
    // findings of the others.
    EXPECT_TRUE(r.out.startsWith(broken + ": [Q1] error: no question text\n"));

    // Status 2 also stands for a wrong call: here nothing to check is named, and below an unknown
    // option is refused although the file beside it is clean.
    r = tool({"check"});
    EXPECT_EQ(r.status, 2);
    r = tool({"check", clean, "--strict"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "calvextool: unknown option --strict\n");
}

}  // namespace
