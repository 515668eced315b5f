// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor's file dialogs start: the folder of the test, else the
// last folder used, else a tests folder the author may write, else home.
#include "dialogfolders.h"
#include "testfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace calvex;

namespace {

TEST(DialogFolder, StartsWhereAnAuthorMayWrite) {
    TestFolder dir;
    const QString bare = dir.filePath("bare");  // a program folder without a tests folder
    const QString program = dir.filePath("program");
    const QString installed = dir.filePath("var/tests");
    const QString last = dir.filePath("last");
    for (const QString& folder : {bare, program + "/tests", installed, last})
        QDir().mkpath(folder);
    const QString file = dir.write("var/file", "a file where the tests folder should be");
    const QString test = dir.write("work/t.tst", "[General]\r\n");
    const QString home = QDir::homePath();

    const struct {
        const char* what;
        QString testFile;
        QString lastUsed;
        QString programFolder;
        QString installedTests;
        QString expected;
    } cases[] = {
        {"no tests folder anywhere", {}, {}, bare, dir.filePath("var/none"), home},
        {"no installed tests folder named", {}, {}, bare, {}, home},
        {"the installed tests folder is a file", {}, {}, bare, file, home},
        {"the installed tests folder", {}, {}, bare, installed, installed},
        {"the tests folder beside the program first", {}, {}, program, installed, program + "/tests"},
        {"the folder of the test", test, last, program, installed, dir.filePath("work")},
        {"the last folder used", {}, last, program, installed, last},
        {"a test and a last folder that are gone", dir.filePath("gone/t.tst"), dir.filePath("gone"), program,
         installed, program + "/tests"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialogFolder(c.testFile, c.lastUsed, c.programFolder, c.installedTests), c.expected)
            << c.what;
        if (c.testFile.isEmpty() && c.lastUsed.isEmpty()) {
            EXPECT_EQ(DefaultTestsFolder(c.programFolder, c.installedTests), c.expected) << c.what;
        }
    }
}

#ifdef Q_OS_UNIX
// check() run as an examinee: as nobody when we are root (who may write
// anywhere), else as ourselves.
bool AsAnExaminee(const std::function<bool()>& check) {
    if (geteuid() != 0)
        return check();
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A tests folder counts only for an author who may write it: an examinee
// (not in the tests folder's group) passes a read-only one by.
TEST(DialogFolder, PassesByATestsFolderTheAuthorMayNotWrite) {
    TestFolder dir;
    const QString program = dir.filePath("program");
    const QString installed = dir.filePath("var/tests");
    QDir().mkpath(program + "/tests");
    QDir().mkpath(installed);
    const auto mode = [](const QString& folder, mode_t m) {
        return chmod(QFile::encodeName(folder).constData(), m) == 0;
    };
    ASSERT_TRUE(mode(dir.path(), 0755));
    ASSERT_TRUE(mode(program + "/tests", 0555));
    ASSERT_TRUE(mode(installed, 0777));
    EXPECT_TRUE(AsAnExaminee([&] { return DefaultTestsFolder(program, installed) == installed; }));
    ASSERT_TRUE(mode(installed, 0555));
    EXPECT_TRUE(AsAnExaminee([&] { return DefaultTestsFolder(program, installed) == QDir::homePath(); }));
    mode(installed, 0755);
    mode(program + "/tests", 0755);
}
#endif

}  // namespace
