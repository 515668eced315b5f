// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolrun.h"

#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace calvex;

namespace {

QString u(const char* s) {
    return QString::fromUtf8(s);
}

const char* const kTest =
    "; Created by Calvedit on 03-07-2024, 09:05:02\n"
    "[General]\n"
    "TestName=Geografija čćž\n"
    "QuestionCount=3\n"
    "SuggestedTime=20.5\n"
    "PassPercent=40000\n"
    "TestCode=GEO-2024-EXTRA\n"
    "\n"
    "[Q1]\n"
    "Question=Glavni grad Srbije?\n"
    "A1=Niš\n"
    "A3=Beograd\n"
    "Type=0\n"
    "CA=3,1\n"
    "Picture=\\geo_files\\Mapa.JPG\n"
    "\n"
    "[Q2]\n"
    "Question=Reke?\n"
    "A1=Dunav\n"
    "A2=Tara\n"
    "A8=Avala\n"
    "Type=1\n"
    "CA=2,1,9,x\n"
    "Picture=\\geo_files\\nema.jpg\n"
    "\n";

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.writeCp1250("geo.tst", u(kTest));
        QByteArray gif("GIF89a");
        gif += QByteArray("\x20\x01\x10\x00\xF7", 5);
        dir.write("geo_files/mapa.jpg", gif);  // found without regard to case
    }
    TestFolder dir;
    QString file;
};

TEST(Tool, BadInvocations) {
    TestFolder dir;
    const QString notTest = dir.writeCp1250("notes.txt", "[Other]\nTestName=x\n");
    const QString ini = dir.writeCp1250("a.ini", "[S]\nk=v\n");
    const QList<QStringList> cases = {
        {},
        {"frobnicate"},
        {"ini"},
        {"ini", ini, "S"},
        {"ini", ini, "S", "k", "extra"},
        {"ini", ini, "S", "k", "--size"},
        {"ini", ini, "S", "k", "--size", "0"},
        {"ini", ini, "S", "k", "--size", "many"},
        {"ini", ini, "S", "k", "--colour", "red"},
        {"ini", dir.filePath("missing.ini"), "S", "k"},
        {"ini", dir.path(), "S", "k"},
        {"show"},
        {"show", dir.filePath("missing.tst")},
        {"show", notTest},
        {"show", notTest, "--xml"},
        {"imginfo"},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = tool(args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        if (!args.isEmpty()) {
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
        }
    }
    EXPECT_TRUE(tool({}).err.startsWith("usage:"));
}

TEST(Tool, IniPrintsWhatTheReaderReturns) {
    TestFolder dir;
    const QString ini = dir.writeCp1250(
        "s.ini", u("[Language]\n1020 =  \"Izbor ispita\" \n2005=Početak\nempty=\n[Long]\nv=") +
                     QString(300, 'x') + "\n");
    const struct {
        QStringList args;
        QString out;
    } cases[] = {
        {{"Language", "1020"}, "Izbor ispita\n"},
        {{"language", "2005"}, u("Početak\n")},
        {{"Language", "empty", "--default", "d"}, "\n"},  // present but empty: not the default
        {{"Language", "none", "--default", u("ž")}, u("ž\n")},
        {{"Language", "none"}, "\n"},
        {{"Long", "v"}, QString(254, 'x') + "\n"},
        {{"Long", "v", "--size", "1025"}, QString(300, 'x') + "\n"},
        {{"--size", "5", "Long", "v"}, "xxxx\n"},
        {{"Language", "2005", "--size", "2"}, "P\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = tool(QStringList{"ini", ini} << c.args);
        EXPECT_EQ(r.status, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST_F(ToolTest, ShowAsTheStationSeesIt) {
    const ToolRun r = tool({"show", file});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QString resolved = QDir(dir.path()).filePath("geo_files/mapa.jpg");
    const QString expected = u("File: ") + file + u("\n"
                               "Catalogue: Geografija čćž (GEO-2024-E)\n"
                               "TestName: Geografija čćž\n"
                               "TestCode: GEO-2024-E\n"
                               "QuestionCount: 3\n"
                               "SuggestedTime: 20\n"
                               "PassPercent: 0\n"
                               "\n"
                               "Q1: Glavni grad Srbije?\n"
                               "  Type: 0 (one answer)\n"
                               "  1) Niš\n"
                               "  3) Beograd\n"
                               "  Correct: 3\n"
                               "  Picture: ") + resolved + u(" (present)\n"
                               "\n"
                               "Q2: Reke?\n"
                               "  Type: 1 (more answers)\n"
                               "  1) Dunav\n"
                               "  2) Tara\n"
                               "  8) Avala\n"
                               "  Correct: 1,2\n"
                               "  Picture: ") + QDir(dir.path()).filePath("geo_files/nema.jpg") + u(" (missing)\n"
                               "\n"
                               "Q3: \n"
                               "  Type: 0 (one answer)\n"
                               "  Correct: none\n"
                               "  Picture: none\n");
    EXPECT_EQ(r.out, expected);
}

TEST_F(ToolTest, ShowJson) {
    const ToolRun r = tool({"show", file, "--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(root["catalogue"].toString(), u("Geografija čćž (GEO-2024-E)"));
    EXPECT_EQ(root["TestName"].toString(), u("Geografija čćž"));
    EXPECT_EQ(root["TestCode"].toString(), "GEO-2024-E");
    EXPECT_EQ(root["QuestionCount"].toInt(), 3);
    EXPECT_EQ(root["SuggestedTime"].toInt(), 20);
    EXPECT_EQ(root["PassPercent"].toInt(), 0);
    const QJsonArray questions = root["questions"].toArray();
    ASSERT_EQ(questions.size(), 3);

    const QJsonObject q1 = questions[0].toObject();
    EXPECT_EQ(q1["number"].toInt(), 1);
    EXPECT_EQ(q1["Type"].toInt(), 0);
    EXPECT_EQ(q1["answers"].toObject(),
              (QJsonObject{{"1", u("Niš")}, {"3", "Beograd"}}));
    EXPECT_EQ(q1["correct"].toArray(), (QJsonArray{3}));
    EXPECT_EQ(q1["picture"].toString(), QDir(dir.path()).filePath("geo_files/mapa.jpg"));
    EXPECT_TRUE(q1["picture_present"].toBool());

    const QJsonObject q2 = questions[1].toObject();
    EXPECT_EQ(q2["correct"].toArray(), (QJsonArray{1, 2}));
    EXPECT_FALSE(q2["picture_present"].toBool());

    const QJsonObject q3 = questions[2].toObject();
    EXPECT_EQ(q3["Question"].toString(), "");
    EXPECT_TRUE(q3["answers"].toObject().isEmpty());
    EXPECT_TRUE(q3["correct"].toArray().isEmpty());
    EXPECT_TRUE(q3["picture"].isNull());
    EXPECT_FALSE(q3["picture_present"].toBool());
}

TEST(Tool, ShowTestTheCatalogueSkips) {
    TestFolder dir;
    const QString file = dir.writeCp1250("x.tst", "[General]\nQuestionCount=1\n[Q1]\nA1=a\nCA=1\n");
    ToolRun r = tool({"show", file, "--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_TRUE(root["catalogue"].isNull());
    EXPECT_EQ(root["TestName"].toString(), "*");
    EXPECT_EQ(root["questions"].toArray().size(), 1);

    r = tool({"show", file});
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.contains("Catalogue: not listed: no TestName in [General]")) << r.out.toStdString();
}

TEST(Tool, CatalogueLineDropsTrailingBlanksLikeTheStation) {
    // Quotes keep blanks at the end of a value; the first 10 characters of
    // the code can end in blanks too.
    TestFolder dir;
    const QString file = dir.writeCp1250(
        "b.tst", "[General]\nTestName=\"Ime  \"\nTestCode=AB-1      XYZ\nQuestionCount=0\n");
    ToolRun r = tool({"show", file, "--json"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(root["catalogue"].toString(), "Ime (AB-1)");
    EXPECT_EQ(root["TestName"].toString(), "Ime  ");
    EXPECT_EQ(root["TestCode"].toString(), "AB-1      ");
    r = tool({"show", file});
    EXPECT_TRUE(r.out.contains("Catalogue: Ime (AB-1)\n")) << r.out.toStdString();
}

TEST(Tool, NamesInAnotherCaseAreFoundAsTheReadersFindThem) {
    TestFolder dir;
    dir.writeCp1250("Tests/Kviz.TST", "[General]\nTestName=Kviz\nQuestionCount=0\n");
    QByteArray gif("GIF89a");
    gif += QByteArray("\x20\x01\x10\x00\xF7", 5);
    dir.write("Slike/Mapa.GIF", gif);
    ToolRun r = tool({"ini", dir.path() + "\\tests\\kviz.tst", "General", "TestName"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Kviz\n");
    r = tool({"show", dir.filePath("tests/kviz.tst"), "--json"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QString picture = dir.filePath("slike/mapa.gif");
    r = tool({"imginfo", picture});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, picture + "\t1\t288\t16\t8\n");
}

TEST(Tool, FileBeyondTheSizeBoundIsRefusedInOneLine) {
    TestFolder dir;
    const QString file = dir.writeSparse("huge.tst", "[General]\r\nTestName=Ogroman\r\n",
                                         256ll * 1024 * 1024 + 1);
    ToolRun r = tool({"show", file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "calvextool: " + file + ": not a test: the file is larger than 256 MB\n");
    EXPECT_TRUE(r.out.isEmpty());
    r = tool({"ini", file, "General", "TestName"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "calvextool: " + file + ": not read: the file is larger than 256 MB\n");
}

TEST(Tool, ImgInfoLines) {
    TestFolder dir;
    QByteArray bmp("BM");
    bmp.resize(54, '\0');
    bmp[18] = char(0x80);
    bmp[19] = char(0x02);
    bmp[22] = char(0xE0);
    bmp[23] = char(0x01);
    bmp[28] = char(24);
    const QString a = dir.write("a.bmp", bmp);
    const QString b = dir.write("b.txt", "no picture");
    const QString missing = dir.filePath("none.gif");

    ToolRun r = tool({"imginfo", a, b});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, a + "\t4\t640\t480\t24\n" + b + "\t0\t0\t0\t0\n");

    r = tool({"imginfo", a, missing, b});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.count('\n'), 2);
    EXPECT_TRUE(r.err.contains(missing));
}

}  // namespace
