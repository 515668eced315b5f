// SPDX-License-Identifier: GPL-3.0-or-later
// The station program as an examinee meets it outside the offscreen tests:
// - in the exam session, started by its launcher under the kiosk compositor
//   cage (headless, Qt's Wayland plugin), through a whole run, with
//   screenshots of what the compositor shows;
// - on an X11 desktop (Xvfb), holding the keyboard while a test runs.
// Each skips where its display server cannot run here.
#include "drivenstation.h"
#include "sessionfixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <functional>

#ifdef CALVEX_TEST_XCB
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#endif

#include <unistd.h>

using namespace calvex;

namespace {

constexpr QRgb BackColor = qRgb(0, 128, 128);  // "teal"
constexpr QRgb LogoColor = qRgb(255, 0, 255);
constexpr int LogoWidth = 160;
constexpr int LogoHeight = 40;

bool Have(const char* program) {
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

QSize SizeOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// A program folder as an installed station has it: the station (with its
// test hook), the session's launcher, settings with a colour and an exit
// password, a logo, and a test of two questions with pictures.
struct ProgramFolder {
    ProgramFolder() {
        const QString program = folder.filePath(QStringLiteral("calvex"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CALVEX_STATION_BINARY), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString launcher = folder.filePath(QStringLiteral("calvex-session"));
        EXPECT_TRUE(QFile::copy(QStringLiteral(CALVEX_SOURCE_DIR "/packaging/calvex-session"),
                                launcher));
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.writeCp1250(QStringLiteral("lng.ini"), QString::fromUtf8(sessiontest::LanguageText()));
        folder.writeCp1250(QStringLiteral("calvex.ini"),
                           QStringLiteral("[General]\nBackColor=Teal\nPassword=tajna\n"));
        QImage logo(LogoWidth, LogoHeight, QImage::Format_RGB32);
        logo.fill(LogoColor);
        logo.save(folder.filePath(QStringLiteral("logo.bmp")), "BMP");
        sessiontest::WritePicture(folder, QStringLiteral("tests/probni_files/slika.bmp"), 900, 700);
        folder.writeCp1250(
            QStringLiteral("tests/probni.tst"),
            sessiontest::TestFileText(
                {{"Question=Prvo", "A1=a", "A2=b", "Type=0", "CA=1", "Picture=\\probni_files\\slika.bmp"},
                 {"Question=Drugo", "A1=a", "A2=b", "Type=0", "CA=2",
                  "Picture=\\probni_files\\slika.bmp"}}));
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    TestFolder folder;
};

// The run up to the question window, with the keyboard where a person
// types; atLogin looks at the examinee form first.
void UpToTheQuestions(DrivenStation& s, const std::function<void()>& atLogin = {}) {
    s.ok(QStringLiteral("wait frmLogin"));
    s.ok(QStringLiteral("active frmLogin"));
    if (atLogin)
        atLogin();
    s.ok(QString::fromUtf8("type Marko Marković"));
    EXPECT_EQ(s.ok(QStringLiteral("get txtName")), QString::fromUtf8("Marko Marković"));
    s.ok(QStringLiteral("key Tab"));
    s.ok(QStringLiteral("type Ulica 5"));
    EXPECT_EQ(s.ok(QStringLiteral("get txtAdress")), QStringLiteral("Ulica 5"));
    s.ok(QStringLiteral("click cmdOk"));
    s.ok(QStringLiteral("wait frmStart"));
    s.ok(QStringLiteral("active frmStart"));
    s.ok(QStringLiteral("pick cmbIspit 0"));
    s.ok(QStringLiteral("set cmbBrojPitanja 2"));
    s.ok(QStringLiteral("set cmbVreme 10"));
    s.ok(QStringLiteral("click cmdStart"));
    s.ok(QStringLiteral("wait frmTest"));
    s.ok(QStringLiteral("active frmTest"));
}

// Leaving the results window: a wrong password keeps it, the right one ends
// the program.
void LeaveWithThePassword(DrivenStation& s, const std::function<void(bool boxUp)>& check = {}) {
    s.ok(QStringLiteral("click Command1"));
    s.ok(QStringLiteral("wait QInputDialog"));
    s.ok(QStringLiteral("active QInputDialog"));
    if (check)
        check(true);
    s.ok(QStringLiteral("type TAJNA"));
    s.ok(QStringLiteral("key Return"));
    s.ok(QStringLiteral("wait frmFinal"));
    s.ok(QStringLiteral("active frmFinal"));
    if (check)
        check(false);
    s.ok(QStringLiteral("click Command1"));
    s.ok(QStringLiteral("wait QInputDialog"));
    s.ok(QStringLiteral("active QInputDialog"));
    s.ok(QStringLiteral("type tajna"));
    s.ok(QStringLiteral("key Return"));
}

void ExpectTheResultLog(const ProgramFolder& f) {
    const QStringList logs = QDir(f.folder.path()).entryList({QStringLiteral("*.log")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QByteArray log = f.folder.read(logs.first());
    EXPECT_TRUE(log.contains("Name=Marko Markovi\xe6\r\n"));
    EXPECT_TRUE(log.contains("Adress=Ulica 5\r\n"));
    EXPECT_TRUE(log.contains("QuestionNumber=2\r\nAnswered=2\r\n"));
    EXPECT_TRUE(f.folder.read(QStringLiteral("results.csv")).contains("Marko Markovi"));
}

// ---- the exam session under cage ------------------------------------------

// What the compositor shows, as a person would check it: the colour from the
// settings across the screen, the logo centred at the top, the status bar
// along the whole bottom edge, and the dialog centred with its texts. ""
// when all is there.
QString CheckScreen(const QImage& shot, QSize screen, QSize dialog) {
    if (shot.size() != screen)
        return QStringLiteral("screenshot %1x%2, screen %3x%4")
            .arg(shot.width()).arg(shot.height()).arg(screen.width()).arg(screen.height());
    const int w = screen.width();
    const int h = screen.height();
    const auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xffffff; };
    const auto colour = [&](int x, int y) {
        return QStringLiteral("%1 at %2,%3").arg(at(x, y), 6, 16, QLatin1Char('0')).arg(x).arg(y);
    };
    const QRgb back = BackColor & 0xffffff;
    for (const QPoint p : {QPoint(4, 4), QPoint(w - 5, 4), QPoint(4, h / 2), QPoint(w - 5, h / 2)}) {
        if (at(p.x(), p.y()) != back)
            return QStringLiteral("no BackColor: ") + colour(p.x(), p.y());
    }
    // The logo, 240 twips (16 px) from the top.
    const int logoY = 16 + LogoHeight / 2;
    if (at(w / 2, logoY) != (LogoColor & 0xffffff) || at((w - LogoWidth) / 2 - 3, logoY) != back ||
        at((w + LogoWidth) / 2 + 3, logoY) != back)
        return QStringLiteral("no logo centred at the top: ") + colour(w / 2, logoY);
    // The status bar: the standard colours, from edge to edge.
    const int barY = h - 5;
    for (const int x : {2, w / 2, w - 3}) {
        if (at(x, barY) == back || at(x, barY) == 0)
            return QStringLiteral("no status bar: ") + colour(x, barY);
    }
    const QRect box((w - dialog.width()) / 2, (h - dialog.height()) / 2, dialog.width(),
                    dialog.height());
    const int midY = box.center().y();
    if (at(box.left() - 3, midY) != back || at(box.right() + 3, midY) != back ||
        at(box.left() + 3, midY) == back || at(box.center().x(), midY) == back)
        return QStringLiteral("no dialog centred: ") + colour(box.left() + 3, midY);
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += qGray(shot.pixel(x, y)) < 64 ? 1 : 0;
    if (dark < 100)
        return QStringLiteral("the dialog shows no text");
    return QString();
}

class KioskCompositor {
public:
    KioskCompositor() : root_(::geteuid() == 0) {
        QFile::setPermissions(runtime_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Why the session cannot be tried here; "" when it can.
    QString missing() const {
        for (const char* program : {"cage", "grim", "Xwayland"}) {
            if (!Have(program))
                return QLatin1String(program) + QStringLiteral(" is not installed");
        }
        if (root_ && !Have("setpriv"))
            return QStringLiteral("setpriv is not installed");
        const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                               QStringLiteral("/platforms/libqwayland-generic.so");
        if (!QFileInfo::exists(plugin))
            return QStringLiteral("Qt's Wayland plugin is not installed");
        return QString();
    }

    // cage refuses to run as root: root hands the folders to nobody.
    void handOver(const QString& folder) const {
        if (root_)
            QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"),
                                                        QStringLiteral("65534:65534"), folder});
    }

    // program with arguments under the compositor's environment, as nobody
    // when root.
    QPair<QString, QStringList> command(const QString& program, const QStringList& args) const {
        if (!root_)
            return {program, args};
        return {QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program} +
                    args};
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), runtime_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), runtime_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        return env;
    }

    // Whether cage starts here at all: a client that only marks a file.
    bool starts() {
        handOver(runtime_.path());
        const QString mark = runtime_.filePath(QStringLiteral("up"));
        const auto [program, args] = command(
            QStringLiteral("cage"), {QStringLiteral("--"), QStringLiteral("touch"), mark});
        QProcess cage;
        cage.setProcessEnvironment(environment());
        cage.setStandardOutputFile(QProcess::nullDevice());
        cage.setStandardErrorFile(QProcess::nullDevice());
        cage.start(program, args);
        if (!cage.waitForFinished(20000))
            cage.kill();
        cage.waitForFinished();
        return QFileInfo::exists(mark);
    }

    QImage screenshot() const {
        const QString file = runtime_.filePath(QStringLiteral("shot.png"));
        QFile::remove(file);
        const auto [program, args] = command(QStringLiteral("grim"), {file});
        QProcess grim;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        grim.setProcessEnvironment(env);
        grim.start(program, args);
        grim.waitForFinished(20000);
        return QImage(file);
    }

    // The screen checked until it shows the window or 20 s pass: the
    // compositor draws a moment after the window is up, and a busy machine
    // (a parallel build) can make that moment seconds long.
    QString screenShows(QSize screen, QSize dialog) const {
        QString problem;
        for (int attempt = 0; attempt < 50; ++attempt) {
            QThread::msleep(400);
            const QImage shot = screenshot();
            problem = CheckScreen(shot, screen, dialog);
            if (problem.isEmpty())
                return problem;
        }
        return problem;
    }

    QString logPath() const { return runtime_.filePath(QStringLiteral("cage.log")); }

private:
    bool root_;
    TestFolder runtime_;
};

// The session's launcher starts cage with the station; every window of a
// run appears, takes the keyboard and is finished; the screen is the
// station's from edge to edge; leaving needs the exit password, and the
// session ends with the station.
TEST(ExamSession, AWholeRunUnderTheKioskCompositor) {
    KioskCompositor cage;
    if (const QString why = cage.missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    if (!cage.starts())
        GTEST_SKIP() << "cage does not start here";
    ProgramFolder f;
    cage.handOver(f.folder.path());
    const auto [program, args] = cage.command(f.path(QStringLiteral("calvex-session")), {});
    DrivenStation s(program, args, cage.environment(), {QStringLiteral("prompts real")},
                    cage.logPath());

    const QSize screen = SizeOf(s.ok(QStringLiteral("screen")));
    ASSERT_TRUE(screen.isValid());
    UpToTheQuestions(s, [&] {
        EXPECT_EQ(cage.screenShows(screen, SizeOf(s.ok(QStringLiteral("size frmLogin")))).toStdString(),
                  "");
    });
    // The main window covers the screen, whatever the compositor calls it.
    EXPECT_EQ(SizeOf(s.ok(QStringLiteral("size frmMain"))), screen);
    const QSize question = SizeOf(s.ok(QStringLiteral("size frmTest")));
    EXPECT_EQ(cage.screenShows(screen, question).toStdString(), "");

    for (int pos = 1; pos <= 2; ++pos) {
        s.ok(QStringLiteral("click optAnswer_%1").arg(pos - 1));
        // The picture panel comes and goes inside the question window.
        s.ok(QStringLiteral("click lblViewPicture"));
        s.ok(QStringLiteral("click lblGoBack"));
        if (pos < 2)
            s.ok(QStringLiteral("click cmdNext"));
    }
    s.ok(QStringLiteral("click cmdQuitTest"));
    s.ok(QStringLiteral("key Alt+Y"));
    s.ok(QStringLiteral("wait frmFinal"));
    s.ok(QStringLiteral("active frmFinal"));
    EXPECT_EQ(cage.screenShows(screen, SizeOf(s.ok(QStringLiteral("size frmFinal")))).toStdString(),
              "");

    s.ok(QStringLiteral("click Command2"));
    s.ok(QStringLiteral("wait PrintPrev"));
    s.ok(QStringLiteral("active PrintPrev"));
    EXPECT_EQ(SizeOf(s.ok(QStringLiteral("size PrintPrev"))), screen);
    s.ok(QStringLiteral("key Escape"));
    s.ok(QStringLiteral("wait frmFinal"));
    s.ok(QStringLiteral("active frmFinal"));

    LeaveWithThePassword(s);

    ASSERT_TRUE(s.ended()) << "the session did not end with the station";
    EXPECT_EQ(s.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.process().exitCode(), 0);
    ExpectTheResultLog(f);
}

// ---- the station on an X11 desktop ----------------------------------------

#ifdef CALVEX_TEST_XCB
// A second client of the display: whether some program holds the keyboard,
// and key presses as a keyboard makes them.
class X11Client {
public:
    explicit X11Client(const QByteArray& display) {
        connection_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~X11Client() { xcb_disconnect(connection_); }
    bool connected() const { return root_ != 0; }

    bool keyboardGrabbed() {
        const auto cookie = xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(connection_, cookie, nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS)
            xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
        std::free(reply);
        xcb_flush(connection_);
        return grabbed;
    }

    // Waits a little for the station to take or leave the keyboard.
    bool grabbedWithin(bool expected, int ms = 3000) {
        for (int waited = 0; waited < ms; waited += 50) {
            if (keyboardGrabbed() == expected)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Presses the keys in order and lets them go in reverse, as a chord.
    void chord(std::initializer_list<xcb_keysym_t> keysyms) {
        QList<xcb_keycode_t> codes;
        for (xcb_keysym_t keysym : keysyms)
            codes << keycode(keysym);
        for (xcb_keycode_t code : codes)
            xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root_, 0, 0, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            xcb_test_fake_input(connection_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(connection_);
    }

private:
    xcb_keycode_t keycode(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto cookie = xcb_get_keyboard_mapping(connection_, xcb_keycode_t(first), uint8_t(count));
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(connection_, cookie, nullptr);
        xcb_keycode_t found = 0;
        if (reply) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count && !found; ++i)
                for (int j = 0; j < reply->keysyms_per_keycode; ++j)
                    if (syms[i * reply->keysyms_per_keycode + j] == keysym)
                        found = xcb_keycode_t(first + i);
        }
        std::free(reply);
        return found;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

constexpr xcb_keysym_t KeyAlt = 0xffe9, KeySuper = 0xffeb, KeyTab = 0xff09, KeyY = 0x79;

// A virtual X server with its display number, while it lives.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("1024x768x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForStarted(10000) && server_.waitForReadyRead(10000))
            display_ = ':' + server_.readLine().trimmed();
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
    }
    QByteArray name() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
};
#endif

// On a desktop the station takes the keyboard from the first question on:
// Alt+Tab and the Super key reach it and do nothing, its own keys still work,
// the exit password box is typed with the keyboard let go, and the program's
// end gives it back.
TEST(DesktopStation, HoldsTheKeyboardFromTheFirstQuestionToTheEnd) {
#ifndef CALVEX_TEST_XCB
    GTEST_SKIP() << "built without the X11 client library";
#else
    if (!Have("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    VirtualDisplay display;
    if (display.name().size() < 2)
        GTEST_SKIP() << "Xvfb does not start here";
    X11Client x11(display.name());
    ASSERT_TRUE(x11.connected());
    ProgramFolder f;
    TestFolder data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display.name()));
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    DrivenStation s(f.path(QStringLiteral("calvex")), {}, env, {QStringLiteral("prompts real")});

    s.ok(QStringLiteral("wait frmLogin"));
    EXPECT_FALSE(x11.keyboardGrabbed()) << "held before any test";
    UpToTheQuestions(s);
    EXPECT_TRUE(x11.grabbedWithin(true)) << "not held while the test runs";

    x11.chord({KeyAlt, KeyTab});
    x11.chord({KeySuper});
    s.ok(QStringLiteral("wait frmTest"));
    s.ok(QStringLiteral("active frmTest"));
    s.ok(QStringLiteral("click optAnswer_0"));
    s.ok(QStringLiteral("click cmdNext"));
    s.ok(QStringLiteral("click optAnswer_1"));
    s.ok(QStringLiteral("click cmdQuitTest"));
    // The station's own keys come through the grab: Alt+Y answers "Yes".
    x11.chord({KeyAlt, KeyY});
    s.ok(QStringLiteral("wait frmFinal"));
    EXPECT_TRUE(x11.grabbedWithin(true)) << "let go at the results window";

    LeaveWithThePassword(s, [&](bool boxUp) {
        EXPECT_TRUE(x11.grabbedWithin(!boxUp)) << (boxUp ? "held under the password box"
                                                         : "not held again after a wrong password");
    });
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.process().exitCode(), 0);
    EXPECT_TRUE(x11.grabbedWithin(false)) << "held after the end";
    ExpectTheResultLog(f);
#endif
}

}  // namespace
