// SPDX-License-Identifier: GPL-3.0-or-later
#include "prompts.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The prompts seam is strict: a prompt no test answer was queued for, or a
// queued answer no prompt took, fails the test it happened in.
class StrictPrompts : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { calvex::Prompts::takeTestProblems(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const QString& problem : calvex::Prompts::takeTestProblems())
            ADD_FAILURE() << "prompts: " << problem.toStdString();
    }
};

}  // namespace

// Window tests need a QApplication; headless unless the caller chose a platform.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // What the programs keep in the user's data folder (the copy of a file
    // before it is written in place) goes to a folder of this run's own.
    QTemporaryDir dataHome;
    if (dataHome.isValid())
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Test-end events go to the listeners last added first: this one runs
    // before the printer, so a failure found at the end of a test is counted
    // and printed with it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new StrictPrompts);
    return RUN_ALL_TESTS();
}
