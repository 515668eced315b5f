// Question banks: Aiken and GIFT read with every form the station can ask
// and the ones it cannot, and a test exported to GIFT and imported back.
#include "questionbank.h"
#include "testfolder.h"
#include "testformat.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace calvex;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

QuestionRecord question(qint16 type, const char* text, const QStringList& answers, const char* ca) {
    QuestionRecord q;
    q.Type = type;
    q.Question = u(text);
    for (int i = 0; i < answers.size(); ++i)
        q.Answers[i] = answers.at(i);
    q.CA = u(ca);
    return q;
}

struct Skip {
    int line;
    const char* reason;
};

void expectSkipped(const BankImport& bank, const QVector<Skip>& expected) {
    ASSERT_EQ(bank.skipped.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(bank.skipped[i].line, expected[i].line) << i;
        EXPECT_EQ(bank.skipped[i].reason, u(expected[i].reason)) << i;
    }
}

TEST(Aiken, EverySupportedFormAndTheSkippedOnes) {
    const QString text = u(
        "Koji je glavni grad Srbije?\n"       // 1
        "A. Niš\n"
        "B. Beograd\n"
        "C. Novi Sad\n"
        "ANSWER: B\n"
        "\n"
        "Koliko je 2 + 2?\r\n"                // 7: CR LF ends, ")" after the letter
        "A) 3\r\n"
        "B)  4 \r\n"
        "answer:b\r\n"
        "\n"
        "Pitanje napisano\n"                   // 12: a question over two lines
        "u dva reda?\n"
        "A. Da\n"
        "B. Ne\n"
        "ANSWER: A\n"
        "Odmah sledeće pitanje?\n"             // 17: no blank line before it
        "A. Da\n"
        "B. Ne\n"
        "ANSWER: B\n"
        "\n"
        "Devet odgovora?\n"                    // 22
        "A. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\nI. 9\n"
        "ANSWER: A\n"
        "\n"
        "Bez reda sa odgovorom?\n"             // 34
        "A. x\n"
        "B. y\n"
        "\n"
        "Slovo koje ne postoji?\n"             // 38
        "A. x\n"
        "B. y\n"
        "ANSWER: D\n"
        "\n"
        "Prazan odgovor?\n"                    // 43
        "A.\n"
        "B. y\n"
        "ANSWER: B\n"
        "\n"
        "Samo tekst\n"                         // 48
        "ANSWER: A\n"
        "Bez odgovora posle teksta\n"          // 50
        "A. a\n"
        "B. b\n"
        "Novo pitanje bez praznog reda?\n"     // 53
        "A. prvi\n"
        "B. drugi\n"
        "ANSWER: B\n"
        "\n"
        "Osam odgovora?\n"                     // 58: the most the station shows
        "A. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\n"
        "ANSWER: H\n");
    const BankImport bank = ReadAiken(text);
    const QVector<QuestionRecord> expected = {
        question(0, "Koji je glavni grad Srbije?", {u("Niš"), "Beograd", "Novi Sad"}, "2"),
        question(0, "Koliko je 2 + 2?", {"3", "4"}, "2"),
        question(0, "Pitanje napisano u dva reda?", {"Da", "Ne"}, "1"),
        question(0, "Odmah sledeće pitanje?", {"Da", "Ne"}, "2"),
        question(0, "Novo pitanje bez praznog reda?", {"prvi", "drugi"}, "2"),
        question(0, "Osam odgovora?", {"1", "2", "3", "4", "5", "6", "7", "8"}, "8"),
    };
    EXPECT_EQ(bank.questions, expected);
    expectSkipped(bank, {{22, "more than eight answers"},
                         {34, "no ANSWER line"},
                         {38, "ANSWER D is none of the answers"},
                         {43, "an empty answer"},
                         {48, "no answers"},
                         {50, "no ANSWER line"}});
    EXPECT_EQ(bank.skipped[1].excerpt, "Bez reda sa odgovorom?");
}

TEST(Gift, EverySupportedFormAndTheSkippedOnes) {
    const QString text = u(
        "// Banka pitanja za proveru\n"                                              // 1
        "$CATEGORY: $course$/Geografija\n"
        "\n"
        "::Naslov::Koji je glavni grad Srbije? {=Beograd ~Niš ~Novi Sad}\n"          // 4
        "\n"
        "Koje reke teku\n"                                                           // 6
        "kroz Beograd? {\n"
        "  ~%50%Sava #Tačno, Sava.\n"
        "  ~%50%Dunav\n"
        "  ~%-100%Tisa #Ne.\n"
        "  ####Sava i Dunav.\n"
        "}\n"
        "\n"
        "[html]<p>Koji je znak <b>manji</b> od &lt;?</p> {=&amp; ~<i>veće</i>}\n"  // 14
        "\n"
        "Leonardo da Vinči je naslikao {~Guerniku =Mona Lizu} u 16. veku.\n"        // 16
        "\n"
        "Znaci \\= \\~ \\{zagrade\\} \\# i 1\\:2\\nkraj? {=da ~ne \\= možda ~a\\\\b}\n"  // 18
        "\n"
        "Jedan uz težinu {~%100%a ~%-100%b}\n"                                       // 20
        "\n"
        "Dva sa znakom jednakosti {=a =b ~c}\n"                                      // 22
        "\n"
        "Pola poena {~%50%a ~b ~c}\n"                                                // 24
        "\n"
        "::T/F:: Zemlja je okrugla. {T}\n"                                           // 26
        "\n"
        "Netačno je. {FALSE#Ne.}\n"                                                  // 28
        "\n"
        "Koliko je 2+2? {#4}\n"                                                      // 30
        "\n"
        "Napišite esej. {}\n"                                                        // 32
        "\n"
        "Glavni grad Francuske je {=Pariz =pariz}.\n"                                // 34
        "\n"
        "Povežite: {=Srbija -> Beograd =Francuska -> Pariz =Italija -> Rim}\n"      // 36
        "\n"
        "Devet: {=1 ~2 ~3 ~4 ~5 ~6 ~7 ~8 ~9}\n"                                      // 38
        "\n"
        "[html]Slika <img src=\"@@PLUGINFILE@@/x.png\"> {=a ~b}\n"                   // 40
        "\n"
        "Bez tačnog {~a ~b}\n"                                                       // 42
        "\n"
        "Samo opis, bez odgovora.\n"                                                 // 44
        "\n"
        "Prazan odgovor {=a ~}\n"                                                    // 46
        "\n"
        "Bez kraja {=a ~b\n");                                                       // 48
    const BankImport bank = ReadGift(text);
    const QVector<QuestionRecord> expected = {
        question(0, "Koji je glavni grad Srbije?", {"Beograd", u("Niš"), "Novi Sad"}, "1"),
        question(1, "Koje reke teku kroz Beograd?", {"Sava", "Dunav", "Tisa"}, "1,2"),
        question(0, "Koji je znak manji od <?", {"&", u("veće")}, "1"),
        question(0, "Leonardo da Vinči je naslikao _____ u 16. veku.", {"Guerniku", "Mona Lizu"}, "2"),
        question(0, "Znaci = ~ {zagrade} # i 1:2 kraj?", {"da", u("ne = možda"), "a\\b"}, "1"),
        question(1, "Jedan uz težinu", {"a", "b"}, "1"),
        question(1, "Dva sa znakom jednakosti", {"a", "b", "c"}, "1,2"),
        question(1, "Pola poena", {"a", "b", "c"}, "1"),
    };
    ASSERT_EQ(bank.questions.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(bank.questions[i], expected[i]) << i << " " << bank.questions[i].Question.toStdString();
    expectSkipped(bank, {{26, "a true/false question"},
                         {28, "a true/false question"},
                         {30, "a numerical question"},
                         {32, "an essay question"},
                         {34, "a short-answer question"},
                         {36, "a matching question"},
                         {38, "more than eight answers"},
                         {40, "an image"},
                         {42, "no right answer"},
                         {44, "no answers (a description)"},
                         {46, "an empty answer"},
                         {48, "no \"}\" closes the answers"}});
    EXPECT_EQ(bank.skipped[0].excerpt, "Zemlja je okrugla.");  // the title is not the question
}

TEST(QuestionBank, TextIsUtf8OrCodePage1250) {
    EXPECT_EQ(DecodeBankText("\xEF\xBB\xBF\xC5\xA0ta?"), u("Šta?"));
    EXPECT_EQ(DecodeBankText("\xC5\xA0ta?"), u("Šta?"));
    EXPECT_EQ(DecodeBankText("\x8Ata?"), u("Šta?"));  // not UTF-8: code page 1250
}

// A test the way the editor writes it, with what GIFT must escape and what
// the station judges.
TestDocument sampleTest() {
    TestDocument doc;
    doc.TestName = u("Provera čćž");
    doc.TestCode = "PR-2";
    doc.Questions = {
        question(0, "Koji je glavni grad Srbije?", {u("Niš"), "Beograd", "Novi Sad"}, "2"),
        question(1, "Koje reke teku kroz Beograd?", {"Sava", "Dunav", "Tisa", "Morava"}, "1,2"),
        question(1, "Samo jedan tačan, a više mogućih?", {"a", "b"}, "2"),
        question(1, "Tri od osam", {"1", "2", "3", "4", "5", "6", "7", "8"}, "2,5,8"),
        question(0, "Znaci = ~ {a} # 1:2 \\ i \"navodnici\"  sa  dva razmaka?",
                 {"x = y", "~z", "#1", "{}", "a:b", "c\\d", "\"citat\""}, "7"),
        question(0, "Procenat 50% nije težina", {"5%", "a %10% b"}, "1"),
    };
    return doc;
}

TEST(QuestionBank, ExportThenImportGivesTheSameQuestions) {
    TestFolder dir;
    const TestDocument doc = sampleTest();
    const QString original = dir.filePath("provera.tst");
    ASSERT_TRUE(WriteTestFile(original, ComposeTestFile(doc, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), original)));

    ToolRun r = tool({"export", "gift", original, "-o", dir.filePath("provera.gift")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    r = tool({"import", "gift", dir.filePath("provera.gift"), "-o", dir.filePath("nazad.tst")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, dir.filePath("nazad.tst") + ": 6 question(s) imported, 0 skipped\n");

    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(dir.filePath("nazad.tst"), &back));
    EXPECT_EQ(back.Questions, doc.Questions);
    EXPECT_EQ(back.TestName, "provera");  // the input's name, unless --name gives one
}

TEST(QuestionBank, ExportJudgesAsTheStationAndLeavesOutWhatGiftCannotHold) {
    TestFolder dir;
    TestDocument doc;
    doc.TestName = "Izvoz";
    doc.Questions = {
        question(0, "Prvi broj vredi", {"a", "b", "c", "d", "e"}, "2,5"),
        question(0, "CA bez ponuđenog", {"a", "b"}, "3"),
        question(1, "Obeležen neponuđen", {"a", "b", "", "d"}, "1,3"),
        question(1, "Niko tačan", {"a", "b"}, ""),
        question(0, "Sa slikom", {"a", "b"}, "1"),
        question(1, "Dva od tri", {"a", "b", "c"}, "1,3"),
    };
    doc.Questions[4].Picture = "slika.gif";
    const QString file = dir.filePath("izvoz.tst");
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), file)));
    const ToolRun r = tool({"export", "gift", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "// Izvoz\n\n"
                     "Prvi broj vredi {\n~a\n=b\n~c\n~d\n~e\n}\n\n"
                     "Sa slikom {\n=a\n~b\n}\n\n"
                     "Dva od tri {\n~%50%a\n~%-100%b\n~%50%c\n}\n\n");  // shares of the right answers
    EXPECT_EQ(r.err, file + ": [Q2] left out: no right answer among the answers offered\n" +
                         file + ": [Q3] left out: no right answer among the answers offered\n" +
                         file + ": [Q4] left out: no right answer among the answers offered\n" +
                         file + ": [Q5] picture left out\n");
}

TEST(QuestionBank, ImportWritesWhatTheEditorWrites) {
    TestFolder dir;
    const QString bank = dir.write("banka.txt", u("Koji je glavni grad Srbije?\nA. Niš\nB. Beograd\nANSWER: B\n\n"
                                                  "Devet?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\nI. 9\n"
                                                  "ANSWER: A\n")
                                                    .toUtf8());
    const QString out = dir.filePath("tests/banka.tst");
    QDir().mkpath(dir.filePath("tests"));
    const ToolRun r = tool({"import", "aiken", bank, "-o", out, "--name", u("Glavni gradovi")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, bank + ":6: skipped, more than eight answers: \"Devet?\"\n" + out +
                         ": 1 question(s) imported, 1 skipped\n");

    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The saving time stands in the first line; the rest follows from it.
    const auto m = QRegularExpression("^; Created by Calvedit on (\\d\\d-\\d\\d-\\d{4}), (\\d\\d:\\d\\d:\\d\\d)\r\n")
                       .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(m.hasMatch()) << bytes.left(60).toStdString();
    const QDateTime saved(QDate::fromString(m.captured(1), "MM-dd-yyyy"), QTime::fromString(m.captured(2), "HH:mm:ss"));
    TestDocument expected;
    expected.TestName = u("Glavni gradovi");
    expected.Questions = {question(0, "Koji je glavni grad Srbije?", {u("Niš"), "Beograd"}, "2")};
    EXPECT_EQ(bytes, EncodeTestFile(expected, saved, out));
}

TEST(QuestionBank, BadInvocations) {
    TestFolder dir;
    const QString bank = dir.write("b.gift", "Pitanje {=a ~b}\n");
    const QString empty = dir.write("prazno.gift", "// samo komentar\nOpis.\n");
    const QString test = dir.writeCp1250("t.tst", "[General]\nTestName=T\nQuestionCount=0\n");
    const QString notTest = dir.writeCp1250("n.txt", "[Other]\nx=1\n");
    const QList<QStringList> cases = {
        {"import"},
        {"import", "gift", bank},
        {"import", "moodle", bank, "-o", dir.filePath("x.tst")},
        {"import", "gift", dir.filePath("nema.gift"), "-o", dir.filePath("x.tst")},
        {"import", "gift", bank, "-o"},
        {"import", "gift", bank, "-o", dir.filePath("x.tst"), "--shuffle"},
        {"import", "gift", empty, "-o", dir.filePath("x.tst")},
        {"import", "gift", bank, "-o", dir.filePath("no/such/folder/x.tst")},
        {"export"},
        {"export", "aiken", test},
        {"export", "gift", notTest},
        {"export", "gift", dir.filePath("nema.tst")},
        {"export", "gift", test, "-o", dir.filePath("no/such/folder/x.gift")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = tool(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("calvextool: "));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.tst")));
}

TEST(QuestionBank, DemoBanksImportAndCheckWithoutErrors) {
    TestFolder dir;
    const QString demo = QStringLiteral(CALVEX_SOURCE_DIR "/content/import/");
    const struct {
        const char* format;
        const char* file;
        int imported, skipped;
    } banks[] = {{"aiken", "istorija-aiken.txt", 5, 0}, {"gift", "priroda.gift", 5, 1}};
    for (const auto& b : banks) {
        SCOPED_TRACE(b.file);
        const QString out = dir.filePath(QString::fromLatin1(b.file) + ".tst");
        ToolRun r = tool({"import", b.format, demo + b.file, "-o", out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(QStringLiteral(": %1 question(s) imported, %2 skipped\n").arg(b.imported).arg(b.skipped)))
            << r.out.toStdString();
        r = tool({"check", out});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.endsWith(" 0 error(s), 2 warning(s)\n")) << r.out.toStdString();  // time and pass mark
    }
}

}  // namespace
