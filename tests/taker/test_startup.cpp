// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the main window's colour, logo and status bar, the no-tests end,
// and the dialog chain that follows.
#include "frmmain.h"
#include "password.h"
#include "stationkit.h"
#include "startup.h"
#include "station.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Checks start-up at three levels: the colour lookup is called directly, frmMain is built on a
// StationKit's state and asked what it shows, and RunStation runs the whole station on a temporary
// folder. A test writes its files into the kit first, then constructs the window and calls load(),
// or starts the station. In the RunStation tests a ModalScript created beforehand acts on the
// modal windows and notes their names in seen, while the beeps and messages are read back from
// Prompts::shown(). Exit status, seen and shown() together tell how far the start-up went.
struct ColourCase {
    const char* value;  // nullptr: no BackColor line at all
    QRgb expected;      // 0: the standard colour
};

// The table fixes the accepted spellings, odd ones included: "fuchisia" is a colour, while
// "fuchsia" and "grey" are not and must give an empty optional, like "" and "#ff0000".
TEST(BackColor, NamesAfterLowerCasingOthersKeepTheStandardColour) {
    const ColourCase cases[] = {
        {"black", qRgb(0, 0, 0)},          {"navy", qRgb(0, 0, 128)},
        {"NAVY", qRgb(0, 0, 128)},         {"Navy", qRgb(0, 0, 128)},
        {"green", qRgb(0, 128, 0)},        {"teal", qRgb(0, 128, 128)},
        {"maroon", qRgb(128, 0, 0)},       {"purple", qRgb(128, 0, 128)},
        {"olive", qRgb(128, 128, 0)},      {"silver", qRgb(192, 192, 192)},
        {"gray", qRgb(128, 128, 128)},     {"blue", qRgb(0, 0, 255)},
        {"lime", qRgb(0, 255, 0)},         {"aqua", qRgb(0, 255, 255)},
        {"red", qRgb(255, 0, 0)},          {"fuchisia", qRgb(255, 0, 255)},
        {"yellow", qRgb(255, 255, 0)},     {"White", qRgb(255, 255, 255)},
        {"fuchsia", 0}, {"grey", 0}, {"default", 0}, {"DEFAULT", 0}, {"", 0},
        {"light blue", 0}, {"#ff0000", 0},
    };
    for (const ColourCase& c : cases) {
        const std::optional<QColor> colour = BackColorFor(QString::fromLatin1(c.value));
        // Black does not collide with the 0 marker: qRgb sets alpha to 255, so qRgb(0, 0, 0) is
        // 0xff000000 and goes to the colour comparison.
        if (c.expected == 0)
            EXPECT_FALSE(colour.has_value()) << c.value;
        else
            EXPECT_EQ(colour.value_or(QColor()).rgb(), c.expected) << c.value;
    }
}

class MainWindow : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each TEST_F, so a logo or settings file written by one
    // test is not there for the next.
    StationKit kit;
    // Read when the fixture is built, before the test creates a frmMain, so it serves as the
    // reference for windows that must keep the standard colour.
    QColor standard = QApplication::palette().color(QPalette::Window);

    // The settings are written before the window is built and loaded, so load() finds them. The
    // window lives only for this call and the colour is returned by value, which lets a test go
    // through many settings texts in a row.
    QColor colourFor(const QString& settingsText) {
        kit.settings(settingsText);
        frmMain main(kit.state);
        main.load();
        return main.backgroundColour();
    }
};

TEST_F(MainWindow, BackColorIsReadFromTheSettingsFile) {
    struct Case {
        QString file;
        QColor expected;
    };
    // Only the [General] section counts, in whatever case: the same key under [Other] leaves the
    // standard colour, as do an empty value and an unknown name.
    const Case cases[] = {
        {"[General]\nBackColor=Navy\n", QColor(0, 0, 128)},
        // Blanks around the value and names written in other case are found.
        {"[general]\nbackcolor =   fuchisia   \n", QColor(255, 0, 255)},
        {"[General]\nBackColor=\"teal\"\n", QColor(0, 128, 128)},
        {"[General]\nBackColor=\n", standard},
        {"[General]\nBackColor=grey\n", standard},
        {"[Other]\nBackColor=red\n", standard},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourFor(c.file), c.expected) << c.file.toStdString();
}

// No settings are written here, so load() has to cope with a missing file, not just with a missing
// key.
TEST_F(MainWindow, WithoutSettingsFileTheColourIsStandard) {
    frmMain main(kit.state);
    main.load();
    EXPECT_EQ(main.backgroundColour(), standard);
}

TEST_F(MainWindow, LogoIsCentredAtTheTopWhateverItsSize) {
    // One logo is wide, the other is taller than wide. The second pass saves over the first
    // logo.bmp and builds a new window, so the picture has to take its size from the file each
    // time.
    for (const QSize size : {QSize(400, 60), QSize(37, 90)}) {
        QImage logo(size, QImage::Format_RGB32);
        logo.fill(Qt::red);
        // A failed save ends the test here; otherwise the checks below would blame the window for
        // a logo that was not written.
        ASSERT_TRUE(logo.save(kit.folder.filePath("logo.bmp"), "BMP"));
        frmMain main(kit.state);
        main.load();
        auto* picture = main.findChild<QLabel*>("Picture2");
        ASSERT_TRUE(picture);
        EXPECT_TRUE(main.logoVisible());
        EXPECT_EQ(picture->size(), size);
        // At 96 dpi a pixel is 15 twips (1440 to the inch), so 240 / 15 = 16. The status bar's
        // sizes below follow the same rule.
        EXPECT_EQ(picture->y(), 16);  // 240 twips
        // Integer division, so an odd remainder rounds down: a window 1024 wide with a logo 37
        // wide gives 987 / 2 = 493.
        EXPECT_EQ(picture->x(), (main.width() - size.width()) / 2);
    }
}

// Where file names are case-sensitive, opening "logo.bmp" by its exact name would miss this file,
// so the check depends on a lookup that ignores case.
TEST_F(MainWindow, LogoFoundWhateverTheCaseOfItsName) {
    QImage logo(50, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    ASSERT_TRUE(logo.save(kit.folder.filePath("LOGO.BMP"), "BMP"));
    frmMain main(kit.state);
    main.load();
    EXPECT_TRUE(main.logoVisible());
}

TEST_F(MainWindow, MissingOrUnreadableLogoShowsNothing) {
    {
        // The inner block ends this window's life before the damaged logo is written, so each
        // window sees just one state of the folder.
        frmMain main(kit.state);
        main.load();
        EXPECT_FALSE(main.logoVisible());
    }
    // The text begins with "BM", the signature of a BMP file, so testing the first two bytes is
    // not enough: the picture itself has to fail to load.
    kit.folder.write("logo.bmp", "BM this is not a picture");
    frmMain main(kit.state);
    main.load();
    EXPECT_FALSE(main.logoVisible());
}

TEST_F(MainWindow, StatusBarHasClockAndProgramText) {
    frmMain main(kit.state);
    main.load();
    EXPECT_EQ(main.objectName(), "frmMain");
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowStaysOnTopHint);
    // The window covers the screen's full geometry, not just the area left free by task bars and
    // panels.
    EXPECT_EQ(main.geometry(), QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(main.isVisible());
    // Panel 1 holds the clock, whose text changes from run to run, so it is only checked for not
    // being empty.
    EXPECT_FALSE(main.statusText(1).isEmpty());
    EXPECT_EQ(main.statusText(5), ProgramText());
    EXPECT_TRUE(ProgramText().contains("Calvex"));
    EXPECT_TRUE(ProgramText().contains("1.2.005"));
    for (int panel : {2, 3, 4, 6})
        EXPECT_TRUE(main.statusText(panel).isEmpty()) << panel;

    auto* bar = main.findChild<QWidget*>("sb1");
    ASSERT_TRUE(bar);
    // 285 / 15 = 19 pixels; the width of panel 5 below is 4185 / 15 = 279.
    EXPECT_EQ(bar->height(), 19);  // 285 twips
    // QRect::bottom() is top + height - 1, so a bar that touches the window's lower edge ends at
    // height - 1, not at height.
    EXPECT_EQ(bar->geometry().bottom(), main.height() - 1);
    auto* panel5 = main.findChild<QLabel*>("sb1_5");
    ASSERT_TRUE(panel5);
    EXPECT_EQ(panel5->width(), 279);  // 4185 twips
    EXPECT_EQ(panel5->text(), main.statusText(5));

    // A label longer than its panel widens it rather than being cut.
    main.setStatusText(2, " Broj postavljenih pitanja: 20  ");
    // The sizes are read right after setStatusText, with no event loop run by the test in between,
    // so the panels have to be laid out again within that call.
    auto* panel2 = main.findChild<QLabel*>("sb1_2");
    EXPECT_GE(panel2->width(), panel2->sizeHint().width());
    // The panels to the right must move along when one widens. QRect::right() is left + width - 1:
    // a panel at 0 with width 100 has right 99, and its neighbour starts at 100.
    EXPECT_EQ(main.findChild<QLabel*>("sb1_3")->x(), panel2->geometry().right() + 1);
}

// Clock, counts and elapsed time stay readable on every background: the bar
// keeps the standard background and text colours.
TEST_F(MainWindow, StatusBarKeepsTheStandardColoursOnEveryBackground) {
    const char* names[] = {"black", "navy",   "green", "teal", "maroon", "purple",
                           "olive", "silver", "gray",  "blue", "lime",   "aqua",
                           "red",   "fuchisia", "yellow", "white"};
    for (const char* name : names) {
        kit.settings(QStringLiteral("[General]\nBackColor=%1\n").arg(QLatin1String(name)));
        frmMain main(kit.state);
        main.load();
        // Proves that the colour was really taken from the settings; with a window left in the
        // standard colour the checks below would pass without testing anything.
        ASSERT_NE(main.backgroundColour(), standard) << name;
        // Gives panel 4 a text to measure, next to panels 1 and 5, which have theirs after load().
        main.setStatusText(4, QStringLiteral(" Vreme: 00:12  "));
        auto* bar = main.findChild<QWidget*>("sb1");
        const QPixmap shot = bar->grab();
        const QImage image = shot.toImage();
        // Label geometry is in logical pixels but the grabbed image is in device pixels, so every
        // coordinate is multiplied by this ratio: at a ratio of 2, a panel starting at 10 starts
        // at 20 in the image.
        const qreal scale = shot.devicePixelRatio();
        for (int panel = 1; panel <= 6; ++panel) {
            const QRect r = main.findChild<QLabel*>(QStringLiteral("sb1_%1").arg(panel))->geometry();
            // The last panel may run past the screen's edge.
            const QRect px = QRect(QPoint(int(r.left() * scale), int(r.top() * scale)),
                                   QPoint(int(r.right() * scale), int(r.bottom() * scale)))
                                 .intersected(image.rect());
            // The panel's last column inside its frame: background only.
            const QColor background = image.pixelColor(px.right() - 3, px.center().y());
            EXPECT_EQ(background.rgb(), standard.rgb()) << name << " panel " << panel;
            // The darkest pixel is the text's; it must stand out from the background.
            int darkest = 255;
            // Both loops keep 3 pixels away from each edge (x < right - 2 ends at right - 3), so
            // the frame's own dark lines cannot pass for text.
            for (int y = px.top() + 3; y < px.bottom() - 2; ++y)
                for (int x = px.left() + 3; x < px.right() - 2; ++x)
                    darkest = std::min(darkest, image.pixelColor(x, y).lightness());
            // Panels 2, 3 and 6 are empty here: their darkest pixel is the background itself, and
            // the difference of 0 would fail the check.
            if (panel != 2 && panel != 3 && panel != 6) {
                // Lightness runs from 0 to 255, so a background of 240 needs some text pixel at
                // 140 or darker.
                EXPECT_GE(background.lightness() - darkest, 100) << name << " panel " << panel;
            }
        }
    }
}

TEST_F(MainWindow, TopmostCanBeDroppedAndRestored) {
    frmMain main(kit.state);
    main.load();
    main.setTopmost(false);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowStaysOnTopHint);
    // QWidget::setWindowFlags hides a visible window, so a change of flags has to be followed by
    // showing it again; this check catches a main window that vanishes.
    EXPECT_TRUE(main.isVisible());
    main.setTopmost(true);
    EXPECT_TRUE(main.windowFlags() & Qt::WindowStaysOnTopHint);
}

// ---- the whole start-up ----------------------------------------------------

TEST(Startup, NoTestFilesBeepsShowsTheMessageAndEnds) {
    // A folder of other files, a sub-folder named like a test, a hidden test.
    const std::function<void(StationKit&)> setups[] = {
        [](StationKit&) {},
        [](StationKit& k) { k.folder.write("tests/readme.txt", "x"); },
        [](StationKit& k) { k.folder.write("tests/sub.tst/a.tst", "x"); },
        [](StationKit& k) { k.test("tests/.hidden.tst", "Hidden", "5"); },
        [](StationKit& k) { k.test("a.tst", "Beside the program", "5"); },
    };
    // Each setup gets a folder of its own. The first leaves it without any test, and the last puts
    // a valid test beside the tests folder instead of in it, which must not count either.
    for (const auto& setup : setups) {
        StationKit kit;
        setup(kit);
        // An empty script: no modal window is expected. It has to exist before RunStation so that
        // an unexpected one would be noted in seen.
        ModalScript script({});
        EXPECT_EQ(RunStation(kit.folder.path()), 0);
        // Lets the event loop run a little longer, so a window opened late by a queued event would
        // still be noted before seen is checked.
        QTest::qWait(60);
        EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(",").toStdString();
        const auto& shown = Prompts::shown();
        // The count is asserted first because the entries are then read by index; the beep must
        // come before the message.
        ASSERT_EQ(shown.size(), 2);
        EXPECT_EQ(shown[0].kind, "beep");
        EXPECT_EQ(shown[1].kind, "exclamation");
        EXPECT_EQ(shown[1].title, "Calvex");
        EXPECT_EQ(shown[1].text,
                  "No tests available.\nPlease copy test files (.TST) into folder Tests "
                  "(eg. C:\\Program Files\\Calvex\\Tests).");
    }
}

// A Password line meant as a hash that does not parse stops the station
// before the examinee form, naming the settings file and the line; a
// well-formed hash and a plain password start as ever.
TEST(Startup, DamagedHashedPasswordStopsTheStationAtStart) {
    // A valid setting has four fields parted by "$": method, iteration count, salt and hash.
    // section(..., 3) takes everything from the fourth field on, so the damaged cases below can
    // join the real hash to a bad count or a bad salt.
    const QString good = PasswordHashSetting(QStringLiteral("Tajna"), QByteArray("saltsalt"), 10);
    const QString hash = good.section(QLatin1Char('$'), 3);
    const struct {
        QString password;
        bool stops;
    } cases[] = {
        {QStringLiteral("pbkdf2-sha256$0$c2FsdHNhbHQ=$") + hash, true},
        {QStringLiteral("pbkdf2-sha256$10$c2Fs*HNhbHQ=$") + hash, true},
        {QStringLiteral("pbkdf2-sha256$10$$") + hash, true},
        {QStringLiteral("pbkdf2-sha256$10$c2FsdHNhbHQ=$") + QString(300, QLatin1Char('A')), true},
        {QStringLiteral("pbkdf2-sha256$10$c2FsdHNhbHQ=$") +
             QString::fromLatin1(Pbkdf2HmacSha256(QByteArray(), "saltsalt", 10, 32).toBase64()),
         true},
        {good, false},
        {QStringLiteral("Tajna"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        StationKit kit;
        kit.test("tests/quiz.tst", "Quiz", "5");
        // The damaged value stands on the sixth line: comment, [Company], Data, [general],
        // BackColor, PASSWORD. The valid Password line after it must not rescue the start, so the
        // first of two equal keys is the one that counts.
        kit.settings(QStringLiteral("; school\n[Company]\nData=x\n[general]\nBackColor=navy\n"
                                    "PASSWORD = ") +
                     c.password + QStringLiteral("\nPassword=Tajna\n"));
        // Drops what earlier runs recorded, so the count of messages below is about this case
        // alone.
        Prompts::clearShown();
        // The Escape step is used only by the cases that start, where it closes the login form and
        // lets RunStation return.
        ModalScript script({[](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }});
        // A refused start is told apart by its exit status: 1, against 0 for an ordinary end by
        // Escape.
        EXPECT_EQ(RunStation(kit.folder.path()), c.stops ? 1 : 0);
        const auto& shown = Prompts::shown();
        if (!c.stops) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_EQ(script.seen, QStringList{"frmLogin"});
            continue;
        }
        EXPECT_TRUE(script.seen.isEmpty()) << script.seen.join(",").toStdString();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, "exclamation");
        // The message writes the key as "Password=" although the file has "PASSWORD = ". Only the
        // first 254 characters of the value are required: the case with 300 letters is 30 + 300 =
        // 330 long, so its tail may be left out.
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("calvex.ini, red 6:\nPassword=") +
                                           c.password.left(254)))
            << shown[0].text.toStdString();
    }
}

TEST(Startup, TestsPresentOpensTheLoginFormAndEscEnds) {
    StationKit kit;
    // Folder and extension are in another case than in the other tests and must be found all the
    // same.
    kit.test("Tests/quiz.TST", "Quiz", "5");
    ModalScript script({[](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }});
    EXPECT_EQ(RunStation(kit.folder.path()), 0);
    EXPECT_EQ(script.seen, QStringList{"frmLogin"});
    EXPECT_TRUE(Prompts::shown().isEmpty());
}

TEST(Startup, BackAndForthDoesNotNestAndEndsFromTheSelection) {
    StationKit kit;
    kit.test("tests/quiz.tst", "Quiz", "5");
    // -1 cannot come from counting, so if the step that sets it does not run, the last check
    // fails.
    int depthAtSecondLogin = -1;
    auto next = [](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("txtName");
        // Types the name only into an empty field; on a form that still holds it from the first
        // visit, typing again would give "AnaAna".
        if (name->text().isEmpty())
            QTest::keyClicks(name, "Ana");
        w->findChild<QPushButton*>("cmdOk")->click();
    };
    auto back = [](QWidget* w) { w->findChild<QPushButton*>("Command1")->click(); };
    // Six steps for six windows: login and selection take turns three times, and the third
    // selection quits. The steps hold next and depthAtSecondLogin by reference, so both must
    // outlive RunStation.
    ModalScript script({next, back,
                        [&](QWidget* w) {
                            // One modal window at a time: the first login has gone.
                            const auto tops = QApplication::topLevelWidgets();
                            // Counted while the second login is open, so that form itself makes 1;
                            // an earlier form still open beneath it would make 2.
                            depthAtSecondLogin = int(std::count_if(
                                tops.begin(), tops.end(),
                                [](QWidget* t) { return t->isVisible() && t->isModal(); }));
                            // Only after the counting, since the click sends the chain on to the
                            // next window.
                            next(w);
                        },
                        back, next,
                        [](QWidget* w) { w->findChild<QPushButton*>("cmdQuit")->click(); }});
    EXPECT_EQ(RunStation(kit.folder.path()), 0);
    EXPECT_EQ(script.seen, (QStringList{"frmLogin", "frmStart", "frmLogin", "frmStart",
                                        "frmLogin", "frmStart"}));
    EXPECT_EQ(depthAtSecondLogin, 1);
}

}  // namespace
