// SPDX-License-Identifier: GPL-3.0-or-later
// Export then import, through GIFT and through Moodle XML, gives back every
// question of a test as the editor wrote it: a table of the texts that once
// came back changed, and generated tests full of them.
#include "moodlexml.h"
#include "questionbank.h"
#include "qtprint.h"
#include "testfolder.h"
#include "testformat.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace calvex;

namespace {

// Sends questions out through GIFT and Moodle XML and back in, and demands them unchanged and
// without a single remark. A document is first saved and read back by asSaved(), and that reading,
// not the document in memory, is what the results are compared with. roundTrip() then runs both
// formats and gathers every complaint in one list. The input comes from a fixed table of awkward
// texts and from a seeded Generator; the last test goes through the command line tool instead of
// calling the functions.
QString u(const char* s) {
    return QString::fromUtf8(s);
}

// Answers fill the slots from A1 on, and an empty string leaves its slot as a gap. ca uses the
// file's numbering from 1, so "2" is answers[1]. There are eight slots, so the list must not be
// longer.
QuestionRecord question(qint16 type, const QString& text, const QStringList& answers, const char* ca) {
    QuestionRecord q;
    q.Type = type;
    q.Question = text;
    for (int i = 0; i < answers.size(); ++i)
        q.Answers[i] = answers.at(i);
    q.CA = QString::fromLatin1(ca);
    return q;
}

// A fixed time of saving, so the same document and name are encoded with the same date on every
// run.
const QDateTime Saved(QDate(2025, 1, 2), QTime(3, 4, 5));

// doc as the editor writes it and reads it back.
TestDocument asSaved(const TestFolder& dir, const TestDocument& doc, const QString& name) {
    const QString file = dir.write(name, EncodeTestFile(doc, Saved, dir.filePath(name)));
    TestDocument back;
    // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_TRUE(ReadTestDocument(file, &back));
    return back;
}

// The questions after export and import through each format, with what
// either said on the way.
struct Trip {
    QVector<QuestionRecord> gift, xml;
    // Remarks from writing, reasons for skipped questions and the XML error all end up here, so
    // one comparison with an empty list shows that nothing was lost or altered with a warning.
    QStringList said;
};

Trip roundTrip(const TestDocument& doc) {
    Trip t;
    const BankImport gift = ReadGift(WriteGift(doc, &t.said));
    const MoodleImport xml = ReadMoodleXml(WriteMoodleXml(doc, QString(), &t.said));
    t.gift = gift.questions;
    t.xml = xml.bank.questions;
    // Joins the skipped questions of both formats; a question missing from the result is thus also
    // explained in the failure output.
    for (const BankNote& n : gift.skipped + xml.bank.skipped)
        t.said.append(n.reason);
    if (!xml.error.isEmpty())
        t.said.append(xml.error);
    return t;
}

TEST(BankRoundTrip, TextsThatOnceCameBackChanged) {
    const QStringList two = {"a", "b"};
    const QVector<QuestionRecord> cases = {
        question(0, "// ne komentar", two, "1"),
        question(0, "Strelica", {"a -> b", "c"}, "2"),
        question(1, "Strelica, vise", {"a -> b", "c->d", "e"}, "1,2"),
        question(0, "Slika <img src=\"x.png\"> u tekstu", {"<img src=y>", "b"}, "1"),
        question(0, "Popust", {"%20% popusta", "%-100%", "c"}, "3"),
        question(1, "Popust, vise", {"%20% popusta", "%50%", "c"}, "1,3"),
        question(0, "[html]<b>ostaje</b>", {"[html]<i>a</i>", "[markdown]*b*"}, "2"),
        question(0, "[markdown]**ostaje**", {"[plain]a", "[moodle]b"}, "1"),
        question(7, "Tip sedam", {"a", "b", "c"}, "1,3"),
        question(-1, "Tip minus jedan", two, "2"),
        question(1, "Rupe", {"", "a", "", "b", "", "", "", "c"}, "2,8"),
        question(0, "Rupa pre tacnog", {"a", "", "c"}, "3"),
        question(0, "Tacno ili ne?", {u("Tačno"), u("Netačno")}, "1"),
        question(0, "Obrnuto?", {u("Netačno"), u("Tačno")}, "1"),
        question(1, "Tacno, vise?", {u("Tačno"), u("Netačno")}, "1,2"),
        question(0, "Znaci = ~ {a} # 1:2 \\ i \\n \"navodnici\"", {"x = y", "~z", "#1", "{}", "a:b", "c\\d", "\"citat\""}, "7"),
        question(0, "::Nije naslov:: $CATEGORY: x", {"####", "T", "=x"}, "2"),
        question(0, "Entiteti &amp; &lt;b&gt; i & sami", {"&nbsp;", "a & b"}, "1"),
        question(0, u("Razmaci  dvostruki\tі tab, i\u00A0tvrdi"), {u("a  b"), u("\u00A0c\u00A0")}, "2"),
        question(0, "Kraj ]]> CDATA <![CDATA[", {"]]>", "@@PLUGINFILE@@/x.png"}, "1"),
        question(1, "Osam", {"1", "2", "3", "4", "5", "6", "7", "8"}, "1,2,3,4,5,6,7,8"),
        question(0, u("Ćirilica и emoji 😀"), {u("ш"), u("😀")}, "2"),
        question(0, "T", {"F", "TRUE"}, "1"),
        question(0, "Tekst {", {"}", "{T}"}, "2"),
    };
    TestFolder dir;
    for (const QuestionRecord& q : cases) {
        SCOPED_TRACE(q.Question.toStdString());
        TestDocument doc;
        doc.TestName = "T";
        doc.Questions = {q};
        const TestDocument saved = asSaved(dir, doc, QStringLiteral("t.tst"));
        const Trip t = roundTrip(saved);
        EXPECT_EQ(t.said, QStringList());
        // Compared with the saved questions and not with q, so a change made by the test file
        // itself is not blamed on the export or import.
        EXPECT_EQ(t.gift, saved.Questions);
        EXPECT_EQ(t.xml, saved.Questions);
    }
}

// ---- Generated tests ---------------------------------------------------------------

const char* const Hostile[] = {
    "//", "->", "%20%", "%-100%", "<img src=\"x.png\">", "[html]", "[markdown]", "[plain]", "{", "}", ":", "::",
    "\\", "\\n", "=", "~", "#", "####", "&amp;", "&", "<b>", "]]>", "\"", "'", "  ", "\t", "T", "{T}",
    "$CATEGORY:", "@@PLUGINFILE@@", "![x](y.png)", "calvex: Type=3", "<!--", "-->", "&#32;",
};
// Ordinary content between the hostile pieces: Latin and Cyrillic letters, a character outside the
// basic plane, and words with a blank or a question mark.
const char* const Words[] = {"Beograd", "reka", "čćžšđ", "ЉЊЏ", "42", "x", "€", "😀", "a b", "Q?"};

class Generator {
public:
    // The seed alone decides the whole test, so a failing seed can be run again. Adding or
    // reordering a draw changes what every seed produces.
    explicit Generator(quint32 seed) : random_(seed) {}

    QString text(bool answer) {
        QString t;
        // bounded(n) gives 0 to n - 1, so an answer has 1 to 4 pieces and a question text 1 to 8.
        const int parts = 1 + int(random_.bounded(answer ? 4 : 8));
        for (int i = 0; i < parts; ++i) {
            if (random_.bounded(2) == 0)
                t += QString::fromUtf8(Hostile[random_.bounded(int(std::size(Hostile)))]);
            else
                t += QString::fromUtf8(Words[random_.bounded(int(std::size(Words)))]);
            if (random_.bounded(3) == 0)
                t += QLatin1Char(' ');
        }
        // One text in five gets blanks around it, to try what happens to leading and trailing
        // space.
        if (random_.bounded(5) == 0)
            t = QStringLiteral("  ") + t + QStringLiteral(" \t");
        return t;
    }

    QuestionRecord question() {
        QuestionRecord q;
        const int kind = int(random_.bounded(10));
        // Of ten equal chances five give type 0, four give type 1 and one gives a type from 2 to
        // 31.
        q.Type = kind < 5 ? 0 : kind < 9 ? 1 : qint16(2 + random_.bounded(30));
        // Some pieces are only blanks or a tab, so a text may come out blank; it is drawn again,
        // because a question needs a text. The answers below are treated alike.
        do
            q.Question = text(false);
        while (q.Question.trimmed().isEmpty());
        QList<int> places;
        // Draws the whole set of slots again until at least two are filled. Gaps are wanted: slots
        // 2, 5 and 8 are as good as 1, 2 and 3.
        while (places.size() < 2) {
            places.clear();
            for (int i = 1; i <= 8; ++i)
                if (random_.bounded(2) == 0)
                    places.append(i);
        }
        for (int s : places) {
            do
                q.Answers[s - 1] = text(true);
            while (q.Answers[s - 1].trimmed().isEmpty());
        }
        QStringList right;
        if (q.Type == 0) {
            right.append(QString::number(places.at(random_.bounded(int(places.size())))));
        } else {
            // Marks each offered slot with an even chance and forces the last one if none was
            // marked: with slots 2, 5 and 8 and no luck, CA becomes "8". So CA is not empty and
            // names only offered answers.
            for (int s : places)
                if (random_.bounded(2) == 0 || (s == places.last() && right.isEmpty()))
                    right.append(QString::number(s));
        }
        q.CA = right.join(QLatin1Char(','));
        // Turns one type 0 question in eight into a true/false pair. All slots are cleared first
        // and CA is set anew, since the old one might name a slot that is now empty, such as 6.
        if (q.Type == 0 && random_.bounded(8) == 0) {
            q.Answers = {};
            q.Answers[0] = u("Tačno");
            q.Answers[1] = u("Netačno");
            q.CA = random_.bounded(2) == 0 ? QStringLiteral("1") : QStringLiteral("2");
        }
        return q;
    }

    TestDocument test() {
        TestDocument doc;
        // Unlike a question text, the name is not drawn again when blank.
        doc.TestName = text(false);
        const int count = 1 + int(random_.bounded(12));
        for (int i = 0; i < count; ++i)
            doc.Questions.append(question());
        return doc;
    }

private:
    QRandomGenerator random_;
};

TEST(BankRoundTrip, GeneratedTestsComeBackTheSame) {
    TestFolder dir;
    for (quint32 seed = 1; seed <= 300; ++seed) {
        // Puts the seed into the failure message, which is all that is needed to rebuild the test.
        SCOPED_TRACE(seed);
        Generator generate(seed);
        const TestDocument saved = asSaved(dir, generate.test(), QStringLiteral("gen.tst"));
        const Trip t = roundTrip(saved);
        EXPECT_EQ(t.said, QStringList());
        // ASSERT ends the test at the first seed that differs, instead of reporting hundreds of
        // long lists.
        ASSERT_EQ(t.gift, saved.Questions);
        ASSERT_EQ(t.xml, saved.Questions);
    }
}

TEST(BankRoundTrip, ThroughTheToolTheTestIsTheSame) {
    TestFolder dir;
    Generator generate(2025);
    const TestDocument saved = asSaved(dir, generate.test(), QStringLiteral("izvor.tst"));
    for (const char* format : {"gift", "moodlexml"}) {
        SCOPED_TRACE(format);
        const QString bank = dir.filePath(QStringLiteral("izvoz.") + QLatin1String(format));
        ToolRun r = tool({"export", format, dir.filePath("izvor.tst"), "-o", bank});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        // Success is not enough: a remark on the error output would mean that the export had to
        // change or drop something.
        EXPECT_EQ(r.err, QString());
        const QString back = dir.filePath(QStringLiteral("nazad-") + QLatin1String(format) + ".tst");
        r = tool({"import", format, bank, "-o", back});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        TestDocument read;
        ASSERT_TRUE(ReadTestDocument(back, &read));
        // Only the questions are compared, not the name or the other values of the test.
        EXPECT_EQ(read.Questions, saved.Questions);
    }
}

}  // namespace
