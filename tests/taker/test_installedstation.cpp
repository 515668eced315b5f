// SPDX-License-Identifier: GPL-3.0-or-later
// Where a station finds its settings, language file, logo and tests: beside
// the program, or, run from the package's program folder, in the settings
// folder and the teachers' tests folder.
#include "catalogue.h"
#include "startup.h"
#include "stationkit.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace calvex;

namespace {

// A program folder, a settings folder and a tests folder, each with files
// that tell them apart.
struct Machine {
    // The three folders of the layout lie under this one root, so an installed machine is laid out
    // without touching the real /opt, /etc or /var.
    TestFolder root;
    InstalledLayout layout;

    // The folders are made before the files, so they stay behind, empty, when a test removes a
    // file again.
    Machine() {
        layout = {root.filePath(QStringLiteral("opt/calvex")), root.filePath(QStringLiteral("etc/opt/calvex")),
                  root.filePath(QStringLiteral("var/opt/calvex/tests"))};
        for (const QString& folder : {layout.ProgramFolder, layout.ConfigFolder, layout.TestsFolder})
            QDir().mkpath(folder);
        // Each setting and text has another value here than in the settings folder (red and navy,
        // Program and Podešeno), so a value read back tells which folder it came from.
        root.writeCp1250(QStringLiteral("opt/calvex/calvex.ini"), QStringLiteral("[General]\nBackColor=red\n"));
        root.writeCp1250(QStringLiteral("opt/calvex/lng.ini"), QStringLiteral("[Language]\n1000=Program\n"));
        // Bait for the scan: a catalogue that lists Stari was read beside the program and not in
        // the teachers' folder.
        root.writeCp1250(QStringLiteral("opt/calvex/tests/stari.tst"), testText(QStringLiteral("Stari")));
        root.writeCp1250(QStringLiteral("etc/opt/calvex/calvex.ini"), QStringLiteral("[General]\nBackColor=navy\n"));
        root.writeCp1250(QStringLiteral("etc/opt/calvex/lng.ini"), QStringLiteral("[Language]\n1000=Podešeno\n"));
        root.writeCp1250(QStringLiteral("var/opt/calvex/tests/novi.tst"), testText(QStringLiteral("Novi")));
    }

    // A complete test of one question with one answer, which is the right one, so QuestionCount=1,
    // [Q1] and CA=1 agree. Only the name varies. It is static so that a test can fill other
    // folders with it.
    static QString testText(const QString& name) {
        return QStringLiteral("[General]\nTestName=%1\nQuestionCount=1\nSuggestedTime=5\nPassPercent=50\n"
                              "TestCode=X\n\n[Q1]\nQuestion=Q\nA1=a\nType=0\nCA=1\n")
            .arg(name);
    }
};

// Keeps the order and the duplicates of the catalogue, so comparing with a list also checks how
// many tests were found.
QStringList names(const QVector<TestInfo>& catalogue) {
    QStringList out;
    for (const TestInfo& t : catalogue)
        out << t.TestName;
    return out;
}

TEST(InstalledStation, ReadsTheSettingsFolderAndTheTeachersTests) {
    Machine m;
    // A logo of the school's own in the settings folder; none beside the program.
    m.root.write(QStringLiteral("etc/opt/calvex/Logo.BMP"), BmpHeader(40, 20, 24));
    StationState state;
    // The folder passed is the layout's own program folder; that match is what turns the station
    // to ConfigFolder and TestsFolder.
    state.setProgramFolder(m.layout.ProgramFolder, m.layout);

    EXPECT_EQ(state.ProgramFolder, m.layout.ProgramFolder);
    EXPECT_EQ(state.setting(QStringLiteral("General"), QStringLiteral("BackColor")), "navy");
    EXPECT_EQ(state.languageString(1000), QString::fromUtf8("Podešeno"));
    const StartupPlan plan = PlanStartup(state);
    // The colour name is resolved here: navy is (0, 0, 128), while red from the program folder
    // would be (255, 0, 0).
    EXPECT_EQ(plan.BackColor, QColor(0, 0, 128));
    EXPECT_EQ(QFileInfo(plan.LogoPath).fileName(), "Logo.BMP");
    EXPECT_TRUE(plan.TestsPresent);
    const QVector<TestInfo> catalogue = ScanCatalogue(state.TestsFolder);
    EXPECT_EQ(names(catalogue), QStringList{"Novi"});
    // Fatal, because the next line indexes the first entry.
    ASSERT_EQ(catalogue.size(), 1);
    EXPECT_EQ(QFileInfo(catalogue[0].FilePath).absolutePath(), m.layout.TestsFolder);
}

TEST(InstalledStation, EmptySettingsFolderAndTestsFolderMeanDefaultsAndNoTests) {
    // The program folder's own files never stand in for the installed ones.
    Machine m;
    // Only the files go. The program folder still holds red, Program and Stari, and gets a logo
    // below, so a fallback to it would show in the checks.
    QFile::remove(m.root.filePath(QStringLiteral("etc/opt/calvex/calvex.ini")));
    QFile::remove(m.root.filePath(QStringLiteral("etc/opt/calvex/lng.ini")));
    QFile::remove(m.root.filePath(QStringLiteral("var/opt/calvex/tests/novi.tst")));
    m.root.write(QStringLiteral("opt/calvex/logo.bmp"), BmpHeader(40, 20, 24));
    StationState state;
    state.setProgramFolder(m.layout.ProgramFolder, m.layout);
    const StartupPlan plan = PlanStartup(state);
    EXPECT_FALSE(plan.BackColor.has_value());
    EXPECT_EQ(plan.LogoPath, "");
    EXPECT_FALSE(plan.TestsPresent);
    EXPECT_EQ(state.languageString(1000), "");
    EXPECT_TRUE(ScanCatalogue(state.TestsFolder).isEmpty());
}

TEST(InstalledStation, CopiedProgramFolderKeepsEverythingBesideIt) {
    Machine m;
    TestFolder copy;
    copy.writeCp1250(QStringLiteral("calvex.ini"), QStringLiteral("[General]\nBackColor=teal\n"));
    copy.writeCp1250(QStringLiteral("Tests/kopija.tst"), Machine::testText(QStringLiteral("Kopija")));
    copy.write(QStringLiteral("logo.bmp"), BmpHeader(40, 20, 24));
    StationState state;
    // The layout is the filled one of the other tests, but copy is not its program folder, so none
    // of its folders counts: teal and Kopija come out, not navy and Novi.
    state.setProgramFolder(copy.path(), m.layout);
    EXPECT_EQ(state.setting(QStringLiteral("General"), QStringLiteral("BackColor")), "teal");
    EXPECT_EQ(state.languageString(1000), "");  // no lng.ini beside it: no language texts
    const StartupPlan plan = PlanStartup(state);
    EXPECT_EQ(plan.LogoPath, copy.filePath(QStringLiteral("logo.bmp")));
    EXPECT_EQ(names(ScanCatalogue(state.TestsFolder)), QStringList{"Kopija"});
}

}  // namespace
