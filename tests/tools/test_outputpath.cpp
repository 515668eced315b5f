// SPDX-License-Identifier: GPL-3.0-or-later
// No command writes over one of its inputs, and none replaces an existing
// file unless told to with --force.
#include "outputpath.h"
#include "testfolder.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace calvex;

namespace {

// The smallest test the export cases need: one question, two answers, the first one right. It is
// plain ASCII, so writing it in code page 1250 leaves its bytes as they are.
const char* const kTest = "[General]\nTestName=T\nQuestionCount=1\n\n[Q1]\nQuestion=Q?\nA1=a\nA2=b\nType=0\nCA=1\n";

// The folder must stay the first member: members are set up in the order they are declared, and
// the other four write their files into it.
struct Fixture {
    TestFolder dir;
    QString bank = dir.write("banka.gift", "Pitanje {=a ~b}\n");
    QString test = dir.writeCp1250("t.tst", QString::fromLatin1(kTest));
    QString log = dir.write("logs/Ana 010225 101010.log", "");
    QString existing = dir.write("postoji.tst", "staro");
};

TEST(OutputPath, InputsAreNeverWrittenAndExistingFilesOnlyWithForce) {
    Fixture f;
    // Links to both inputs, and one whose target does not exist. A check that merely follows the
    // last one finds no file, yet the name is taken.
    ASSERT_TRUE(QFile::link(f.bank, f.dir.filePath("veza.gift")));
    ASSERT_TRUE(QFile::link(f.test, f.dir.filePath("veza.tst")));
    ASSERT_TRUE(QFile::link(f.dir.filePath("nema.txt"), f.dir.filePath("prazna-veza.tst")));
#ifdef Q_OS_UNIX
    // A hard link has no target to resolve, so comparing paths cannot tie it to the test; the
    // files themselves must be compared.
    ASSERT_EQ(::link(QFile::encodeName(f.test).constData(), QFile::encodeName(f.dir.filePath("tvrda.tst")).constData()),
              0);
#endif
    // With --force an existing file may go, but an input may not. The message names the path as
    // given after -o, so a link is named and not its target. The BANKA.gift row differs from the
    // output in letter case alone and still counts as the input.
    const struct {
        QStringList args;
        QString named;  // the file the message names
        const char* says;
    } cases[] = {
        {{"import", "gift", f.bank, "-o", f.bank}, f.bank, "is the input"},
        {{"import", "gift", f.bank, "-o", f.bank, "--force"}, f.bank, "is the input"},
        {{"import", "gift", f.bank, "-o", f.dir.filePath("veza.gift"), "--force"}, f.dir.filePath("veza.gift"),
         "is the input"},
        {{"import", "gift", f.dir.filePath("BANKA.gift"), "-o", f.bank, "--force"}, f.bank, "is the input"},
        {{"import", "gift", f.bank, "-o", f.existing}, f.existing, "the file exists; --force replaces it"},
        {{"import", "gift", f.bank, "-o", f.dir.filePath("prazna-veza.tst")}, f.dir.filePath("prazna-veza.tst"),
         "the file exists"},
        {{"export", "gift", f.test, "-o", f.test}, f.test, "is the input"},
        {{"export", "gift", f.test, "-o", f.dir.filePath("veza.tst"), "--force"}, f.dir.filePath("veza.tst"),
         "is the input"},
#ifdef Q_OS_UNIX
        {{"export", "gift", f.test, "-o", f.dir.filePath("tvrda.tst"), "--force"}, f.dir.filePath("tvrda.tst"),
         "is the input"},
#endif
        {{"export", "gift", f.test, "-o", f.existing}, f.existing, "the file exists"},
        {{"results", f.log, "--html", f.log, "--force"}, f.log, "is the input"},
        {{"results", f.dir.filePath("logs"), "--html", f.existing}, f.existing, "the file exists"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Read afresh before each run and compared after it, so a run that writes over a file
        // fails its own row.
        const QByteArray bank = f.dir.read("banka.gift"), test = f.dir.read("t.tst"), old = f.dir.read("postoji.tst");
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("calvextool: " + c.named + ": ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        // One line in all: the refusal comes without a usage text or a second message.
        EXPECT_EQ(r.err.count('\n'), 1);
        EXPECT_EQ(f.dir.read("banka.gift"), bank);
        EXPECT_EQ(f.dir.read("t.tst"), test);
        EXPECT_EQ(f.dir.read("postoji.tst"), old);
    }
}

// The other side of the rule: with --force both import and export do replace a file that is not
// their input.
TEST(OutputPath, ForceReplacesAnExistingFileThatIsNoInput) {
    Fixture f;
    ToolRun r = tool({"import", "gift", f.bank, "-o", f.existing, "--force"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(f.dir.read("postoji.tst").contains("Question=Pitanje"));
    const QString gift = f.dir.write("izvoz.gift", "staro");
    r = tool({"export", "gift", f.test, "-o", gift, "--force"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(f.dir.read("izvoz.gift").contains("Q? {"));
}

TEST(OutputPath, ANewFileIsNoInput) {
    TestFolder dir;
    const QString in = dir.write("a.gift", "x");
    EXPECT_EQ(OutputRefusal(dir.filePath("b.tst"), {in}, false), QString());
    // Neither path exists here. Two missing files must not be taken for one and the same, or a new
    // output would be refused as the input.
    EXPECT_EQ(OutputRefusal(dir.filePath("b.tst"), {dir.filePath("nema")}, false), QString());
}

}  // namespace
