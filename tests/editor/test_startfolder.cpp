// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor's file dialogs start: the teachers' tests folder for a
// user who may write it, else the home folder, and only for the package's
// program folder.
#include "startfolder.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace calvex;

namespace {

// A throwaway installed tree under root. The three layout folders and home are really created on
// disk, so a case can change one thing and know that nothing else was absent.
struct Layout {
    TestFolder root;
    InstalledLayout layout;
    QString home;
    Layout() {
        layout = {root.filePath(QStringLiteral("opt/calvex")), root.filePath(QStringLiteral("etc")),
                  root.filePath(QStringLiteral("var/tests"))};
        home = root.filePath(QStringLiteral("home"));
        for (const QString& folder : {layout.ProgramFolder, layout.ConfigFolder, layout.TestsFolder, home})
            QDir().mkpath(folder);
    }
};

TEST(DialogStartFolder, TestsFolderForWhoMayWriteItHomeOtherwiseOnlyWhenInstalled) {
    Layout l;
    const QString copy = l.root.filePath(QStringLiteral("copy"));
    ASSERT_TRUE(QDir().mkpath(copy));
    // Two layouts that differ from the good one in TestsFolder only: var/none is never created,
    // and var/file exists but is a regular file.
    InstalledLayout missing = l.layout;
    missing.TestsFolder = l.root.filePath(QStringLiteral("var/none"));
    InstalledLayout file = l.layout;
    file.TestsFolder = l.root.write(QStringLiteral("var/file"), "x");

    // An expected home means installed but no usable tests folder. An expected empty string means
    // the program folder is not the installed one, so not even home is offered.
    const struct {
        const char* what;
        QString programFolder;
        InstalledLayout layout;
        QString expected;
    } cases[] = {
        {"installed, tests folder writable", l.layout.ProgramFolder, l.layout, l.layout.TestsFolder},
        {"installed, no tests folder", l.layout.ProgramFolder, missing, l.home},
        {"installed, the tests folder is a file", l.layout.ProgramFolder, file, l.home},
        {"a copied program folder", copy, l.layout, QString()},
        {"no layout", l.layout.ProgramFolder, InstalledLayout{}, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogStartFolder(c.programFolder, c.layout, l.home), c.expected) << c.what;
}

#ifdef Q_OS_UNIX
// An examinee (not in the tests folder's group) gets the home folder: the
// tests folder is root's and read-only for others.
TEST(DialogStartFolder, HomeForAUserWhoCannotWriteTheTestsFolder) {
    Layout l;
    // The other user has to get through root, so that the mode of the tests folder alone decides
    // the answer.
    ASSERT_EQ(chmod(QFile::encodeName(l.root.path()).constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(l.layout.TestsFolder).constData(), 0555), 0);
    const auto check = [&] { return DialogStartFolder(l.layout.ProgramFolder, l.layout, l.home) == l.home; };
    bool home = false;
    // Root may write whatever the mode bits say, so the check runs in a child that gives up root.
    if (geteuid() == 0) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first: after setuid the process no longer has the right to change it.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            // _exit skips destructors and exit handlers, which belong to the parent's test run.
            // The answer travels as the exit code: 0 for home, 1 for another folder, 2 when root
            // could not be given up.
            _exit(check() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        home = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else {
        home = check();
    }
    // The mode is put back before the result is judged, so a failed expectation leaves the folder
    // writable too.
    chmod(QFile::encodeName(l.layout.TestsFolder).constData(), 0755);
    EXPECT_TRUE(home);
}
#endif

}  // namespace
