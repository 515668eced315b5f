// SPDX-License-Identifier: GPL-3.0-or-later
// The question window driven headless: display, answering, moving, pictures,
// the confirmation panel and the timer (on a fake clock).
#include "fakeclock.h"
#include "testpictures.h"
#include "fakeshell.h"
#include "frmtest.h"
#include "prompts.h"
#include "session.h"
#include "sessionfixture.h"
#include "stationwindow.h"
#include "windowkit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cmath>

using namespace calvex;
using sessiontest::Session;
using Qs = QVector<sessiontest::Section>;

namespace {

// Four questions in file order 1..4: one answer with A3 missing, more
// answers, a question with a picture, and one without answers.
Qs DemoQuestions() {
    // The picture path begins with a backslash and is read against the tests folder, so a test
    // that wants the picture writes tests/probni_files/slika.bmp itself. Without that file
    // question 3 counts as having no picture.
    return {
        {"Question=Glavni grad Srbije?", "A1=Niš", "A2=Beograd", "A4=Novi Sad", "Type=0", "CA=2"},
        {"Question=Parni brojevi?", "A1=1", "A2=2", "A3=3", "A4=4", "A5=5", "Type=1", "CA=2,4"},
        {"Question=Šta je na slici?", "A1=Kuća", "A2=Drvo", "Type=0", "CA=1",
         "Picture=\\probni_files\\slika.bmp"},
        {"Question=Bez odgovora", "Type=0"},
    };
}

// Drives one frmTest over a session with the four demo questions. A test first changes the session
// (limits, counts, files), then calls open(), then acts through click() and tick() and reads the
// results from session.state, the shell's panels and the widgets. Changes to the session after
// open() come too late for what the window's constructor already did.
class QuestionWindow : public ::testing::Test {
protected:
    // Test mode makes Prompts record its messages for Prompts::shown() instead of opening a box,
    // which would block the test until somebody closed it.
    QuestionWindow() : session(DemoQuestions()) {
        Prompts::setTestMode(true);
        // 1000 seconds is 00:16:40. The longest test here moves the clock on by about a minute, so
        // no run crosses midnight.
        clock.setSecondsSinceMidnight(1000.0f);
    }
    ~QuestionWindow() override { Prompts::setTestMode(false); }

    // Opens the window; the questions then stand in file order so each
    // test knows what is where.
    frmTest& open() {
        window = std::make_unique<frmTest>(session.state, shell, &clock, &gen);
        // The constructor starts the timer, and a real timeout handled while a test processes
        // events would add a tick that the test did not count.
        window->findChild<QTimer*>(QStringLiteral("Timer1"))->stop();  // ticks come from the test
        QVector<int> order;
        for (int i = 1; i <= session.state.QuestionsArray.size(); ++i)
            order << i;
        // The constructor has already drawn the questions and shown the first one. The order is
        // replaced after that, so GetQuestion() must follow to put the new position one on screen.
        session.setOrder(order);
        // isVisible() is false for every child of a window that is not shown, so the visibility
        // checks need this.
        window->show();
        window->GetQuestion();
        return *window;
    }
    // ASSERT macros return without a value and cannot be used in a function that returns one. A
    // missing name is therefore reported here, and the null pointer still goes back to the caller.
    template <typename T>
    T* get(const QString& name) {
        T* w = window->findChild<T*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Slots count from 0 on screen and from 1 in the file: opt(1) stands for A2 and is stored as
    // "2".
    QRadioButton* opt(int i) { return get<QRadioButton>(QStringLiteral("optAnswer_%1").arg(i)); }
    QCheckBox* chk(int i) { return get<QCheckBox>(QStringLiteral("chkAnswer_%1").arg(i)); }
    QLabel* answer(int i) { return get<QLabel>(QStringLiteral("lblAnswer_%1").arg(i)); }
    // Clicks 3 pixels from the right edge at half height, so a label has to react over its whole
    // width and not just on its text. A failed ASSERT leaves this helper only; the calling test
    // goes on.
    void click(const QString& name) {
        QWidget* w = get<QWidget>(name);
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() - 3, w->height() / 2));
    }
    // Moves the clock first and then delivers a single tick, however many seconds passed. tick(25)
    // is thus an event loop that stalled for 25 seconds.
    void tick(int seconds = 1) {
        clock.advanceMs(1000LL * seconds);
        window->Timer1Tick();
    }

    Session session;
    FakeShell shell;
    FakeClock clock;
    DrawGenerator gen{42};
    // Declared last so that it is destroyed first: the window works with the shell, clock,
    // generator and session state above it.
    std::unique_ptr<frmTest> window;
};

TEST_F(QuestionWindow, LoadDrawsAndShowsPositionOne) {
    session.test().AskedCount = 3;
    // Built directly, because open() would stop the timer and replace the drawn order, and both
    // are checked here.
    frmTest w(session.state, shell, &clock, &gen);
    EXPECT_EQ(w.objectName(), QStringLiteral("frmTest"));
    // Sizes are given in twips, 15 to a pixel, so the window is 697 by 503 pixels.
    EXPECT_EQ(w.size(), QSize(Px(10455), Px(7545)));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(session.state.QuestionsArray.size(), 3);
    EXPECT_EQ(session.state.QuestionsArray[0].QuestionNo, 1);
    EXPECT_EQ(session.state.CurrentQuestion, 1);
    EXPECT_EQ(w.findChild<QLabel*>("lblCurrQuestion")->text(), QStringLiteral("Pitanje 1"));
    EXPECT_EQ(w.findChild<QLabel*>("lblQuestion")->text(), QStringLiteral("Glavni grad Srbije?"));
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdPrev")->isEnabled());
    EXPECT_TRUE(w.findChild<QPushButton*>("cmdNext")->isEnabled());
    EXPECT_TRUE(w.findChild<QTimer*>("Timer1")->isActive());
    EXPECT_EQ(w.findChild<QTimer*>("Timer1")->interval(), 1000);
    // Qt's default coarse timers may be off by about 5 percent of the interval, some 50 ms on each
    // one-second tick.
    EXPECT_EQ(w.findChild<QTimer*>("Timer1")->timerType(), Qt::PreciseTimer);
    // Every control is there by name.
    for (const char* name :
         {"Shape3", "PicQ", "Shape2", "Shape1", "Picture1", "lblTip", "lblViewPicture", "Line1_2",
          "Line1_3", "Line1_4", "Line1_5", "picType_0", "picType_1", "picP", "Picture2", "Picture3",
          "VScroll1", "HScroll1", "lblGoBack", "picEnd", "Picture4", "lblQuit", "cmdYes", "cmdNo",
          "cmdQuitTest"})
        EXPECT_TRUE(w.findChild<QWidget*>(QLatin1String(name))) << name;
    EXPECT_EQ(w.findChild<QWidget*>("cmdQuitTest")->geometry(), TwRect(8880, 7080, 1455, 375));
    EXPECT_EQ(w.findChild<QWidget*>("picEnd")->geometry(), TwRect(120, 480, 10215, 6975));
}

TEST_F(QuestionWindow, MissingAnswerSlotIsHiddenButAdvancesTheRunningTop) {
    open();
    EXPECT_TRUE(opt(0)->isVisible());
    EXPECT_TRUE(opt(1)->isVisible());
    EXPECT_FALSE(opt(2)->isVisible());
    EXPECT_FALSE(answer(2)->isVisible());
    EXPECT_TRUE(opt(3)->isVisible());
    EXPECT_FALSE(opt(4)->isVisible());
    EXPECT_TRUE(get<QWidget>("picType_0")->isVisible());
    EXPECT_FALSE(get<QWidget>("picType_1")->isVisible());
    EXPECT_EQ(answer(3)->text(), QStringLiteral("Novi Sad"));
    EXPECT_EQ(get<QLabel>("lblTip")->text(), QStringLiteral("Jedan odgovor"));

    // y += label height + 15 twips, hidden slots included; each button at
    // the top of its label, inside containers that start at 2280.
    int y = Px(2280);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(answer(i)->y(), y) << i;
        EXPECT_EQ(opt(i)->y() + Px(2280), y) << i;
        // The check boxes are placed too, although their container is hidden for a question with
        // one answer.
        EXPECT_EQ(chk(i)->y() + Px(2280), y) << i;
        EXPECT_GT(answer(i)->height(), 0) << i;
        y += answer(i)->height() + 1;
    }
    // A hidden slot still takes one line, as much as a one-line answer.
    EXPECT_EQ(answer(2)->height(), answer(0)->height());

    // The stored number is the slot's number in the file, not its place among the visible answers:
    // Novi Sad is third on screen but is A4, so "4" is stored. It is wrong because CA is 2.
    opt(3)->click();
    click("cmdNext");
    EXPECT_EQ(session.state.QuestionsArray[0].Answer, QStringLiteral("4"));
    EXPECT_EQ(session.state.QuestionsArray[0].Verdict, -1);
}

TEST_F(QuestionWindow, LongAnswerWrapsAndPushesTheNextOneDown) {
    // Replaces the test file with a single question whose first answer is 200 letters, with a
    // space after every ninth, so it can wrap between words.
    session.folder.writeCp1250(
        "tests/probni.tst",
        sessiontest::TestFileText({{"Question=Q", "A1=" + QString(200, 'w').replace(QRegularExpression("(w{9})"), "\\1 "),
                                    "A2=kratko", "Type=0"}}));
    // The session was set up for four questions, so both counts are brought in line with the new
    // file before the window draws from it.
    session.test().QuestionCount = 1;
    session.test().AskedCount = 1;
    open();
    EXPECT_GT(answer(0)->height(), answer(1)->height());
    EXPECT_EQ(answer(1)->y(), answer(0)->y() + answer(0)->height() + 1);
}

// The rows of an image that hold ink, as text lines: the number of separate
// runs of inked rows.
int InkedLines(const QImage& image) {
    // Counts the changes from a blank row to an inked one: rows of ink, ink, blank, ink give 2. It
    // needs dark text on a light ground. A dot or accent with a blank row under it counts as a
    // line of its own if nothing else on that line fills the gap.
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixelColor(x, y).lightness() < 128;
        if (ink && !inLine)
            ++lines;
        inLine = ink;
    }
    return lines;
}

// A word longer than its label (an address, a long number) is broken inside
// the label, so its end stays in view, in the question and in the answers.
TEST_F(QuestionWindow, WordsLongerThanTheLabelBreakInsideIt) {
    const QString address = QStringLiteral("https://www.primer.rs/") + QString(150, QLatin1Char('a'));
    // Digits 7 and 1 have no dots or accents, so each line of the number is one unbroken run of
    // inked rows and can be counted exactly.
    const QString number = QString(60, QLatin1Char('7')) + QString(60, QLatin1Char('1'));
    session.folder.writeCp1250(
        "tests/probni.tst",
        sessiontest::TestFileText({{"Question=Adresa: " + address, "A1=" + number, "A2=kratko", "Type=0"}}));
    session.test().QuestionCount = 1;
    session.test().AskedCount = 1;
    open();

    QLabel* question = get<QLabel>("lblQuestion");
    // The fewest lines the address can take: 1000 pixels in a label 300 wide would need 4.
    const int addressLines =
        int(std::ceil(question->fontMetrics().horizontalAdvance(address) / double(question->width())));
    // If the address fitted on one line, the check below would pass without any word having been
    // broken.
    ASSERT_GE(addressLines, 2);
    // At least, not exactly, since the text before the address can take a line of its own.
    EXPECT_GE(InkedLines(question->grab().toImage()), addressLines);

    QLabel* first = answer(0);
    const int numberLines =
        int(std::ceil(first->fontMetrics().horizontalAdvance(number) / double(first->width())));
    ASSERT_GE(numberLines, 2);
    EXPECT_GE(first->height(), numberLines * first->fontMetrics().height());
    // Every broken line may leave a strip narrower than one digit unused. The count still equals
    // the rounded-up quotient as long as the last line has room for what those strips push down.
    EXPECT_EQ(InkedLines(first->grab().toImage()), numberLines);
    EXPECT_EQ(answer(1)->y(), first->y() + first->height() + 1);
}

// Words that fit wrap whole, as in any wrapping label; only a word wider than
// the label is broken.
TEST(WrapLabelTest, BreaksOnlyWordsWiderThanTheLabel) {
    WrapLabel label;
    label.setWordWrap(true);
    label.setFont(StationFont(9.75));
    const QFontMetrics fm(label.font());
    const int width = 300;
    // Grows until one more letter would reach 290 pixels, so the word fits a line of 300 by itself
    // but leaves little room for a neighbour.
    QString nearlyWide;  // one word a little narrower than the label
    while (fm.horizontalAdvance(nearlyWide + QLatin1Char('m')) < width - 10)
        nearlyWide += QLatin1Char('m');
    const QString words[] = {
        QStringLiteral("Koja od navedenih reka protiče kroz Beograd, a koja kroz Novi Sad i Niš?"),
        QStringLiteral("ab ") + nearlyWide + QStringLiteral(" cd"),
        nearlyWide,
    };
    for (const QString& text : words) {
        label.setText(text);
        // For words that fit, Qt's own word wrapping is the measure. The height of 10000 is just
        // room enough for the text not to be limited.
        EXPECT_EQ(label.heightForWidth(width),
                  fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height())
            << text.toStdString();
    }
    // "ab" on the first line, then the long word over as many lines as it needs.
    int perLine = 0;
    // Finds how many letters fill one line. With 20 to a line, the word below has 62 letters and
    // needs lines of 20, 20, 20 and 2.
    while (fm.horizontalAdvance(QString(perLine + 1, QLatin1Char('m'))) <= width)
        ++perLine;
    const QString tooWide(3 * perLine + 2, QLatin1Char('m'));
    label.setText(QStringLiteral("ab ") + tooWide);
    // Five lines in all, "ab" and four pieces of the word. The expected text carries its own line
    // breaks and is measured without wrapping.
    EXPECT_EQ(label.heightForWidth(width),
              fm.boundingRect(QRect(0, 0, width, 10000), 0, QStringLiteral("ab\nm\nm\nm\nm")).height());
}

TEST_F(QuestionWindow, ClickingAnswerTextSelectsOrToggles) {
    open();
    click("lblAnswer_1");
    EXPECT_TRUE(opt(1)->isChecked());
    click("lblAnswer_1");  // the selected option's text does nothing
    EXPECT_TRUE(opt(1)->isChecked());
    click("lblAnswer_0");
    EXPECT_TRUE(opt(0)->isChecked());
    EXPECT_FALSE(opt(1)->isChecked());

    click("cmdNext");
    EXPECT_TRUE(get<QWidget>("picType_1")->isVisible());
    EXPECT_EQ(get<QLabel>("lblTip")->text(), QStringLiteral("Više odgovora"));
    // The later slot is clicked first: each click toggles its own box and leaves the others as
    // they are, unlike the options above.
    click("lblAnswer_3");
    click("lblAnswer_1");
    EXPECT_TRUE(chk(1)->isChecked());
    EXPECT_TRUE(chk(3)->isChecked());
    click("lblAnswer_3");
    EXPECT_FALSE(chk(3)->isChecked());
}

// An answer goes from the screen into QuestionsArray when cmdNext or cmdPrev leaves the question,
// and is judged at the same time. Coming back sets the marks again from the stored text. A verdict
// of 1 is right, -1 is wrong and 0 is not answered.
TEST_F(QuestionWindow, AnswersAreJudgedOnLeavingAndRestoredOnReturn) {
    open();
    opt(1)->click();
    click("cmdNext");
    EXPECT_EQ(session.state.QuestionsArray[0].Answer, QStringLiteral("2"));
    EXPECT_EQ(session.state.QuestionsArray[0].Verdict, 1);
    EXPECT_EQ(session.state.CurrentQuestion, 2);
    EXPECT_EQ(get<QLabel>("lblCurrQuestion")->text(), QStringLiteral("Pitanje 2"));
    // The other kind's marks never leak into this question.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(chk(i)->isChecked());

    chk(1)->click();
    chk(3)->click();
    click("cmdPrev");
    // Boxes 1 and 3 become the numbers 2 and 4 joined by a comma, the same form as CA in the file.
    EXPECT_EQ(session.state.QuestionsArray[1].Answer, QStringLiteral("2,4"));
    EXPECT_EQ(session.state.QuestionsArray[1].Verdict, 1);
    EXPECT_TRUE(opt(1)->isChecked());
    EXPECT_FALSE(opt(0)->isChecked());

    click("cmdNext");
    EXPECT_TRUE(chk(1)->isChecked());
    EXPECT_TRUE(chk(3)->isChecked());
    EXPECT_FALSE(chk(0)->isChecked());
    chk(3)->click();  // clear one box: 2 only is wrong
    click("cmdNext");
    // There is no credit for part of the answer: "2" against "2,4" is as wrong as any other
    // choice.
    EXPECT_EQ(session.state.QuestionsArray[1].Verdict, -1);
    click("cmdPrev");
    chk(1)->click();  // all cleared: back to not answered
    click("cmdNext");
    // Qt treats a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(session.state.QuestionsArray[1].Answer, QString());
    EXPECT_EQ(session.state.QuestionsArray[1].Verdict, 0);
}

TEST_F(QuestionWindow, PrevAndNextKeepThePositionInRange) {
    open();
    auto* prev = get<QPushButton>("cmdPrev");
    auto* next = get<QPushButton>("cmdNext");
    for (int pos = 1; pos <= 4; ++pos) {
        EXPECT_EQ(prev->isEnabled(), pos != 1) << pos;
        EXPECT_EQ(next->isEnabled(), pos != 4) << pos;
        // Not clicked at the last position, where the button is disabled and click() would fail.
        if (pos < 4)
            click("cmdNext");
    }
    // Question 4 has no answers.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(answer(i)->isVisible());
}

TEST_F(QuestionWindow, SingleQuestionTestHasBothButtonsDisabled) {
    session.test().AskedCount = 1;
    frmTest w(session.state, shell, &clock, &gen);
    // The window is not shown here. isEnabled() works without that, isVisible() would not.
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdPrev")->isEnabled());
    EXPECT_FALSE(w.findChild<QPushButton*>("cmdNext")->isEnabled());
}

TEST_F(QuestionWindow, PictureViewRangesAndScrolling) {
    // 3000 by 990 twips larger than the viewport (9975 x 5895); 1000 twips
    // is no whole number of pixels.
    sessiontest::WritePicture(session.folder, "tests/probni_files/slika.bmp", (9975 + 3000) / 15,
                              (5895 + 990) / 15);
    open();
    EXPECT_FALSE(get<QWidget>("lblViewPicture")->isVisible());
    click("cmdNext");
    click("cmdNext");
    ASSERT_TRUE(get<QWidget>("lblViewPicture")->isVisible());
    click("lblViewPicture");
    // The question panel and the picture viewer take turns: opening one hides the other.
    EXPECT_FALSE(get<QWidget>("PicQ")->isVisible());
    EXPECT_TRUE(get<QWidget>("picP")->isVisible());
    auto* h = get<QScrollBar>("HScroll1");
    auto* v = get<QScrollBar>("VScroll1");
    EXPECT_EQ(h->minimum(), 0);
    EXPECT_EQ(h->maximum(), 3000);
    EXPECT_EQ(v->maximum(), 990);
    EXPECT_TRUE(h->isEnabled());
    EXPECT_TRUE(v->isEnabled());
    // The bars count in twips, so a step is 10 pixels and a page 50.
    EXPECT_EQ(h->singleStep(), 150);
    EXPECT_EQ(h->pageStep(), 750);
    h->setValue(1500);
    // Scrolling moves the picture the other way under its viewport: 1500 twips put it 100 pixels
    // to the left, and 990 put it 66 pixels up.
    EXPECT_EQ(get<QWidget>("Picture3")->pos(), QPoint(-Px(1500), 0));
    v->setValue(990);
    EXPECT_EQ(get<QWidget>("Picture3")->pos(), QPoint(-Px(1500), -Px(990)));

    // The buttons stay usable; moving keeps the picture view open, now
    // with the empty picture of a question that has none.
    auto* picture3 = get<QLabel>("Picture3");
    EXPECT_FALSE(picture3->pixmap().isNull());
    click("cmdNext");
    EXPECT_TRUE(get<QWidget>("picP")->isVisible());
    EXPECT_TRUE(picture3->pixmap().isNull());
    click("lblGoBack");
    EXPECT_TRUE(get<QWidget>("PicQ")->isVisible());
    EXPECT_FALSE(get<QWidget>("picP")->isVisible());
    // The window is now on question 4, which has no picture, so the question panel comes back
    // without the link.
    EXPECT_FALSE(get<QWidget>("lblViewPicture")->isVisible());

    // Back at the picture: neither moving nor closing reset the positions.
    click("cmdPrev");
    EXPECT_FALSE(picture3->pixmap().isNull());
    click("lblViewPicture");
    EXPECT_EQ(h->value(), 1500);
    EXPECT_EQ(v->value(), 990);
    EXPECT_EQ(picture3->pos(), QPoint(-Px(1500), -Px(990)));
}

// A picture file that cannot be loaded counts as no picture: no link, and the
// viewer, when open, is empty rather than showing another question's picture.
TEST_F(QuestionWindow, PictureThatCannotBeLoadedIsNoPicture) {
    session.folder.writeCp1250(
        "tests/probni.tst",
        sessiontest::TestFileText({{"Question=a", "A1=x", "Picture=\\probni_files\\dobra.bmp"},
                                   {"Question=b", "A1=x", "Picture=\\probni_files\\losa.bmp"},
                                   {"Question=c", "A1=x", "Picture=\\probni_files\\prazna.bmp"},
                                   {"Question=d", "A1=x", "Picture=\\probni_files\\ogromna.bmp"}}));
    sessiontest::WritePicture(session.folder, "tests/probni_files/dobra.bmp", 40, 30);
    session.folder.write("tests/probni_files/losa.bmp", "no picture here");
    session.folder.write("tests/probni_files/prazna.bmp", "");
    // A header asking for gigabytes is refused before anything is decoded.
    session.folder.write("tests/probni_files/ogromna.bmp", BmpHeader(60000, 60000, 24));
    // The file now holds four questions of its own: one good picture, then one that is not an
    // image, an empty file and a bare header of 60000 by 60000 pixels.
    session.test().QuestionCount = 4;
    session.test().AskedCount = 4;
    open();
    auto* picture3 = get<QLabel>("Picture3");
    // The good picture has to be there first, or the empty pixmaps expected further on would prove
    // nothing.
    ASSERT_FALSE(picture3->pixmap().isNull());
    ASSERT_TRUE(get<QWidget>("lblViewPicture")->isVisible());

    // From the question panel: no link to open an empty viewer.
    for (int q = 2; q <= 4; ++q) {
        click("cmdNext");
        SCOPED_TRACE(q);
        EXPECT_FALSE(get<QWidget>("lblViewPicture")->isVisible());
        EXPECT_TRUE(picture3->pixmap().isNull());
    }
    // This and the two clicks below go back from question 4 to question 1, the one with the good
    // picture.
    click("cmdPrev");

    // With the viewer open, moving on empties it.
    click("cmdPrev");
    click("cmdPrev");
    click("lblViewPicture");
    ASSERT_TRUE(get<QWidget>("picP")->isVisible());
    ASSERT_FALSE(picture3->pixmap().isNull());
    click("cmdNext");
    EXPECT_TRUE(get<QWidget>("picP")->isVisible());
    EXPECT_TRUE(picture3->pixmap().isNull());
    click("cmdPrev");
    // Returning loads the picture anew, also while the viewer stays open.
    EXPECT_EQ(picture3->pixmap().size(), QSize(40, 30));
}

TEST_F(QuestionWindow, SmallPictureLeavesBothScrollBarsDisabled) {
    sessiontest::WritePicture(session.folder, "tests/probni_files/slika.bmp", 40, 30);
    open();
    session.state.CurrentQuestion = 3;
    // GetQuestion() shows the position held in CurrentQuestion, which lets the test jump to
    // question 3 without clicking through the others.
    window->GetQuestion();
    click("lblViewPicture");
    EXPECT_FALSE(get<QScrollBar>("HScroll1")->isEnabled());
    EXPECT_FALSE(get<QScrollBar>("VScroll1")->isEnabled());
    // The picture keeps its own size in the top left corner, neither stretched nor centred.
    EXPECT_EQ(get<QWidget>("Picture3")->geometry(), QRect(0, 0, 40, 30));
}

TEST_F(QuestionWindow, ConfirmationPanelNoAndYes) {
    open();
    opt(3)->click();
    click("cmdQuitTest");
    auto* panel = get<QWidget>("picEnd");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_FALSE(get<QWidget>("cmdNext")->isEnabled());  // under the panel
    click("cmdNo");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(opt(3)->isChecked());
    EXPECT_TRUE(session.state.QuestionsArray[0].Answer.isEmpty());  // not stored yet
    EXPECT_TRUE(get<QWidget>("cmdNext")->isEnabled());
    // Closing the panel must give back the state that belongs to the position, not simply enable
    // both buttons: at position one there is nothing before.
    EXPECT_FALSE(get<QWidget>("cmdPrev")->isEnabled());

    click("cmdQuitTest");
    // Yes leaves the question the way cmdNext does, so the mark on screen is stored and judged
    // before the window closes.
    click("cmdYes");
    EXPECT_TRUE(window->testEnded());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(get<QTimer>("Timer1")->isActive());
    EXPECT_EQ(session.state.QuestionsArray[0].Answer, QStringLiteral("4"));
    EXPECT_EQ(session.state.QuestionsArray[0].Verdict, -1);
}

TEST_F(QuestionWindow, KeyboardOnly) {
    open();
    window->activateWindow();
    // Widgets get keyboard focus only in the active window, and activation arrives as an event, so
    // the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    opt(0)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), opt(0));
    // In a Qt radio group an arrow key moves the focus, and carries the mark along only if the
    // focused button was already checked. This first Down therefore just moves; after Space, the
    // next Down also selects.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), opt(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(opt(1)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // skips the hidden slot 3
    EXPECT_TRUE(opt(3)->isChecked());
    EXPECT_FALSE(opt(1)->isChecked());

    get<QWidget>("cmdNext")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(session.state.CurrentQuestion, 2);
    EXPECT_EQ(session.state.QuestionsArray[0].Answer, QStringLiteral("4"));
    chk(1)->setFocus();
    QTest::keyClick(chk(1), Qt::Key_Space);
    EXPECT_TRUE(chk(1)->isChecked());

    // Esc closes the confirmation, never the window; Alt+Y ends the test.
    get<QPushButton>("cmdQuitTest")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(get<QWidget>("picEnd")->isVisible());
    // The focus starts on No, so pressing Enter again out of habit does not end the test.
    EXPECT_EQ(QApplication::focusWidget(), get<QWidget>("cmdNo"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_FALSE(get<QWidget>("picEnd")->isVisible());
    EXPECT_TRUE(window->isVisible());
    // With the panel closed, Esc reaches the window itself. A plain QDialog would close on it and
    // the test would be lost.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());

    // Closing the panel returns the focus to the button that opened it, which is what the next
    // Return relies on.
    ASSERT_EQ(QApplication::focusWidget(), get<QWidget>("cmdQuitTest"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(get<QWidget>("picEnd")->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::AltModifier);
    // An access key clicks its button with a short animation.
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->testEnded(); }, 2000));
    EXPECT_EQ(session.state.QuestionsArray[1].Answer, QStringLiteral("2"));
}

TEST_F(QuestionWindow, PictureLinkWorksFromTheKeyboard) {
    sessiontest::WritePicture(session.folder, "tests/probni_files/slika.bmp", 40, 30);
    open();
    session.state.CurrentQuestion = 3;
    window->GetQuestion();
    auto* link = get<QWidget>("lblViewPicture");
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_TRUE(get<QWidget>("picP")->isVisible());
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(get<QWidget>("PicQ")->isVisible());
}

// ---- Timer --------------------------------------------------------------------

TEST_F(QuestionWindow, SixtySecondLimitEndsAtTheSixtiethTickShowingOneMinute) {
    // Set before open(), like the other limits below, so that it is in place from the first tick.
    session.state.TimeLimitSeconds = 60;
    open();
    for (int s = 1; s <= 59; ++s) {
        tick();
        ASSERT_EQ(session.state.ElapsedSeconds, s);
        // The text is padded with one space in front and two behind, and the comparison includes
        // them.
        ASSERT_EQ(shell.panels[4], QStringLiteral(" Vreme: ") + ElapsedText(s) + QStringLiteral("  "));
        ASSERT_FALSE(window->testEnded());
    }
    EXPECT_EQ(shell.panels[4], QStringLiteral(" Vreme: 00:59  "));
    EXPECT_TRUE(Prompts::shown().isEmpty());
    tick();
    // The last tick updates the panel before it ends the test, so the full minute is seen and not
    // 00:59.
    EXPECT_EQ(shell.panels[4], QStringLiteral(" Vreme: 01:00  "));
    EXPECT_TRUE(window->testEnded());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    // Exactly two prompts, the sound first and then the message. The recorded list was empty up to
    // the tick before.
    ASSERT_EQ(Prompts::shown().size(), 2);
    EXPECT_EQ(Prompts::shown()[0].kind, QStringLiteral("beep"));
    EXPECT_EQ(Prompts::shown()[1].kind, QStringLiteral("exclamation"));
    EXPECT_EQ(Prompts::shown()[1].title, QStringLiteral("Calvex"));
    EXPECT_EQ(Prompts::shown()[1].text, QStringLiteral("Vreme je isteklo!"));
    tick();  // no tick acts after the end
    EXPECT_EQ(session.state.ElapsedSeconds, 60);
}

TEST_F(QuestionWindow, TimeUpMessageComesWithTheTimerStoppedAndBeforeTheJudging) {
    session.state.TimeLimitSeconds = 1;
    open();
    opt(1)->click();
    Prompts::setTestMode(false);  // a real message box, answered below
    // The starting values are the opposite of what is expected, so the test fails if the code
    // below does not run at all.
    bool seen = false, timerStopped = false, answerStored = true;
    // tick() stays inside the message box until it is closed. The box runs its own event loop, and
    // that loop fires this timer and so lets the test look around at that moment.
    QTimer::singleShot(0, [&] {
        auto* box = QApplication::activeModalWidget();
        seen = box && box != window.get();
        timerStopped = !get<QTimer>("Timer1")->isActive();
        answerStored = !session.state.QuestionsArray[0].Answer.isEmpty();
        // Without this the box would stay open and tick() would not return.
        if (box)
            box->close();
    });
    // open() stopped the timer, so it is started again; otherwise the check that the message finds
    // it stopped would pass for no reason.
    get<QTimer>("Timer1")->start();  // as it runs from the load
    tick();
    Prompts::setTestMode(true);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(timerStopped);
    EXPECT_FALSE(answerStored);
    EXPECT_EQ(session.state.QuestionsArray[0].Answer, QStringLiteral("2"));
    EXPECT_EQ(session.state.QuestionsArray[0].Verdict, 1);
    EXPECT_TRUE(window->testEnded());
}

TEST_F(QuestionWindow, ZeroLimitEndsAtTheFirstTick) {
    session.state.TimeLimitSeconds = 0;
    open();
    // The time is counted up first and compared with the limit afterwards: 1 second is past a
    // limit of 0. Zero does not mean unlimited.
    tick();
    EXPECT_EQ(shell.panels[4], QStringLiteral(" Vreme: 00:01  "));
    EXPECT_TRUE(window->testEnded());
}

TEST_F(QuestionWindow, StalledEventLoopGivesNoExtraTime) {
    session.state.TimeLimitSeconds = 30;
    open();
    tick();
    EXPECT_EQ(session.state.ElapsedSeconds, 1);
    // The elapsed time is taken from the clock and not from the number of ticks: 1 + 25 gives 26,
    // and 4 more reach the limit of 30 with the third tick.
    tick(25);  // 25 seconds pass with a single tick
    EXPECT_EQ(session.state.ElapsedSeconds, 26);
    EXPECT_EQ(shell.panels[4], QStringLiteral(" Vreme: 00:26  "));
    tick(4);
    EXPECT_TRUE(window->testEnded());
}

TEST_F(QuestionWindow, TimeUpDuringConfirmationStoresTheAnswerOnScreen) {
    session.state.TimeLimitSeconds = 2;
    open();
    click("cmdNext");
    chk(1)->click();
    chk(3)->click();
    // The panel is left open while the time runs out, so nobody has pressed Yes or No when the
    // answer has to be stored.
    click("cmdQuitTest");
    tick();
    tick();
    EXPECT_TRUE(window->testEnded());
    EXPECT_EQ(session.state.QuestionsArray[1].Answer, QStringLiteral("2,4"));
    EXPECT_EQ(session.state.QuestionsArray[1].Verdict, 1);
    // The end of time judges the question on screen and leaves those not yet reached as not
    // answered.
    EXPECT_EQ(session.state.QuestionsArray[2].Verdict, 0);
}

TEST_F(QuestionWindow, LanguageTextsReplaceTheCaptions) {
    // Written before open(), as the captions are set when the window is built. The two added lines
    // give texts to cmdPrev and cmdYes; cmdNo has none and keeps its built-in caption.
    session.folder.writeCp1250("lng.ini", QString::fromUtf8(sessiontest::LanguageText()) +
                                              "2006=<< Nazad\n2000=&Da\n");
    open();
    EXPECT_EQ(get<QPushButton>("cmdPrev")->text(), QStringLiteral("<< Nazad"));
    EXPECT_EQ(get<QPushButton>("cmdYes")->text(), QStringLiteral("&Da"));
    EXPECT_EQ(get<QPushButton>("cmdNo")->text(), QStringLiteral("&No"));
    EXPECT_EQ(get<QLabel>("lblQuit")->text(), QStringLiteral("Da li želite da završite test?"));
    EXPECT_EQ(get<QLabel>("lblGoBack")->text(), QStringLiteral("Nazad"));
}

}  // namespace
