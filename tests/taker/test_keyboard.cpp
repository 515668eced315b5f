// SPDX-License-Identifier: GPL-3.0-or-later
// Every window of the station walked with the keyboard only: Tab reaches every
// control that takes input, in every state a key brings about, each with a
// name a screen reader reads; and the start-up prompts of an interrupted test
// the same way.
#include "fakeclock.h"
#include "fakeshell.h"
#include "frmfinal.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmstart.h"
#include "frmtest.h"
#include "journalfixture.h"
#include "keyboardwalk.h"
#include "printprev.h"
#include "prompts.h"
#include "resume.h"
#include "session.h"
#include "sessionfixture.h"
#include "stationkit.h"
#include "windowkit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace calvex;
using keywalk::NotATabStop;
using keywalk::KeyOn;
using keywalk::Numbered;
using keywalk::Press;
using keywalk::Stage;
using keywalk::TabTo;
using keywalk::Type;
using keywalk::WindowPlan;

namespace {

QVector<sessiontest::Section> TwoFullQuestions() {
    // Only this question has a picture and only it takes a single answer, so the frmTest stages
    // can tell the two questions apart by their controls.
    sessiontest::Section one{"Question=Koji je grad najveći?", "Type=0", "CA=2",
                             "Picture=\\probni_files\\karta.bmp"};
    sessiontest::Section two{"Question=Koji su brojevi parni?", "Type=1", "CA=2,4"};
    for (int k = 1; k <= 8; ++k) {
        // Both %1 marks take the same number, so k = 3 gives "A3=Grad 3". The controls count from
        // 0, which is why optAnswer_2 is later expected to read "Grad 3" and chkAnswer_3 to read
        // "4".
        one << QStringLiteral("A%1=Grad %1").arg(k);
        two << QStringLiteral("A%1=%1").arg(k);
    }
    return {one, two};
}

// Everything a station window needs: a program folder with a language file
// and a test of two questions of eight answers (the first with a picture
// larger than the picture view), a state that has chosen it, and stand-ins for
// the main window, the clock and the draw.
struct Bench {
    Bench() : session(TwoFullQuestions()) {
        Prompts::setTestMode(true);
        // The file has to lie where the first question's Picture entry points, below the tests
        // folder.
        sessiontest::WritePicture(session.folder, QStringLiteral("tests/probni_files/karta.bmp"),
                                  900, 600);
        session.state.Examinee.Name = QStringLiteral("Ana Anić");
    }
    // The mode is static and would outlive the bench, so it is put back for whichever test runs
    // next.
    ~Bench() { Prompts::setTestMode(false); }
    StationState& state() { return session.state; }

    // Windows are given references and pointers to these members, so a test declares its bench
    // before its window; the window is then destroyed first.
    sessiontest::Session session;
    FakeShell shell;
    FakeClock clock;
    DrawGenerator gen{7};
    TestFolder fallback;
};

// Returns the question window shown and standing on the first question. The timer is looked up by
// name and used unchecked, so frmTest must keep a child called Timer1.
std::unique_ptr<QWidget> OpenQuestions(Bench& b) {
    auto w = std::make_unique<frmTest>(b.state(), b.shell, &b.clock, &b.gen);
    w->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();  // no ticks while walking
    // The order is fixed before GetQuestion loads anything: the stages and tests count on the
    // picture question coming first and the one with several answers second.
    b.session.setOrder({1, 2});
    w->show();
    w->GetQuestion();
    return w;
}

// The two records, one for each question of the bench, are in the state before the window is built
// from it. The first has its verdict set, the second stays as a default record.
std::unique_ptr<QWidget> OpenResults(Bench& b) {
    b.state().QuestionsArray = QVector<AnswerRecord>(2);
    b.state().QuestionsArray[0].Verdict = 1;
    return std::make_unique<frmFinal>(b.state(), b.shell, &b.clock, b.fallback.path());
}

std::unique_ptr<QWidget> OpenPreview(Bench& b) {
    auto w = std::make_unique<PrintPrev>(b.state());
    // An empty action takes the place of printing, so a key that reaches the print command sends
    // nothing to a printer.
    w->setPrintAction([] {});
    w->setGeometry(QGuiApplication::primaryScreen()->geometry());
    return w;
}

using WindowCase = keywalk::WindowCase<Bench>;

// One exemption for each of the eight answer labels, all with the same reason; the frmTest plan
// passes the list on.
const QList<NotATabStop> AnswerLabels = [] {
    QList<NotATabStop> labels;
    for (const QString& name : Numbered(QStringLiteral("lblAnswer"), 8))
        labels.append({name, QStringLiteral("a click on the answer does what Space does on its "
                                            "mark, which Tab reaches and which is named after it")});
    return labels;
}();

// A stage has a name, the keys that bring it about (nullptr for none) and the controls Tab must
// reach then. Stages run one after another on the same window, so each starts from the state the
// one before it left.
const WindowCase Windows[] = {
    {"frmMain",
     [](Bench& b) -> std::unique_ptr<QWidget> {
         auto w = std::make_unique<frmMain>(b.state());
         w->load();
         return w;
     },
     [] {
         return WindowPlan{{},
                           {{"sb1", "the status bar only shows; a screen reader reads its panels "
                                    "as the texts they show"}}};
     }},
    {"frmLogin",
     [](Bench& b) -> std::unique_ptr<QWidget> {
         // The bench already names an examinee. This case needs a blank one, because its first
         // stage expects cmdOk to stay out of Tab's reach until a name is typed.
         b.state().Examinee = Examinee();
         return std::make_unique<frmLogin>(b.state(), b.shell);
     },
     [] {
         const QStringList typed = {"txtName", "txtAdress", "txtPhone", "txtEmail", "optPol_0",
                                    "optPol_1", "cmdOk", "Command1", "txtCode"};
         // The two lists differ in cmdOk alone, so it is taken out of a copy and the rest cannot
         // drift apart.
         QStringList empty = typed;
         empty.removeOne(QStringLiteral("cmdOk"));
         return WindowPlan{{{"as it opens", nullptr, empty},
                            {"a name typed",
                             [](QWidget* w) {
                                 // Typing goes to whatever has the focus, so a failed TabTo ends
                                 // the stage before the text lands in another control.
                                 if (!TabTo(w, QStringLiteral("txtName")))
                                     return false;
                                 Type(w, QStringLiteral("Ana"));
                                 return true;
                             },
                             typed}},
                           {}};
     }},
    {"frmStart", [](Bench& b) -> std::unique_ptr<QWidget> {
         return std::make_unique<frmStart>(b.state(), b.shell);
     },
     [] {
         // cmdStart is missing from the first list and present in the second: it can be reached
         // only after a test and a count are chosen.
         return WindowPlan{
             {{"as it opens", nullptr, {"cmbIspit", "cmbBrojPitanja", "cmbVreme", "cmdQuit", "Command1"}},
              {"a test and a count chosen",
               [](QWidget* w) {
                   if (!TabTo(w, QStringLiteral("cmbIspit")))
                       return false;
                   // The letter picks the test from the list. It comes before the count because
                   // the count's limit depends on the test: 2 here, for two questions, so the 1
                   // typed next is within range.
                   Type(w, QStringLiteral("P"));
                   if (!TabTo(w, QStringLiteral("cmbBrojPitanja")))
                       return false;
                   Type(w, QStringLiteral("1"));
                   return true;
               },
               {"cmbIspit", "cmbBrojPitanja", "cmbVreme", "cmdStart", "cmdQuit", "Command1"}}},
             {}};
     }},
    {"frmTest", OpenQuestions,
     [] {
         // The stages go forward, back and into the picture. The first question has no cmdPrev and
         // the last no cmdNext; the open picture swaps the answers for its scroll bars and
         // lblGoBack; the closing question leaves only its two buttons.
         return WindowPlan{
             {{"first question: one answer, a picture", nullptr,
               Numbered(QStringLiteral("optAnswer"), 8) +
                   QStringList{"lblViewPicture", "cmdNext", "cmdQuitTest"}},
              {"second question: more answers", KeyOn(QStringLiteral("cmdNext"), Qt::Key_Space),
               Numbered(QStringLiteral("chkAnswer"), 8) + QStringList{"cmdPrev", "cmdQuitTest"}},
              {"the picture",
               [](QWidget* w) {
                   // The window still stands on the second question, which has no picture. The &&
                   // means Return is tried only once cmdPrev has led back to the first.
                   return KeyOn(QStringLiteral("cmdPrev"), Qt::Key_Space)(w) &&
                          KeyOn(QStringLiteral("lblViewPicture"), Qt::Key_Return)(w);
               },
               {"VScroll1", "HScroll1", "lblGoBack", "cmdNext", "cmdQuitTest"}},
              {"ending the test asked", KeyOn(QStringLiteral("cmdQuitTest"), Qt::Key_Return),
               {"cmdYes", "cmdNo"}}},
             AnswerLabels};
     }},
    {"frmFinal", OpenResults, [] {
         return WindowPlan{{{"as it opens", nullptr, {"Command2", "Command1"}}}, {}};
     }},
    {"PrintPrev", OpenPreview,
     [] {
         const QString reason = QStringLiteral(
             "every scroll sends the focus to the view; the view scrolls with the arrow keys");
         // Enlarging the sheet must not change what Tab reaches, so both stages list the same four
         // controls and the scroll bars are exempt throughout.
         return WindowPlan{
             {{"half size", nullptr, {"Command3", "Combo1", "Command2", "Picture1"}},
              {"twice the size",
               [](QWidget* w) {
                   if (!TabTo(w, QStringLiteral("Combo1")))
                       return false;
                   Type(w, QStringLiteral("2"));
                   return true;
               },
               {"Command3", "Combo1", "Command2", "Picture1"}}},
             {{"VScroll1", reason}, {"HScroll1", reason}}};
     }},
};

class StationKeyboard : public ::testing::TestWithParam<WindowCase> {};

// The fixture adds nothing of its own; the parameter carries the opener and the plan, and check()
// does the walking.
TEST_P(StationKeyboard, TabReachesEveryControlAndEachHasAName) { GetParam().check(); }

INSTANTIATE_TEST_SUITE_P(EveryWindow, StationKeyboard, ::testing::ValuesIn(Windows),
                         keywalk::WindowName());

// ---- What the keys do where the mouse would act ------------------------------------

TEST(StationKeys, MarksWindowsAndTheStatusBarReadAsWhatTheyShow) {
    Bench bench;
    const auto window = OpenQuestions(bench);
    EXPECT_EQ(keywalk::AccessibleName(window->findChild<QWidget*>("optAnswer_2")), "Grad 3");
    EXPECT_EQ(keywalk::AccessibleName(window.get()), "Pitanje 1");
    // The confirmation's buttons carry its question.
    auto* yes = window->findChild<QWidget*>("cmdYes");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(yes)->text(QAccessible::Description),
              QString::fromUtf8("Da li želite da završite test?"));
    // Qt has a focus widget only while a window is active, so this comes before the first key. The
    // names read above need no focus.
    keywalk::Activate(window.get());
    ASSERT_TRUE(TabTo(window.get(), "cmdNext"));
    Press(window.get(), Qt::Key_Space);
    EXPECT_EQ(keywalk::AccessibleName(window->findChild<QWidget*>("chkAnswer_3")), "4");
    EXPECT_EQ(keywalk::AccessibleName(window.get()), "Pitanje 2");

    const auto login = std::make_unique<frmLogin>(bench.state(), bench.shell);
    EXPECT_EQ(keywalk::AccessibleName(login.get()), "Podaci o ispitaniku");
    EXPECT_EQ(keywalk::AccessibleName(login->findChild<QWidget*>("txtCode")),
              QString::fromUtf8("Šifra korisnika"));
    // An option is named after itself, so the heading of its group has to come through as the
    // description.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(login->findChild<QWidget*>("optPol_1"))
                  ->text(QAccessible::Description),
              "Pol");

    // The main window has no title bar and nothing to tab to; its status bar
    // reads as the texts its panels show.
    frmMain main(bench.state());
    // The spaces around the text are deliberate: the panel must read as "Vreme: 00:10" without
    // them. Panel 4 is the child named sb1_4.
    main.setStatusText(4, QStringLiteral(" Vreme: 00:10  "));
    EXPECT_EQ(keywalk::AccessibleName(&main), "Calvex");
    EXPECT_EQ(keywalk::AccessibleName(main.findChild<QWidget*>("sb1_4")), "Vreme: 00:10");
    EXPECT_TRUE(keywalk::Controls(&main).isEmpty());
}

TEST(StationKeys, TheQuestionCountReadsAsItsLabelShowsIt) {
    Bench bench;
    // The language file is written again with one more entry, then the folder is set again, and
    // only then is the window built, so that its label can use the new text.
    bench.session.folder.writeCp1250(QStringLiteral("lng.ini"),
                                     QString::fromUtf8(sessiontest::LanguageText()) +
                                         QStringLiteral("1022=Broj pitanja\n"));
    bench.state().setProgramFolder(bench.session.folder.path());
    frmStart window(bench.state(), bench.shell);
    keywalk::Activate(&window);
    ASSERT_TRUE(TabTo(&window, "cmbIspit"));
    Type(&window, "P");
    // The label joins the entry added above with the number of questions in the chosen test, hence
    // the 2.
    EXPECT_EQ(keywalk::AccessibleName(window.findChild<QWidget*>("cmbBrojPitanja")),
              "Broj pitanja (Max 2):");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.findChild<QWidget*>("cmbVreme"))
                  ->text(QAccessible::Description),
              "minuta");
}

TEST(StationKeys, PictureLinksReadAsLinksAndTheirPressActionOpensAndCloses) {
    Bench bench;
    const auto window = OpenQuestions(bench);
    QWidget* view = window->findChild<QWidget*>("lblViewPicture");
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), "Slika");
    ASSERT_TRUE(link->actionInterface());
    // The action is run directly, without focus or a key, as assistive software would do it.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(window->findChild<QWidget*>("picP")->isVisible());
    QAccessibleInterface* back =
        QAccessible::queryAccessibleInterface(window->findChild<QWidget*>("lblGoBack"));
    EXPECT_EQ(back->role(), QAccessible::Link);
    back->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // isVisible() holds only if the parents are shown too, which is why OpenQuestions shows the
    // window.
    EXPECT_TRUE(window->findChild<QWidget*>("PicQ")->isVisible());
}

TEST(StationKeys, ThePictureScrollsFromItsScrollBars) {
    Bench bench;
    const auto window = OpenQuestions(bench);
    keywalk::Activate(window.get());
    ASSERT_TRUE(TabTo(window.get(), "lblViewPicture"));
    Press(window.get(), Qt::Key_Space);
    auto* picture = window->findChild<QWidget*>("Picture3");
    ASSERT_TRUE(TabTo(window.get(), "HScroll1"));
    auto* across = window->findChild<QScrollBar*>("HScroll1");
    Press(window.get(), Qt::Key_Right);  // the way the arrow points
    EXPECT_EQ(across->value(), 150);
    // The bar's value is converted to pixels by Px, and the picture moves against the bar: a value
    // of 150 puts its left edge at -Px(150).
    EXPECT_EQ(picture->x(), -Px(150));
    Press(window.get(), Qt::Key_Left);
    EXPECT_EQ(picture->x(), 0);
    Press(window.get(), Qt::Key_End);
    EXPECT_EQ(across->value(), across->maximum());
    // The picture is wider than its view, so the far end must leave it shifted to the left.
    EXPECT_LT(picture->x(), 0);
    ASSERT_TRUE(TabTo(window.get(), "VScroll1"));
    Press(window.get(), Qt::Key_PageDown);
    EXPECT_EQ(picture->y(), -Px(750));
}

TEST(StationKeys, ThePreviewScrollsFromTheKeyboard) {
    Bench bench;
    const auto window = OpenPreview(bench);
    keywalk::Activate(window.get());
    ASSERT_TRUE(TabTo(window.get(), "Combo1"));
    Type(window.get(), "2");  // 200%: larger than the view both ways
    auto* sheet = window->findChild<QWidget*>("picPrev");
    auto* vBar = window->findChild<QScrollBar*>("VScroll1");
    auto* hBar = window->findChild<QScrollBar*>("HScroll1");
    // The steps below need room to scroll both ways; a disabled bar would make their numbers
    // meaningless.
    ASSERT_TRUE(vBar->isEnabled() && hBar->isEnabled());
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "Picture1");
    // The sheet need not start at 0,0, so the last check measures from here.
    const QPoint start = sheet->pos();

    // The steps build on each other. Down gives 250, a page adds 1000 for 1250, and Up takes 250
    // off for 1000. The second Left finds the bar at 0 and must leave it there. The maximum is
    // read when the table is built, so the table has to follow the change of size.
    struct {
        int key;
        QScrollBar* bar;
        int value;
    } const steps[] = {
        {Qt::Key_Down, vBar, 250},      {Qt::Key_PageDown, vBar, 1250},
        {Qt::Key_Up, vBar, 1000},       {Qt::Key_Right, hBar, 250},
        {Qt::Key_Left, hBar, 0},        {Qt::Key_Left, hBar, 0},
        {Qt::Key_End, vBar, vBar->maximum()}, {Qt::Key_Home, vBar, 0},
    };
    for (const auto& s : steps) {
        Press(window.get(), s.key);
        EXPECT_EQ(s.bar->value(), s.value) << s.key;
        // The focus must stay on the view after each key, or the next one would go elsewhere.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "Picture1");
    }
    Press(window.get(), Qt::Key_PageDown);
    Press(window.get(), Qt::Key_Right);
    // Home and the Left keys had brought both bars back to 0, so one page down and one step right
    // amount to exactly 1000 and 250.
    EXPECT_EQ(sheet->pos(), start - QPoint(Px(250), Px(1000)));
}

// ---- The start-up prompts of an interrupted test -------------------------------------

// Each prompt is walked as it comes up, then answered from the keyboard.
struct PromptCase {
    const char* what;
    // Runs between saving the journal and the new start, so it can change what the station finds
    // on disk.
    void (*prepare)(journaltest::MidTest&);
    QList<std::function<void(QWidget*)>> answers;  // one per prompt, in order
    // The step OfferInterruptedTest must return once the answers are given.
    Step step;
};

// Flips the lowest bit of the middle byte. The length stays the same and the byte is certain to
// differ, so only a check of the content can notice. The journal must not be empty.
void Damage(journaltest::MidTest& t) {
    QByteArray bytes = journaltest::ReadRaw(t.journalPath());
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    journaltest::WriteRaw(t.journalPath(), bytes);
}
// The password must match the text typePassword enters below.
void Password(journaltest::MidTest& t) {
    t.folder.writeCp1250(QStringLiteral("calvex.ini"), QStringLiteral("[General]\nPassword=Tajna\n"));
}

// The walk comes first because the answer closes the box. EXPECT lets a failed walk go on to the
// answer; stopping there would leave the modal box open.
std::function<void(QWidget*)> WalkThen(std::function<void(QWidget*)> answer) {
    return [answer](QWidget* box) {
        EXPECT_TRUE(keywalk::WalkWindow(box, {}));
        answer(box);
    };
}

TEST(StationKeys, StartUpPromptsAreWalkedAndAnsweredFromTheKeyboard) {
    const auto yes = WalkThen([](QWidget* box) { Press(box, Qt::Key_Y, Qt::AltModifier); });
    const auto no = WalkThen([](QWidget* box) { Press(box, Qt::Key_Escape); });
    const auto ok = WalkThen([](QWidget* box) { Press(box, Qt::Key_Return); });
    const auto typePassword = WalkThen([](QWidget* box) {
        Type(box, QStringLiteral("Tajna"));
        Press(box, Qt::Key_Return);
    });
    // Going on takes two boxes, the offer and the password; starting afresh takes two refusals; a
    // damaged journal brings a single notice and leads to the login.
    const PromptCase cases[] = {
        {"go on, behind the password", Password, {yes, typePassword}, Step::Test},
        {"start afresh", [](journaltest::MidTest&) {}, {no, no}, Step::Login},
        {"a damaged journal", Damage, {ok}, Step::Login},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own interrupted test, since prepare may alter its files.
        journaltest::MidTest test;
        ASSERT_TRUE(SaveJournal(test.state));
        c.prepare(test);
        // Nothing passes from the old state in memory; the new one shares only the two folders
        // with it.
        StationState state;  // the station starting again
        state.setProgramFolder(test.folder.path());
        state.Journal.FallbackFolder = test.fallback.path();
        FakeShell shell;
        Prompts::setTestMode(false);  // real boxes, walked by the script
        // The script has to be in place before the call below, which returns only after its modal
        // boxes are answered.
        ModalScript script(c.answers);
        const Step step = OfferInterruptedTest(state, shell);
        EXPECT_EQ(step, c.step);
        // The right step alone would not show that a prompt was left out, so the boxes seen are
        // counted as well.
        EXPECT_EQ(script.seen.size(), c.answers.size());
        EXPECT_FALSE(script.seen.contains("(unexpected)"));
    }
}

}  // namespace
