// SPDX-License-Identifier: GPL-3.0-or-later
// The prompts seam in test mode: what is recorded and what the queues answer.
#include "prompts.h"

#include <gtest/gtest.h>

using namespace calvex;

namespace {

class PromptsSeam : public ::testing::Test {
protected:
    PromptsSeam() { Prompts::setTestMode(true); }
    ~PromptsSeam() override { Prompts::setTestMode(false); }
};

TEST_F(PromptsSeam, QuestionsTakeQueuedAnswersThenTheCloseAnswer) {
    Prompts::queueAnswer(Prompts::Answer::Yes);
    Prompts::queueAnswer(Prompts::Answer::No);
    EXPECT_EQ(Prompts::question(nullptr, "T", "first?", true), Prompts::Answer::Yes);
    EXPECT_EQ(Prompts::question(nullptr, "T", "second?", false), Prompts::Answer::No);
    // Nothing queued: as if the box were closed, and a problem for the test.
    EXPECT_EQ(Prompts::question(nullptr, "T", "third?", true), Prompts::Answer::Cancel);
    EXPECT_EQ(Prompts::question(nullptr, "T", "fourth?", false), Prompts::Answer::No);
    EXPECT_EQ(Prompts::takeTestProblems(),
              QStringList({"nothing was queued to answer the question \"third?\"",
                           "nothing was queued to answer the question \"fourth?\""}));

    const auto& shown = Prompts::shown();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].kind, "question");
    EXPECT_EQ(shown[0].title, "T");
    EXPECT_EQ(shown[0].text, "first?");
    EXPECT_TRUE(shown[0].withCancel);
    EXPECT_FALSE(shown[1].withCancel);
}

TEST_F(PromptsSeam, FileDialogsTakeQueuedNames) {
    const QString filter = "Calvex files (*.tst)|*.tst|All files (*.*)|*.*";
    Prompts::queueFileName("  /tmp/a.tst ");
    Prompts::queueFileName("");
    EXPECT_EQ(Prompts::saveFileName(nullptr, filter, "tst"), "/tmp/a.tst");
    EXPECT_EQ(Prompts::openFileName(nullptr, filter), "");  // cancelled
    EXPECT_EQ(Prompts::openFileName(nullptr, filter), "");  // nothing queued
    EXPECT_EQ(Prompts::takeTestProblems().size(), 1);
    const auto& shown = Prompts::shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].kind, "save");
    EXPECT_EQ(shown[0].text, filter);
    EXPECT_EQ(shown[1].kind, "open");
}

TEST_F(PromptsSeam, MessagesRecordTheirIconAndBeeps) {
    const struct {
        Prompts::Icon icon;
        const char* kind;
    } cases[] = {{Prompts::Icon::Information, "information"},
                 {Prompts::Icon::Exclamation, "exclamation"},
                 {Prompts::Icon::Critical, "critical"},
                 {Prompts::Icon::Question, "question"}};
    for (const auto& c : cases)
        Prompts::message(nullptr, c.icon, "Calvedit", "text");
    Prompts::beep();
    const auto& shown = Prompts::shown();
    ASSERT_EQ(shown.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown[i].kind, cases[i].kind);
        EXPECT_EQ(shown[i].title, "Calvedit");
    }
    EXPECT_EQ(shown[4].kind, "beep");
}

// Answers a test queued and no prompt took are problems too, whether test
// mode is set anew or the test ends with them still queued.
TEST_F(PromptsSeam, AnswersNeverTakenAreProblems) {
    Prompts::queueAnswer(Prompts::Answer::Yes);
    Prompts::queueFileName("/tmp/x.tst");
    Prompts::queueInput("Tajna");
    Prompts::setTestMode(true);
    EXPECT_EQ(Prompts::takeTestProblems(),
              QStringList({"the queued answer Yes was never used",
                           "the queued file name \"/tmp/x.tst\" was never used",
                           "a queued input was never used"}));
    // The queues start empty again.
    EXPECT_EQ(Prompts::question(nullptr, "T", "?", true), Prompts::Answer::Cancel);
    EXPECT_EQ(Prompts::takeTestProblems().size(), 1);

    Prompts::queueAnswer(Prompts::Answer::No);
    EXPECT_EQ(Prompts::takeTestProblems(), QStringList({"the queued answer No was never used"}));
    EXPECT_TRUE(Prompts::takeTestProblems().isEmpty());
}

TEST(QtFilter, DialogFiltersInQtForm) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Calvex files (*.tst)|*.tst|All files (*.*)|*.*", "Calvex files (*.tst);;All files (*)"},
        {"Picture files|*.jpg;*.bmp;*.gif|All files (*.*)|*.*",
         "Picture files (*.jpg *.bmp *.gif);;All files (*)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Prompts::QtFilter(QString::fromLatin1(c.filter)), QString::fromLatin1(c.qt))
            << c.filter;
}

}  // namespace
