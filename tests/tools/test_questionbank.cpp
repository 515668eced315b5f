// SPDX-License-Identifier: GPL-3.0-or-later
// Question banks: Aiken and GIFT read as the platforms that write them read
// them, one snippet per case, and the tool's import and export around them.
#include "questionbank.h"
#include "bankfixtures.h"
#include "qtprint.h"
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

// Answers fill the slots from index 0, while CA counts from 1, so CA "2" means answers[1]. An
// empty string in the list leaves a gap at its place, which the export test needs. Fields not set
// here keep their defaults, and whole records are compared later.
QuestionRecord question(qint16 type, const char* text, const QStringList& answers, const char* ca) {
    QuestionRecord q;
    q.Type = type;
    q.Question = u(text);
    for (int i = 0; i < answers.size(); ++i)
        q.Answers[i] = answers.at(i);
    q.CA = u(ca);
    return q;
}

// Everything a read gives, in one list: the questions, then "skip LINE:
// reason" and "note LINE: reason".
QStringList outcome(const BankImport& bank) {
    QStringList all;
    for (const QuestionRecord& q : bank.questions)
        all.append(describe(q));
    // The reason goes in with the last arg(), so a percent sign in it cannot be taken for a
    // marker.
    for (const BankNote& n : bank.skipped)
        all.append(QStringLiteral("skip %1: %2").arg(n.line).arg(n.reason));
    for (const BankNote& n : bank.notes)
        all.append(QStringLiteral("note %1: %2").arg(n.line).arg(n.reason));
    return all;
}

// One snippet and the list that outcome() must give for it; questions come before skips and notes,
// whatever their order in the input.
struct Case {
    const char* input;
    QStringList expected;
};

// Six characters more than the 254 that the station shows, and with no blanks that a reader might
// trim or fold.
const QString LongText = QString(260, QLatin1Char('x'));

TEST(Aiken, Snippets) {
    const Case cases[] = {
        {"Koji je glavni grad Srbije?\nA. Niš\nB. Beograd\nC. Novi Sad\nANSWER: B\n",
         {u("0|Koji je glavni grad Srbije?|1=Niš|2=Beograd|3=Novi Sad|CA=2")}},
        {"Koliko je 2 + 2?\r\nA) 3\r\nB)  4 \r\nanswer:b\r\n", {"0|Koliko je 2 + 2?|1=3|2=4|CA=2"}},
        {"Pitanje napisano\nu dva reda?\nA. Da\nB. Ne\nANSWER: A\n", {"0|Pitanje napisano u dva reda?|1=Da|2=Ne|CA=1"}},
        {"Prvo?\nA. a\nB. b\nANSWER: B\nDrugo?\nA. c\nB. d\nANSWER: A\n",
         {"0|Prvo?|1=a|2=b|CA=2", "0|Drugo?|1=c|2=d|CA=1"}},
        // The blank after the letter may be missing.
        {"Bez razmaka?\nA)prvi\nB)drugi\nANSWER: B\n", {"0|Bez razmaka?|1=prvi|2=drugi|CA=2"}},
        {"Bez razmaka?\nA.prvi\nB.drugi\nC.  treći\nANSWER: C\n", {u("0|Bez razmaka?|1=prvi|2=drugi|3=treći|CA=3")}},
        // ... but then only the letter due next is an answer.
        {"Ko je bio prvi\nU.S. predsednik?\nA. Vašington\nB. Linkoln\nANSWER: A\n",
         {u("0|Ko je bio prvi U.S. predsednik?|1=Vašington|2=Linkoln|CA=1")}},
        {"Jedan odgovor?\nA. samo\nANSWER: A\n", {"skip 1: fewer than two answers"}},
        {"Samo tekst\nANSWER: A\n", {"skip 1: fewer than two answers"}},
        {"Devet?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\nI. 9\nANSWER: A\n",
         {"skip 1: more than eight answers"}},
        // The most the station shows.
        {"Osam odgovora?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\nANSWER: H\n",
         {"0|Osam odgovora?|1=1|2=2|3=3|4=4|5=5|6=6|7=7|8=8|CA=8"}},
        {"Bez reda sa odgovorom?\nA. x\nB. y\n\nSledeće?\nA. a\nB. b\nANSWER: A\n",
         {"0|Sledeće?|1=a|2=b|CA=1", "skip 1: no ANSWER line"}},
        {"Slovo koje ne postoji?\nA. x\nB. y\nANSWER: D\n", {"skip 1: ANSWER D is none of the answers"}},
        {"Prazan odgovor?\nA.\nB. y\nANSWER: B\n", {"skip 1: an empty answer"}},
        {"Bez odgovora posle teksta\nA. a\nB. b\nNovo pitanje?\nA. prvi\nB. drugi\nANSWER: B\n",
         {"0|Novo pitanje?|1=prvi|2=drugi|CA=2", "skip 1: no ANSWER line"}},
        // Stray lines are reported and kept out of the next question.
        {"A. zalutao\nANSWER: A\nPravo pitanje?\nA. x\nB. y\nANSWER: B\n",
         {"0|Pravo pitanje?|1=x|2=y|CA=2", "skip 1: an answer line outside a question",
          "skip 2: an ANSWER line outside a question"}},
        {"P?\nA. x\nB. y\nANSWER: A\nC. višak\nANSWER: C\n",
         {"0|P?|1=x|2=y|CA=1", u("skip 5: an answer line outside a question"),
          "skip 6: an ANSWER line outside a question"}},
        {"Slika <img src=\"x.png\">?\nA. x\nB. y\nANSWER: A\n", {"skip 1: a picture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(outcome(ReadAiken(u(c.input))), c.expected);
    }
    // A question that is too long is still imported, with a note. Here mid(1) drops the question
    // itself from the list and leaves the note to compare.
    const BankImport longOne = ReadAiken(LongText + "\nA. a\nB. b\nANSWER: A\n");
    EXPECT_EQ(outcome(longOne).mid(1),
              QStringList{"note 1: the station shows only the first 254 characters of the question"});
}

TEST(Gift, Snippets) {
    // An "=" answer gives type 0, and weights alone give type 1, where each answer with positive
    // credit is right: 50, 50 and -100 give CA=1,2, and a single 50 among unweighted answers gives
    // CA=1. A format marker on the question holds for its answers too, unless an answer has its
    // own. The calvex comment counts if it stands right before the question, and its slot list
    // only if it matches the number of answers: A=1,3,5 with two answers is ignored.
    const Case cases[] = {
        {"::Naslov::Koji je glavni grad Srbije? {=Beograd ~Niš ~Novi Sad}",
         {u("0|Koji je glavni grad Srbije?|1=Beograd|2=Niš|3=Novi Sad|CA=1")}},
        {"Koje reke teku\nkroz Beograd? {\n~%50%Sava #Tačno.\n~%50%Dunav\n~%-100%Tisa #Ne.\n####Sava i Dunav.\n}",
         {"1|Koje reke teku kroz Beograd?|1=Sava|2=Dunav|3=Tisa|CA=1,2"}},
        {"Leonardo je naslikao {~Guerniku =Mona Lizu} u 16. veku.",
         {"0|Leonardo je naslikao _____ u 16. veku.|1=Guerniku|2=Mona Lizu|CA=2"}},
        {"Znaci \\= \\~ \\{zagrade\\} \\# i 1\\:2\\nkraj? {=da ~ne \\= možda ~a\\\\b}",
         {u("0|Znaci = ~ {zagrade} # i 1:2 kraj?|1=da|2=ne = možda|3=a\\b|CA=1")}},
        // An "=" answer makes a one-answer question; other credit is dropped.
        {"Delimično {~pogrešno ~%50%pola =puno}",
         {"0|Delimično|1=pogrešno|2=pola|3=puno|CA=3",
          "note 1: partial credit dropped: only the \"=\" answer is right"}},
        {"Dva tačna {=a =b ~c}", {"skip 1: more than one \"=\" answer; the station has one right answer"}},
        {"Jedan uz težinu {~%100%a ~%-100%b}", {"1|Jedan uz težinu|1=a|2=b|CA=1"}},
        {"Pola poena {~%50%a ~b ~c}", {"1|Pola poena|1=a|2=b|3=c|CA=1"}},
        // Format markers before answers, with the HTML of "[html]" made plain.
        {"Boja? {=[plain]plava ~[moodle]Nunca. ~[html]<b>x</b> &amp; y ~[markdown]*z*}",
         {"0|Boja?|1=plava|2=Nunca.|3=x & y|4=*z*|CA=1"}},
        {"[html]<p>Koji je znak <b>manji</b> od &lt;?</p> {=&amp; ~<i>veće</i>}",
         {u("0|Koji je znak manji od <?|1=&|2=veće|CA=1")}},
        {"[html]<b>Oznaka</b> {=[plain]<b> ~c}", {"0|Oznaka|1=<b>|2=c|CA=1"}},
        // Pictures count in the question and the answers, not in feedback.
        {"Opšta povratna {=a ~b ####Vidi <img src=\"x.png\">}", {"0|Opšta povratna|1=a|2=b|CA=1"}},
        {"Povratna uz odgovor {=a #<img src\\=\"x.png\"> ~b}", {"0|Povratna uz odgovor|1=a|2=b|CA=1"}},
        {"Slika <img src=\"x.png\"> {=a ~b}", {"skip 1: a picture"}},
        {"Slika u odgovoru {=<img src\\=\"x.png\"> ~b}", {"skip 1: a picture"}},
        {"[html]Slika <img src=\"@@PLUGINFILE@@/x.png\"> {=a ~b}", {"skip 1: a picture"}},
        {"[plain]Tekst <img src=\"x\"> {=a ~b}", {"0|Tekst <img src=\"x\">|1=a|2=b|CA=1"}},
        // The kinds the station cannot ask, each named right.
        {"Napišite esej. {####Dobar odgovor pominje Savu.}", {"skip 1: an essay question"}},
        {"Napišite esej. {}", {"skip 1: an essay question"}},
        {"Koliko je 2+2? {#4}", {"skip 1: a numerical question"}},
        {"Koliko je 2+2? {#4:0 ####Četiri.}", {"skip 1: a numerical question"}},
        {"Glavni grad Francuske je {=Pariz =pariz}.", {"skip 1: a short-answer question"}},
        {"Povežite: {=Srbija -> Beograd =Francuska -> Pariz}", {"skip 1: a matching question"}},
        {"Strelica u izboru {=a -> b ~c}", {"0|Strelica u izboru|1=a -> b|2=c|CA=1"}},
        // True/false, with the station's texts.
        {"::T/F:: Zemlja je okrugla. {T}", {u("0|Zemlja je okrugla.|1=Tačno|2=Netačno|CA=1")}},
        {"Netačno je. {FALSE#Ne.}", {u("0|Netačno je.|1=Tačno|2=Netačno|CA=2")}},
        {"Tačno je. {TRUE#Pogrešno.#Dobro. ####Opšte.}", {u("0|Tačno je.|1=Tačno|2=Netačno|CA=1")}},
        {"Slika <img src=\"x.png\"> je tačna. {F}", {"skip 1: a picture"}},
        // What GIFT cannot say, from the comment before the question.
        {"// calvex: Type=7 A=1,3\nRupe {~%100%a ~%-100%b}", {"7|Rupe|1=a|3=b|CA=1"}},
        {"// calvex: Type=7\n\nKomentar nije uz pitanje {~%100%a ~%-100%b}", {"1|Komentar nije uz pitanje|1=a|2=b|CA=1"}},
        {"// calvex: A=1,3,5\nBroj se ne slaže {=a ~b}", {"0|Broj se ne slaže|1=a|2=b|CA=1"}},
        {"Devet: {=1 ~2 ~3 ~4 ~5 ~6 ~7 ~8 ~9}", {"skip 1: more than eight answers"}},
        {"Jedan jedini {~%100%a}", {"skip 1: fewer than two answers"}},
        {"Bez tačnog {~a ~b}", {"skip 1: no right answer"}},
        {"Prazan odgovor {=a ~}", {"skip 1: an empty answer"}},
        {"Samo opis, bez odgovora.", {"skip 1: no answers (a description)"}},
        {"Bez kraja {=a ~b", {"skip 1: no \"}\" closes the answers"}},
        {"::Naslov bez kraja {=a ~b}", {"skip 1: a title without its end"}},
        {"$CATEGORY: $course$/Geografija\n\n// komentar\nPosle kategorije {=a ~b}", {"0|Posle kategorije|1=a|2=b|CA=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(outcome(ReadGift(u(c.input))), c.expected);
    }
    // Both the question and its second answer are too long, and the two go into one note instead
    // of one each.
    const BankImport longOne = ReadGift(LongText + " {=a ~" + LongText + "}");
    EXPECT_EQ(outcome(longOne).mid(1),
              QStringList{"note 1: the station shows only the first 254 characters of the question, answer 2"});
}

TEST(Gift, TrueFalseTextsAreTheUsers) {
    TrueFalseTexts texts;
    // Blanks around each text are trimmed, and a caller who does not want the reason may pass null
    // for the error.
    ASSERT_TRUE(ParseTrueFalseTexts(u(" Da , Ne"), &texts, nullptr));
    EXPECT_EQ(outcome(ReadGift(u("Nebo je plavo. {T}"), texts)), QStringList{"0|Nebo je plavo.|1=Da|2=Ne|CA=1"});
    // Refused are a single text, an empty one on either side, two equal ones, which would make the
    // answers look the same, and more than two.
    for (const char* bad : {"Da", "Da,", ",Ne", "Da,Da", "a,b,c"}) {
        // A new string for each round, so that the message of an earlier round cannot pass for
        // this one.
        QString error;
        EXPECT_FALSE(ParseTrueFalseTexts(u(bad), &texts, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(QuestionBank, TextIsUtf8Utf16OrCodePage1250) {
    // The letter Š tells the encodings apart: it is C5 A0 in UTF-8, 8A in code page 1250 and 0160
    // in UTF-16.
    const QString sta = u("Šta?");
    // The byte order mark must not stay in front of the text.
    EXPECT_EQ(DecodeBankText("\xEF\xBB\xBF\xC5\xA0ta?"), sta);
    // A hex escape takes in every hex digit that follows, and the "t" ends it here. A text going
    // on with a letter from a to f would need the literal split.
    EXPECT_EQ(DecodeBankText("\xC5\xA0ta?"), sta);
    EXPECT_EQ(DecodeBankText("\x8Ata?"), sta);  // not UTF-8: code page 1250
    // The mark at the front tells the byte order, so both arrays start with their own. The length
    // is given to take exactly these two bytes.
    QByteArray le("\xFF\xFE", 2), be("\xFE\xFF", 2);
    for (const QChar c : sta) {
        // Little-endian puts the low byte first and big-endian the high byte: Š goes in as 60 01
        // and as 01 60.
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    EXPECT_EQ(DecodeBankText(le), sta);
    EXPECT_EQ(DecodeBankText(be), sta);
}

// The same decoding, now through the tool's own import and with a Windows line end, which must not
// get into the last answer or add a question.
TEST(QuestionBank, Utf16BankImports) {
    TestFolder dir;
    const QString text = u("Šta je ovo? {=Pitanje ~Odgovor}\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    const QString bank = dir.write("utf16.gift", bytes);
    const ToolRun r = tool({"import", "gift", bank, "-o", dir.filePath("t.tst")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    TestDocument doc;
    ASSERT_TRUE(ReadTestDocument(dir.filePath("t.tst"), &doc));
    // Whole records are compared, so a stray value in any field that their comparison covers would
    // show too.
    EXPECT_EQ(doc.Questions, QVector<QuestionRecord>{question(0, "Šta je ovo?", {"Pitanje", "Odgovor"}, "1")});
}

TEST(QuestionBank, ExportJudgesAsTheStationAndLeavesOutWhatGiftCannotHold) {
    TestFolder dir;
    TestDocument doc;
    doc.TestName = "Izvoz";
    // Messages count these from 1. In type 0 only the first number of CA counts, so "2,5" makes b
    // right. Q2 to Q4 have no right answer that is offered: the number 3 does not exist, the third
    // answer is empty, or CA is empty. One empty slot in a right set is enough to lose Q3, though
    // its answer 1 is offered.
    doc.Questions = {
        question(0, "Prvi broj vredi", {"a", "b", "c", "d", "e"}, "2,5"),
        question(0, "CA bez ponuđenog", {"a", "b"}, "3"),
        question(1, "Obeležen neponuđen", {"a", "b", "", "d"}, "1,3"),
        question(1, "Niko tačan", {"a", "b"}, ""),
        question(0, "Sa slikom", {"a", "b"}, "1"),
        question(0, "Jedan odgovor", {"a"}, "1"),
        question(0, "", {"a", "b"}, "1"),
        question(0, "Tačno ili ne?", {u("Tačno"), u("Netačno")}, "2"),
        question(2, "Tip dva, rupa", {"a", "", "c"}, "3"),
        question(1, "Dva od tri", {"a", "b", "c"}, "1,3"),
    };
    // Index 4 is the question reported as Q5. It loses its picture but is still exported.
    doc.Questions[4].Picture = "slika.gif";
    const QString file = dir.filePath("izvoz.tst");
    ASSERT_TRUE(WriteTestFile(file, ComposeTestFile(doc, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), file)));
    // Without -o the bank goes to standard output and the messages to standard error, so neither
    // mixes with the other.
    const ToolRun r = tool({"export", "gift", file});
    // Questions left out do not make the export fail.
    EXPECT_EQ(r.status, 0);
    // Type 0 uses "=" and "~", and a question with the station's own true and false texts shrinks
    // to {F}. Right answers of type 1 share 100 between them, two getting 50 each, and a wrong one
    // gets -100. Type 2 with a gap cannot be said in plain GIFT, so the comment before it keeps
    // the type and the slots 1 and 3, in the form that the import reads back.
    EXPECT_EQ(r.out, u("// Izvoz\n\n"
                       "Prvi broj vredi {\n~a\n=b\n~c\n~d\n~e\n}\n\n"
                       "Sa slikom {\n=a\n~b\n}\n\n"
                       "Tačno ili ne? {F}\n\n"
                       "// calvex: Type=2 A=1,3\nTip dva, rupa {\n~%-100%a\n~%100%c\n}\n\n"
                       // shares of the right answers
                       "Dva od tri {\n~%50%a\n~%-100%b\n~%50%c\n}\n\n"));
    // One arg() call fills every %1 at once, as it replaces all places of the lowest marker.
    EXPECT_EQ(r.err, u("%1: [Q2] left out: no right answer among the answers offered\n"
                       "%1: [Q3] left out: no right answer among the answers offered\n"
                       "%1: [Q4] left out: no right answer among the answers offered\n"
                       "%1: [Q5] picture left out\n"
                       "%1: [Q6] left out: fewer than two answers\n"
                       "%1: [Q7] left out: no question text\n")
                         .arg(file));
}

TEST(QuestionBank, ImportWritesWhatTheEditorWrites) {
    TestFolder dir;
    const QString bank = dir.write("banka.txt", u("Koji je glavni grad Srbije?\nA. Niš\nB. Beograd\nANSWER: B\n\n"
                                                  "Devet?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nG. 7\nH. 8\nI. 9\n"
                                                  "ANSWER: A\n")
                                                    .toUtf8());
    const QString out = dir.filePath("tests/banka.tst");
    // The import does not make the folder of its output, and one that is missing is an error, so
    // the test has to make it first.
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
    // If the first line does not match there is no time to rebuild the file from, so the test
    // stops and shows how the file starts.
    ASSERT_TRUE(m.hasMatch()) << bytes.left(60).toStdString();
    // The date is written with the month first. Whole seconds are enough, as the header holds
    // nothing finer.
    const QDateTime saved(QDate::fromString(m.captured(1), "MM-dd-yyyy"), QTime::fromString(m.captured(2), "HH:mm:ss"));
    TestDocument expected;
    expected.TestName = u("Glavni gradovi");
    expected.Questions = {question(0, "Koji je glavni grad Srbije?", {u("Niš"), "Beograd"}, "2")};
    // The expected test is encoded with the time just read and the same path, so the comparison
    // covers the whole file, byte for byte, header and line ends included.
    EXPECT_EQ(bytes, EncodeTestFile(expected, saved, out));
}

TEST(QuestionBank, ImportSaysWhatItLeftOutAndWhatItChangedInInputOrder) {
    TestFolder dir;
    const QString bank = dir.write("b.gift", QString(u("Prvo {=a ~%50%b ~c}\n\nDrugo {#4}\n\n") + LongText +
                                                     " {T}\n")
                                                 .toUtf8());
    const ToolRun r = tool({"import", "gift", bank, "-o", dir.filePath("b.tst"), "--true-false", "Da,Ne"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, bank + ":1: imported; partial credit dropped: only the \"=\" answer is right: \"Prvo\"\n" + bank +
                         ":3: skipped, a numerical question: \"Drugo\"\n" + bank +
                         ":5: imported; the station shows only the first 254 characters of the question: \"" +
                         LongText.left(47) + "...\"\n" + dir.filePath("b.tst") + ": 2 question(s) imported, 1 skipped\n");
    TestDocument doc;
    ASSERT_TRUE(ReadTestDocument(dir.filePath("b.tst"), &doc));
    ASSERT_EQ(doc.Questions.size(), 2);
    // The limit concerns what the station shows: all 260 characters are stored. The answers are
    // the texts given with --true-false.
    EXPECT_EQ(describe(doc.Questions[1]), "0|" + LongText + "|1=Da|2=Ne|CA=1");
}

TEST(QuestionBank, BadInvocations) {
    TestFolder dir;
    const QString bank = dir.write("b.gift", "Pitanje {=a ~b}\n");
    // A comment and a description without answers give no question to import, and an import that
    // yields none counts as an error.
    const QString empty = dir.write("prazno.gift", "// samo komentar\nOpis.\n");
    // A readable test, so that the export rows using it fail for their own reason: an unknown
    // format, an empty output name, two equal true and false texts or a missing folder.
    const QString test = dir.writeCp1250("t.tst", "[General]\nTestName=T\nQuestionCount=0\n");
    // Without a [General] section the file is not taken for a test.
    const QString notTest = dir.writeCp1250("n.txt", "[Other]\nx=1\n");
    // Missing arguments, unknown formats and options, unreadable or unsuitable inputs and outputs
    // that cannot be made all have to end alike, with status 2 and a single line of message.
    const QList<QStringList> cases = {
        {"import"},
        {"import", "gift", bank},
        {"import", "moodle", bank, "-o", dir.filePath("x.tst")},
        {"import", "gift", dir.filePath("nema.gift"), "-o", dir.filePath("x.tst")},
        {"import", "gift", bank, "-o"},
        {"import", "gift", bank, "-o", dir.filePath("x.tst"), "--shuffle"},
        {"import", "gift", bank, "-o", dir.filePath("x.tst"), "--true-false", "Da"},
        {"import", "gift", empty, "-o", dir.filePath("x.tst")},
        {"import", "moodlexml", bank, "-o", dir.filePath("x.tst")},
        {"import", "gift", bank, "-o", dir.filePath("no/such/folder/x.tst")},
        {"export"},
        {"export", "aiken", test},
        {"export", "gift", notTest},
        {"export", "gift", dir.filePath("nema.tst")},
        {"export", "gift", test, "-o", ""},
        {"export", "moodlexml", test, "--true-false", "x,x"},
        {"export", "gift", test, "-o", dir.filePath("no/such/folder/x.gift")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = tool(args);
        EXPECT_EQ(r.status, 2);
        // Exactly one line break means one message, with no usage text after it.
        EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith("calvextool: "));
    }
    // Checked once after all the rows: most of the import rows name x.tst, and no failed import
    // may leave it behind, not even empty.
    EXPECT_FALSE(QFile::exists(dir.filePath("x.tst")));
}

TEST(QuestionBank, DemoBanksImportAndCheckWithoutErrors) {
    TestFolder dir;
    // The build must define CALVEX_SOURCE_DIR as a string literal, since it is joined with the
    // path at compile time.
    const QString demo = QStringLiteral(CALVEX_SOURCE_DIR "/content/import/");
    const struct {
        const char* format;
        const char* file;
        int imported, skipped;
    } banks[] = {{"aiken", "istorija-aiken.txt", 5, 0}, {"gift", "priroda.gift", 6, 0}, {"moodlexml", "fizika.xml", 4, 1}};
    for (const auto& b : banks) {
        SCOPED_TRACE(b.file);
        // The output takes the bank's full name, so the three tests lie side by side in one
        // folder.
        const QString out = dir.filePath(QString::fromLatin1(b.file) + ".tst");
        ToolRun r = tool({"import", b.format, demo + b.file, "-o", out});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(QStringLiteral(": %1 question(s) imported, %2 skipped\n").arg(b.imported).arg(b.skipped)))
            << r.out.toStdString();
        // The check runs on the file just written, and its warnings leave the status at 0.
        r = tool({"check", out});
        EXPECT_EQ(r.status, 0) << r.out.toStdString();
        // The blank before the 0 matters: without it "10 error(s)" would match as well.
        EXPECT_TRUE(r.out.endsWith(" 0 error(s), 2 warning(s)\n")) << r.out.toStdString();  // time and pass mark
    }
}

}  // namespace
