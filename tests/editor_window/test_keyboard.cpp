// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the editor walked with the keyboard only: Tab reaches every
// control that takes input on every page, the pages come to the front from
// the keyboard, and each control has a name a screen reader reads.
#include "frmabout.h"
#include "frmrudizmain.h"
#include "help.h"
#include "keyboardwalk.h"
#include "prompts.h"
#include "testfolder.h"
#include "weblinks.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <memory>

using namespace calvex;
using keywalk::KeyOn;
using keywalk::Numbered;
using keywalk::Press;
using keywalk::Stage;
using keywalk::TabTo;
using keywalk::WindowPlan;

namespace {

const QStringList Buttons = {"cmdNew",   "cmdOpen",  "cmdSave", "cmdSaveAs",
                             "Command1", "Command2", "cmdQuit"};

// A test of two questions of eight answers: one answer (the third correct),
// then more answers; opened in the editor.
struct Bench {
    Bench() {
        Prompts::setTestMode(true);
        WebLinks::setTestMode(true);
        QString body = QStringLiteral("[General]\nTestName=Gradovi\nQuestionCount=2\n\n");
        for (int q = 1; q <= 2; ++q) {
            body += QStringLiteral("[Q%1]\nQuestion=Pitanje %1\n").arg(q);
            for (int k = 1; k <= 8; ++k)
                body += QStringLiteral("A%1=Odgovor %1\n").arg(k);
            body += q == 1 ? QStringLiteral("Type=0\nCA=3\n\n") : QStringLiteral("Type=1\nCA=1,2\n\n");
        }
        file = dir.writeCp1250(QStringLiteral("gradovi.tst"), body);
    }
    ~Bench() {
        Prompts::setTestMode(false);
        WebLinks::setTestMode(false);
    }
    std::unique_ptr<frmRudizMain> openEditor() {
        auto w = std::make_unique<frmRudizMain>();
        w->show();
        Prompts::queueFileName(file);
        w->OpenTest();
        EXPECT_EQ(w->document().QuestionCount(), 2);
        return w;
    }

    TestFolder dir;
    QString file;
};

using WindowCase = keywalk::WindowCase<Bench>;

const WindowCase Windows[] = {
    {"frmRudizMain", [](Bench& b) -> std::unique_ptr<QWidget> { return b.openEditor(); },
     [] {
         const QStringList top = {"TabStrip1", "HScroll1", "cmdInsert", "cmdDelete", "TabStrip2"};
         return WindowPlan{
             {{"General", nullptr,
               QStringList{"TabStrip1", "txtTestName", "txtSuggestedTime", "txtPassingScore",
                           "txtTestCode", "txtAuthor", "txtDate"} +
                   Buttons},
              {"Questions: the question", KeyOn("TabStrip1", Qt::Key_Right),
               top + QStringList{"cmbType", "txtQuestion"} + Buttons},
              {"Questions: the answers, one correct", KeyOn("TabStrip2", Qt::Key_Right)},
              {"Questions: the picture", KeyOn("TabStrip2", Qt::Key_Right),
               top + QStringList{"cmdLoadPicture", "cmdClearPicture"} + Buttons},
              {"the second question's answers, more correct",
               [](QWidget* w) {
                   return KeyOn("HScroll1", Qt::Key_Right)(w) && KeyOn("TabStrip2", Qt::Key_Left)(w);
               }}},
             {{"picFoo", "the focus sink, off screen: takes the focus after a move made "
                         "with the mouse; Tab goes on from where the scroll bar stands"}}};
     }},
    {"frmAbout",
     [](Bench& b) -> std::unique_ptr<QWidget> {
         return std::make_unique<frmAbout>(b.dir.filePath(QStringLiteral("calvex.ini")));
     },
     [] { return WindowPlan{{{"as it opens", nullptr, {"Command1", "lblInternet_3"}}}, {}}; }},
    {"frmHelp",
     [](Bench&) -> std::unique_ptr<QWidget> {
         const QString file = QStringLiteral(CALVEX_SOURCE_DIR "/content/calvex.hlp");
         QString html, error;
         EXPECT_TRUE(ReadHelpFile(file, &html, &error)) << error.toStdString();
         auto w = std::make_unique<frmHelp>();
         w->showTopic(file, html, QLatin1String(MainWindowHelpTopic));
         return w;
     },
     [] {
         return WindowPlan{{{"as it opens", nullptr, {"cmdContents", "cmdClose", "txtHelp"}},
                            {"a link followed",
                             [](QWidget* w) {
                                 if (!TabTo(w, "txtHelp"))
                                     return false;
                                 Press(w, Qt::Key_Tab);  // to the first link of the text
                                 Press(w, Qt::Key_Return);
                                 return true;
                             },
                             {"cmdContents", "cmdBack", "cmdClose", "txtHelp"}}},
                           {}};
     }},
};

class EditorKeyboard : public ::testing::TestWithParam<WindowCase> {};

TEST_P(EditorKeyboard, TabReachesEveryControlAndEachHasAName) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(EveryWindow, EditorKeyboard, ::testing::ValuesIn(Windows),
                         keywalk::WindowName());

// ---- What the keys do where the mouse would act ------------------------------------

class EditorKeys : public ::testing::Test {
protected:
    EditorKeys() : window(bench.openEditor()) { keywalk::Activate(window.get()); }
    template <typename T = QWidget>
    T* get(const char* name) {
        T* w = window->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QString focus() {
        QWidget* f = QApplication::focusWidget();
        return f ? f->objectName() : QString();
    }
    QString description(const char* name) {
        return QAccessible::queryAccessibleInterface(get(name))->text(QAccessible::Description);
    }

    Bench bench;
    std::unique_ptr<frmRudizMain> window;
};

TEST_F(EditorKeys, CtrlTabBringsTheNextTabOfTheStripThatHoldsTheFocus) {
    const struct {
        const char* focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        int outer, inner;  // the strips' tabs after the keys
        const char* focusAfter;
    } cases[] = {
        {"txtTestName", Qt::Key_Tab, Qt::ControlModifier, 1, 0, "TabStrip1"},
        {"TabStrip1", Qt::Key_Tab, Qt::ControlModifier, 0, 0, "TabStrip1"},
        {"txtDate", Qt::Key_PageDown, Qt::ControlModifier, 1, 0, "TabStrip1"},
        {"txtQuestion", Qt::Key_Tab, Qt::ControlModifier, 1, 1, "TabStrip2"},
        {"txtAnswer_0", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1, 0,
         "TabStrip2"},
        {"TabStrip2", Qt::Key_PageUp, Qt::ControlModifier, 1, 2, "TabStrip2"},
        {"TabStrip2", Qt::Key_PageDown, Qt::ControlModifier, 1, 0, "TabStrip2"},
        {"cmdInsert", Qt::Key_PageUp, Qt::ControlModifier, 0, 0, "TabStrip1"},
        {"cmdQuit", Qt::Key_Tab, Qt::ControlModifier, 1, 0, "TabStrip1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focus);
        ASSERT_TRUE(TabTo(window.get(), c.focus));
        Press(window.get(), c.key, c.modifiers);
        EXPECT_EQ(get<QTabBar>("TabStrip1")->currentIndex(), c.outer);
        EXPECT_EQ(get<QTabBar>("TabStrip2")->currentIndex(), c.inner);
        EXPECT_EQ(focus(), c.focusAfter);
        // The panel in front takes input; the others are shut.
        EXPECT_TRUE(get(c.outer == 0 ? "Picture1_0" : "Picture1_1")->isEnabled());
        EXPECT_FALSE(get(c.outer == 0 ? "Picture1_1" : "Picture1_0")->isEnabled());
        if (c.outer == 1) {
            EXPECT_TRUE(window->findChild<QWidget*>(QStringLiteral("picQ_%1").arg(c.inner))
                            ->isVisible());
        }
    }
}

TEST_F(EditorKeys, TheScrollBarMovesBetweenQuestionsAndKeepsTheFocusWhileTheKeysMoveIt) {
    Press(window.get(), Qt::Key_Tab, Qt::ControlModifier);  // the questions
    ASSERT_TRUE(TabTo(window.get(), "HScroll1"));
    EXPECT_EQ(keywalk::AccessibleName(get("HScroll1")), "Question");
    EXPECT_EQ(description("HScroll1"), "1 of 2");
    Press(window.get(), Qt::Key_Right);
    EXPECT_EQ(window->document().CurrentPosition(), 2);
    EXPECT_EQ(focus(), "HScroll1");
    EXPECT_EQ(description("HScroll1"), "2 of 2");
    Press(window.get(), Qt::Key_Left);
    EXPECT_EQ(window->document().CurrentPosition(), 1);
    EXPECT_FALSE(window->document().Modified());

    // A click never gives the bar the focus; the move sends it to the sink,
    // which reads as the position and from where Tab goes on to Add.
    ASSERT_TRUE(TabTo(window.get(), "txtQuestion"));
    auto* bar = get<QScrollBar>("HScroll1");
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    EXPECT_EQ(window->document().CurrentPosition(), 2);
    EXPECT_EQ(focus(), "picFoo");
    EXPECT_EQ(keywalk::AccessibleName(get("picFoo")), "Question");
    EXPECT_EQ(description("picFoo"), "2 of 2");
    Press(window.get(), Qt::Key_Tab);
    EXPECT_EQ(focus(), "cmdInsert");
    Press(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), "HScroll1");
}

TEST_F(EditorKeys, BoxesReadAsTheirLabelsAndMarksAsTheAnswerTheyMark) {
    const struct {
        const char* control;
        const char* name;
        const char* description;
    } cases[] = {
        {"txtTestName", "Test name", ""},       {"txtSuggestedTime", "Suggested time", "minutes"},
        {"txtPassingScore", "Passing score", "%"}, {"txtDate", "Date", "The day the test was last saved"},
        {"txtQuestion", "Question text", ""},
        {"txtAnswer_2", "Answer 3", ""},         {"optAnswer_2", "Correct answer 3", ""},
        {"chkAnswer_7", "Correct answer 8", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(keywalk::AccessibleName(get(c.control)), c.name) << c.control;
        EXPECT_EQ(description(c.control), c.description) << c.control;
    }
}

TEST(AboutBoxKeys, TheHomePageLinkReadsAsALinkAndOpensFromTheKeyboard) {
    TestFolder dir;
    WebLinks::setTestMode(true);
    frmAbout box(dir.filePath(QStringLiteral("calvex.ini")));
    keywalk::Activate(&box);
    ASSERT_TRUE(TabTo(&box, "lblInternet_3"));
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(box.findChild<QWidget*>("lblInternet_3"));
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "Home Page");
    Press(&box, Qt::Key_Return);
    ASSERT_EQ(WebLinks::opened().size(), 1);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(WebLinks::opened().size(), 2);
    EXPECT_EQ(WebLinks::opened().first(), box.homePage());
    EXPECT_TRUE(box.isVisible());  // Enter on the link opens it, not the box's default button
    WebLinks::setTestMode(false);
}

}  // namespace
