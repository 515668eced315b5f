// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML: the question types and forms Moodle writes, pictures into the
// test's picture folder and back, and files the reader refuses whole.
#include "moodlexml.h"
#include "bankfixtures.h"
#include "qtprint.h"
#include "testfolder.h"
#include "testformat.h"
#include "testpictures.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace calvex;

namespace {

// Reads the literal as UTF-8, which keeps letters such as š and č whole, and gives the QString
// that the several-argument form of arg() needs.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

QByteArray quiz(const QString& questions) {
    return (u("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n") + questions + u("</quiz>\n")).toUtf8();
}

// The text goes in as it stands, so callers must write it XML-escaped or as CDATA. The feedback
// "ok" stands in no expected outcome: a reader that mixed feedback into the answers would fail the
// cases.
QString answer(const char* fraction, const char* text, const char* format = "html") {
    return u("<answer fraction=\"%1\" format=\"%2\"><text>%3</text><feedback><text>ok</text></feedback></answer>")
        .arg(u(fraction), u(format), u(text));
}

// The general feedback holds a picture link in every question built this way. The cases that still
// expect a plain import thus show that a picture in feedback does not get the question skipped.
QString choice(const char* text, const QString& answers, const char* single = "true", const char* format = "html") {
    return u("<question type=\"multichoice\"><name><text>N</text></name>"
             "<questiontext format=\"%1\"><text>%2</text></questiontext>"
             "<generalfeedback format=\"html\"><text>&lt;img src=\"x.png\"&gt;</text></generalfeedback>"
             "<single>%3</single>%4</question>\n")
        .arg(u(format), u(text), u(single), answers);
}

// Flattens a read into one list: the error if there is one, then questions, skips and notes.
// Expected lists must keep this order, not that of the file. An empty list means nothing read and
// nothing reported, as with the category case.
QStringList outcome(const MoodleImport& read) {
    QStringList all;
    if (!read.error.isEmpty())
        all.append(QStringLiteral("error: ") + read.error);
    for (const QuestionRecord& q : read.bank.questions)
        all.append(describe(q));
    for (const BankNote& n : read.bank.skipped)
        all.append(QStringLiteral("skip: ") + n.reason);
    for (const BankNote& n : read.bank.notes)
        all.append(QStringLiteral("note: ") + n.reason);
    return all;
}

TEST(MoodleXml, QuestionForms) {
    // Answer numbers count from 1. With single true, credits of 50, 100 and 0 give type 0 and
    // CA=2, and the 50 is dropped with a note; with single false, 50, -100 and 50 give type 1 and
    // CA=1,3. In the last row the comment inside the question sets type 7 and slots 2 and 5, so
    // the first answer becomes 2=a and its full credit CA=2.
    const struct {
        QString question;
        QStringList expected;
    } cases[] = {
        {choice("<![CDATA[<p>Koji je <b>glavni</b> grad&nbsp;Srbije?</p>]]>",
                answer("0", "&lt;p&gt;Niš&lt;/p&gt;") + answer("100", "<![CDATA[<p>Beograd</p>]]>")),
         {u("0|Koji je glavni grad Srbije?|1=Niš|2=Beograd|CA=2")}},
        {choice("Delimično", answer("50", "pola") + answer("100", "puno") + answer("0", "ništa")),
         {u("0|Delimično|1=pola|2=puno|3=ništa|CA=2"),
          u("note: partial credit dropped: only the answer with full credit is right")}},
        {choice("Dva puna", answer("100", "a") + answer("100", "b")),
         {u("skip: more than one answer earns full credit; the station has one right answer")}},
        {choice("Bez punog", answer("50", "a") + answer("50", "b")), {u("skip: no answer earns full credit")}},
        {choice("Više", answer("50", "a") + answer("-100", "b") + answer("50", "c"), "false"),
         {u("1|Više|1=a|2=b|3=c|CA=1,3")}},
        {choice("Običan tekst &lt;b&gt;", answer("100", "&lt;i&gt;", "plain_text") + answer("0", "b", "plain_text"), "true",
                "plain_text"),
         {u("0|Običan tekst <b>|1=<i>|2=b|CA=1")}},
        {choice("&lt;b&gt;Auto&lt;/b&gt;", answer("100", "a", "moodle_auto_format") + answer("0", "b"), "1",
                "moodle_auto_format"),
         {u("0|Auto|1=a|2=b|CA=1")}},
        {u("<question type=\"truefalse\"><questiontext><text>Zemlja je okrugla.</text></questiontext>") +
             answer("100", "true", "moodle_auto_format") + answer("0", "false", "moodle_auto_format") + u("</question>"),
         {u("0|Zemlja je okrugla.|1=Tačno|2=Netačno|CA=1")}},
        {u("<question type=\"truefalse\"><questiontext><text>Mesec je zvezda.</text></questiontext>") +
             answer("0", "true") + answer("100", "false") + u("</question>"),
         {u("0|Mesec je zvezda.|1=Tačno|2=Netačno|CA=2")}},
        {u("<question type=\"truefalse\"><questiontext><text>Ni jedno</text></questiontext>") + answer("0", "true") +
             answer("0", "false") + u("</question>"),
         {u("skip: no right answer")}},
        {u("<question type=\"category\"><category><text>$course$/Fizika</text></category></question>"), {}},
        {u("<question type=\"shortanswer\"><questiontext><text>Kratko</text></questiontext></question>"),
         {u("skip: a short-answer question")}},
        {u("<question type=\"essay\"><questiontext><text>Esej</text></questiontext></question>"),
         {u("skip: an essay question")}},
        {u("<question type=\"matching\"><questiontext><text>Parovi</text></questiontext></question>"),
         {u("skip: a matching question")}},
        {u("<question type=\"multianswer\"><questiontext><text>{1:MC:~a~=b}</text></questiontext></question>"),
         {u("skip: an embedded-answers (cloze) question")}},
        {u("<question type=\"ordering\"><questiontext><text>Redosled</text></questiontext></question>"),
         {u("skip: a question of type \"ordering\"")}},
        {choice("Slika u odgovoru", answer("100", "&lt;img src=\"@@PLUGINFILE@@/a.png\"&gt;") + answer("0", "b")),
         {u("skip: a picture in an answer")}},
        {choice("Slika sa mreže &lt;img src=\"http://example.org/a.png\"&gt;", answer("100", "a") + answer("0", "b")),
         {u("skip: a picture not held in the file")}},
        {choice("Jedan", answer("100", "a")), {u("skip: fewer than two answers")}},
        {u("<question type=\"multichoice\"><!-- calvex: Type=7 A=2,5 --><questiontext format=\"plain_text\">"
           "<text>Sedam</text></questiontext><single>false</single>") +
             answer("100", "a") + answer("-100", "b") + u("</question>"),
         {u("7|Sedam|2=a|5=b|CA=2")}},
    };
    for (const auto& c : cases) {
        // The rows share one test, so the trace is what tells which question broke.
        SCOPED_TRACE(c.question.toStdString());
        EXPECT_EQ(outcome(ReadMoodleXml(quiz(c.question))), c.expected);
    }
}

TEST(MoodleXml, FilesRefusedWhole) {
    // The text in says need only occur somewhere in the error, which leaves the rest of the
    // wording free. In the first row entity b stands for six copies of a's ten letters, and the
    // error must name the declaration that holds them both.
    const struct {
        QByteArray xml;
        const char* says;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n"
         "<quiz><question type=\"multichoice\"><questiontext><text>&b;</text></questiontext></question></quiz>",
         "a document type declaration"},
        {"<quiz><question type=\"multichoice\"><questiontext><text>&nepoznat;</text></questiontext></question></quiz>",
         "nepoznat"},
        {"<quiz><question type=\"multichoice\"><questiontext><text>nezatvoren</questiontext></question></quiz>",
         "not well-formed XML (line 1)"},
        {"<quiz><question>", "not well-formed XML"},
        {"<root><question type=\"multichoice\"/></root>", "no <quiz> element"},
        {"Pitanje {=a ~b}", "not well-formed XML"},
        {"", "not "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        const MoodleImport read = ReadMoodleXml(c.xml);
        EXPECT_TRUE(read.error.contains(QLatin1String(c.says))) << read.error.toStdString();
        // An error comes with no questions at all, so a caller cannot take half a bank for a whole
        // one.
        EXPECT_TRUE(read.bank.questions.isEmpty());
    }
}

// The text sits in CDATA, so cases can write picture tags unescaped. Text and files go through one
// arg() call, which does not scan what it has put in; two chained calls would also fill the "%2"
// inside a "%2F" of the text. The closing line break gives each question a line of its own.
QString pictureQuestion(const char* text, const QString& files) {
    return u("<question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA[%1]]></text>%2"
             "</questiontext><single>true</single>")
               .arg(u(text), files) +
           answer("100", "a") + answer("0", "b") + u("</question>\n");
}

// The name and path are written as given, which lets a case put "../../" into the name itself.
// Characters special to XML would have to come in already escaped.
QString file(const char* name, const QByteArray& bytes, const char* path = "/") {
    return u("<file name=\"%1\" path=\"%2\" encoding=\"base64\">%3</file>")
        .arg(u(name), u(path), QString::fromLatin1(bytes.toBase64()));
}

TEST(MoodleXml, PicturesGoToTheTestsPictureFolderAndNeverReplaceAnother) {
    TestFolder dir;
    const QByteArray gif = TinyGif();
    QByteArray other = TinyGif();
    // One changed byte keeps the length equal, so the two pictures differ in content alone and a
    // comparison of names or sizes would take them for the same.
    other[other.size() - 2] = '\x01';
    const QByteArray xml = quiz(
        pictureQuestion("<p>Mapa</p><img src=\"@@PLUGINFILE@@/mapa%20srbije.gif\" alt=\"\">", file("mapa srbije.gif", gif)) +
        pictureQuestion("Ista mapa <img src='@@PLUGINFILE@@/mapa%20srbije.gif'>",
                        file("mapa srbije.gif", gif).replace(u("R0lG"), u(" R0 \tlG "))) +
        pictureQuestion("Druga, istog imena <img src=\"@@PLUGINFILE@@/mapa%20srbije.gif\">",
                        file("mapa srbije.gif", other)) +
        pictureQuestion("Dve slike <img src=\"@@PLUGINFILE@@/sub/a.gif\"> i <img src=\"@@PLUGINFILE@@/b.gif\">",
                        file("a.gif", gif, "/sub/") + file("b.gif", other)) +
        pictureQuestion("Ime sa putanjom <img src=\"@@PLUGINFILE@@/..%2F..%2Fzlo.gif\">", file("../../zlo.gif", gif)) +
        pictureQuestion("Već postoji <img src=\"@@PLUGINFILE@@/postoji.gif\">", file("postoji.gif", gif)) +
        pictureQuestion("Oštećena <img src=\"@@PLUGINFILE@@/c.gif\">",
                        u("<file name=\"c.gif\" path=\"/\" encoding=\"base64\">***</file>")) +
        pictureQuestion("Nema fajla <img src=\"@@PLUGINFILE@@/d.gif\">", QString()));
    const QString bank = dir.write("fizika.xml", xml);
    // The picture folder takes its name from the output, test.tst giving test_files. This file is
    // there before the import and must survive it.
    dir.write("test_files/postoji.gif", "druga slika");
    const QString out = dir.filePath("test.tst");
    const ToolRun r = tool({"import", "moodlexml", bank, "-o", out});
    // Skipped questions do not fail the import as long as others get through.
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(u(":6: imported; only the first picture kept; left out: b.gif: \"Dve slike i\"")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u(":9: skipped, a damaged picture: \"Oštećena\""))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(u(":10: skipped, a picture not held in the file: \"Nema fajla\""))) << r.out.toStdString();
    // Of the eight questions only the damaged and the missing picture cost a question: 8 - 2 = 6.
    EXPECT_TRUE(r.out.endsWith(u("test.tst: 6 question(s) imported, 2 skipped\n")));

    TestDocument doc;
    ASSERT_TRUE(ReadTestDocument(out, &doc));
    QStringList pictures;
    for (const QuestionRecord& q : doc.Questions)
        pictures.append(q.Picture);
    // Same name and same bytes share one file; same name with other bytes gets " (2)". Folder
    // parts go, both the /sub/ path and the "../../" in the name, and the stored form is a
    // backslash, the picture folder and the file name.
    EXPECT_EQ(pictures, QStringList({u("\\test_files\\mapa srbije.gif"), u("\\test_files\\mapa srbije.gif"),
                                     u("\\test_files\\mapa srbije (2).gif"), u("\\test_files\\a.gif"),
                                     u("\\test_files\\zlo.gif"), u("\\test_files\\postoji (2).gif")}));
    EXPECT_EQ(dir.read("test_files/mapa srbije.gif"), gif);
    EXPECT_EQ(dir.read("test_files/mapa srbije (2).gif"), other);
    EXPECT_EQ(dir.read("test_files/postoji.gif"), "druga slika");
    EXPECT_EQ(dir.read("test_files/postoji (2).gif"), gif);
    // A picture that no imported question uses is not written to disk either.
    EXPECT_FALSE(QFile::exists(dir.filePath("test_files/b.gif")));
    EXPECT_FALSE(QFile::exists(dir.filePath("zlo.gif")));
    // The six are mapa srbije, mapa srbije (2), a, zlo, postoji and postoji (2).
    EXPECT_EQ(QDir(dir.filePath("test_files")).entryList(QDir::Files).size(), 6);
    // Neither the paragraph tags nor the picture tag leave a trace in the question text.
    EXPECT_EQ(doc.Questions[0].Question, u("Mapa"));

    // The same bank once more, into the same test: the pictures are there.
    const ToolRun again = tool({"import", "moodlexml", bank, "-o", out, "--force"});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // A file that already holds the same bytes is used again, be it under the plain or the
    // numbered name. Otherwise a second import would add names such as "mapa srbije (3).gif" and
    // the count would grow.
    EXPECT_EQ(QDir(dir.filePath("test_files")).entryList(QDir::Files).size(), 6);
}

TEST(MoodleXml, ExportEmbedsThePictureAndImportGivesTheTestBack) {
    TestFolder dir;
    TestDocument doc;
    doc.TestName = u("Fizika");
    doc.Questions.resize(3);
    // The text mixes tabs, runs of blanks and characters special to XML and HTML, all of which
    // must come back unchanged after the export and the import.
    doc.Questions[0].Question = u("Šta\tpokazuje slika  (dva razmaka) & <ovo>,\t \tšta ne?");
    doc.Questions[0].Answers[0] = "Vektor";
    doc.Questions[0].Answers[1] = "Skalar";
    doc.Questions[0].CA = "1";
    // The folder in this path does not matter: the picture itself is written to fizika_files
    // below, and that is where the export takes it from.
    doc.Questions[0].Picture = u("C:\\slike\\vektor a&b.gif");
    // Three variants of one question: a picture that exists, a picture whose file is missing and,
    // in the third, no picture.
    doc.Questions[1] = doc.Questions[0];
    doc.Questions[1].Question = u("Slike nema");
    doc.Questions[1].Picture = u("nema.gif");
    doc.Questions[2] = doc.Questions[1];
    doc.Questions[2].Picture.clear();
    const QString test = dir.filePath("fizika.tst");
    dir.write("fizika_files/vektor a&b.gif", TinyGif());
    ASSERT_TRUE(WriteTestFile(test, ComposeTestFile(doc, QDateTime::currentDateTime(), test)));

    ToolRun r = tool({"export", "moodlexml", test, "-o", dir.filePath("fizika.xml")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A missing picture costs the question its picture, not its place: the export succeeds and
    // says so in this one line. Questions are numbered from 1.
    EXPECT_EQ(r.err, test + ": [Q2] picture \\fizika_files\\nema.gif not found; left out\n");
    const QByteArray xml = dir.read("fizika.xml");
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The same name is written in two ways: XML-escaped in the file element, with "&amp;" for "&",
    // and percent-encoded in the link, with %20 for the blank and %26 for "&". The reader has to
    // bring both back to one name to match them.
    EXPECT_TRUE(xml.contains("<file name=\"vektor a&amp;b.gif\" path=\"/\" encoding=\"base64\">" + TinyGif().toBase64() +
                             "</file>"));
    EXPECT_TRUE(xml.contains("src=\"@@PLUGINFILE@@/vektor%20a%26b.gif\""));

    r = tool({"import", "moodlexml", dir.filePath("fizika.xml"), "-o", dir.filePath("nazad.tst")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    TestDocument back;
    ASSERT_TRUE(ReadTestDocument(dir.filePath("nazad.tst"), &back));
    // Two things may differ after the round trip: the picture folder follows the new test's name,
    // and the second question has lost the picture that was not found. The rest of each record
    // must be equal.
    doc.Questions[0].Picture = u("\\nazad_files\\vektor a&b.gif");
    doc.Questions[1].Picture.clear();
    ASSERT_EQ(back.Questions.size(), 3);
    EXPECT_EQ(back.Questions[0].Question, doc.Questions[0].Question);  // tabs and runs of blanks kept
    EXPECT_EQ(back.Questions, doc.Questions);
    EXPECT_EQ(dir.read("nazad_files/vektor a&b.gif"), TinyGif());
}

TEST(MoodleXml, APictureBeyondTheBoundLeavesItsQuestionOut) {
    const QByteArray xml = quiz(pictureQuestion("Velika <img src=\"@@PLUGINFILE@@/v.gif\">", file("v.gif", TinyGif())));
    // The last argument is the largest picture size in bytes, and the bound itself is allowed: one
    // byte less than the picture skips the question, the exact size lets it in.
    MoodleImport read = ReadMoodleXml(xml, {}, TinyGif().size() - 1);
    EXPECT_EQ(outcome(read), QStringList{QStringLiteral("skip: a picture larger than %1 bytes").arg(TinyGif().size() - 1)});
    // A skipped question leaves no picture behind for the caller to write.
    EXPECT_TRUE(read.pictures.isEmpty());
    read = ReadMoodleXml(xml, {}, TinyGif().size());
    ASSERT_EQ(read.pictures.size(), 1);
    EXPECT_EQ(read.pictures[0].bytes, TinyGif());
}

}  // namespace
