// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: its texts, size and fonts, the home-page link, and Enter and
// Esc closing it while it holds the program modal.
#include "frmabout.h"
#include "testfolder.h"
#include "weblinks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace calvex;

namespace {

// Builds the About box from a settings path and reads its child widgets by object name, so the
// names are part of what is tested. The fixture switches WebLinks to test mode, and a followed
// link is then read back from WebLinks::opened(). The address rules are checked on HomePageUrl
// alone, with no window. The modal test is different: ShowAboutBox does not return while the box
// is open, so a timer set beforehand does the looking and typing and leaves its findings in a
// ModalRun.
struct AboutBox : ::testing::Test {
    TestFolder folder;
    AboutBox() { WebLinks::setTestMode(true); }
    // Test mode is static and outlives the fixture. Resetting it here also covers a failed ASSERT,
    // which leaves the test body early but still runs the destructor.
    ~AboutBox() override { WebLinks::setTestMode(false); }

    QString settings(const QString& body) {
        return folder.writeCp1250(QStringLiteral("calvex.ini"), body);
    }
};

TEST_F(AboutBox, TextsFontsAndFixedSize) {
    frmAbout box(folder.filePath(QStringLiteral("calvex.ini")));  // no settings file
    EXPECT_EQ(box.objectName(), "frmAbout");
    EXPECT_EQ(box.windowTitle(), "About Calvex");
    // 5880 x 3945 twips, and it cannot be resized.
    EXPECT_EQ(box.size(), QSize(392, 263));
    // At 15 twips to a pixel, 5880 / 15 = 392 and 3945 / 15 = 263. Equal minimum and maximum sizes
    // are what keep the user from resizing.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    // The window type sits in the low bits and the hints above them, so the type has to be masked
    // out before it can be compared.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    const struct {
        const char* name;
        const char* text;
        bool bold;
        // 0 means the point size is not checked for that label.
        int points;
    } labels[] = {
        {"Label1_0", "Calvex ", true, 14},
        {"Label1_2", "Version 1.2.005", false, 0},
        {"lblInternet_3", "Home Page", false, 0},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = box.findChild<QLabel*>(QLatin1String(l.name));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QString::fromUtf8(l.text));
        EXPECT_EQ(label->font().bold(), l.bold);
        if (l.points) {
            EXPECT_EQ(label->font().pointSize(), l.points);
        }
        // The whole text fits its label.
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
    }
    auto* notice = box.findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_TRUE(notice);
    EXPECT_TRUE(notice->wordWrap());
    // heightForWidth gives the height the wrapped text needs at the label's present width; a
    // smaller label would lose its last lines.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    // The notice names the licence the program comes under.
    EXPECT_TRUE(notice->text().contains("GNU General Public License, version 3 or later"));

    auto* picture = box.findChild<QLabel*>(QStringLiteral("Picture5"));
    ASSERT_TRUE(picture);
    ASSERT_FALSE(picture->pixmap().isNull());
    // Device-independent size allows for the pixel ratio: a pixmap 64 pixels wide at ratio 2 needs
    // a label 32 wide.
    EXPECT_EQ(picture->size(), picture->pixmap().deviceIndependentSize().toSize());
    // QRect::right() is left + width - 1, the last column inside the picture, so a strict
    // comparison already rules out any overlap.
    EXPECT_LT(picture->geometry().right(), notice->geometry().left());

    auto* ok = box.findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), "&Ok");
    EXPECT_TRUE(ok->isDefault());

    // Nothing is cut off by the window's edge.
    for (QWidget* child : box.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(box.rect().contains(child->geometry())) << child->objectName().toStdString();
}

TEST_F(AboutBox, TwoEtchedSeparatorsAcrossTheTextColumn) {
    frmAbout box(QString{});
    QFrame* lines[4];
    for (int i = 0; i < 4; ++i) {
        lines[i] = box.findChild<QFrame*>(QStringLiteral("Line1_%1").arg(i));
        ASSERT_TRUE(lines[i]) << i;
        EXPECT_EQ(lines[i]->height(), 1);
    }
    const QRect notice = box.findChild<QLabel*>(QStringLiteral("Label2"))->geometry();
    const QRect ok = box.findChild<QPushButton*>(QStringLiteral("Command1"))->geometry();
    for (int pair : {0, 2}) {
        QFrame* dark = lines[pair];
        QFrame* light = lines[pair + 1];
        // Each line is 1 pixel high, so an offset of 1 puts the light line directly under the dark
        // one with no gap, which gives the etched look.
        EXPECT_EQ(light->y(), dark->y() + 1);
        EXPECT_EQ(light->x(), dark->x());
        EXPECT_EQ(light->width(), dark->width());
        EXPECT_EQ(dark->x(), notice.x());
        // Lightness runs from 0 to 255. The dark line only has to stay under a bound, while the
        // light one must be exactly white.
        EXPECT_LT(dark->palette().color(QPalette::Window).lightness(), 160);
        EXPECT_EQ(light->palette().color(QPalette::Window), QColor(Qt::white));
    }
    // One above the notice, one between it and the button.
    EXPECT_LT(lines[1]->y(), notice.top());
    EXPECT_GT(lines[2]->y(), notice.bottom());
    EXPECT_LT(lines[3]->y(), ok.top());
}

TEST_F(AboutBox, HomePageLinkOpensTheSetHostThroughTheSeam) {
    frmAbout box(settings(QStringLiteral("[Editor]\nHomePageHost=intranet.school:8080\n")));
    auto* link = box.findChild<QLabel*>(QStringLiteral("lblInternet_3"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);

    // Without this the visibility check after the click could not tell an open box from a closed
    // one.
    box.show();
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_EQ(WebLinks::opened().size(), 1);
    EXPECT_EQ(WebLinks::opened().at(0).toString(), "https://intranet.school:8080/calvex");
    EXPECT_TRUE(box.isVisible());  // the box stays open

    // From the keyboard: Tab to the link, Space opens it.
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Space);
    // The list keeps growing, so 2 is the mouse click's address plus this one.
    EXPECT_EQ(WebLinks::opened().size(), 2);
}

// A bare host gets https, an http or https prefix is kept, and /calvex is appended. Blanks around
// the host, capitals and a lone trailing slash are tolerated; a setting with a path, query,
// fragment, user name or other scheme is dropped whole in favour of the fallback, not trimmed down
// to its host.
TEST(HomePage, HostSettingGivesTheAddress) {
    const QString fallback = QStringLiteral("https://www.example.org/calvex");
    const struct {
        const char* setting;
        QString url;
    } cases[] = {
        {"", fallback},
        {"  school.example  ", QStringLiteral("https://school.example/calvex")},
        {"http://intranet:8080", QStringLiteral("http://intranet:8080/calvex")},
        {"HTTPS://School.Example/", QStringLiteral("https://school.example/calvex")},
        {"192.168.1.10", QStringLiteral("https://192.168.1.10/calvex")},
        // Only the host may change, never what is opened there or how.
        {"school.example/other", fallback},
        {"school.example?page=1", fallback},
        {"school.example#top", fallback},
        {"pupil@school.example", fallback},
        {"ftp://school.example", fallback},
        {"file:///etc/passwd", fallback},
        {"javascript:alert(1)", fallback},
        {"bad host name", fallback},
        {"http://", fallback},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HomePageUrl(QString::fromUtf8(c.setting)).toString(), c.url) << c.setting;
}

// Runs the About box as the main window's About button does and sends key to
// it once it is open; records what was seen while it was open.
struct ModalRun {
    // The defaults describe a run where no modal box appeared: the name stays empty and
    // closedByKey false, so the test fails instead of passing unnoticed.
    QString modalName;
    bool modal = false;
    bool centred = false;
    bool parentClickCounted = false;
    bool closedByKey = false;
};

// The timers must be started before ShowAboutBox, since nothing after that call runs until the box
// has closed. They fire inside the box's own event loop, and the lambda fills run by reference.
ModalRun runWithKey(Qt::Key key) {
    ModalRun run;
    QWidget main;
    main.setObjectName(QStringLiteral("frmRudizMain"));
    auto* button = new QPushButton(QStringLiteral("About"), &main);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));

    QTimer::singleShot(50, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        run.modalName = box->objectName();
        run.modal = box->windowModality() == Qt::ApplicationModal;
        const QPoint offset = box->frameGeometry().center() - box->screen()->geometry().center();
        // Halving odd sizes can shift a centre by a pixel, so 1 across plus 1 down still counts as
        // centred.
        run.centred = offset.manhattanLength() <= 2;
        // Through the window system, as a real click arrives.
        QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&main, button->rect().center()));
        // The count must still be 0 here: an application-modal box keeps clicks from reaching its
        // parent.
        run.parentClickCounted = clicks > 0;
        // To the control that has the focus, as a keyboard does.
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
        // Read at once, while the box's event loop is still running and before the fallback timer
        // can close it by other means.
        run.closedByKey = !box->isVisible();
    });
    // Whatever happens, nothing is left hanging.
    QTimer::singleShot(3000, [] {
        // Closes a box that ignored the key, so that ShowAboutBox returns. closedByKey was
        // recorded earlier and stays false, so the failure is still reported.
        if (QWidget* box = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
    });
    ShowAboutBox(&main);
    return run;
}

TEST(AboutBoxModal, CentredAndModalEnterAndEscBothCloseIt) {
    // Key_Return is the main keyboard's key and Key_Enter the keypad's; Qt reports them as
    // different keys.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        const ModalRun run = runWithKey(key);
        EXPECT_EQ(run.modalName, "frmAbout");
        EXPECT_TRUE(run.modal);
        EXPECT_TRUE(run.centred);
        EXPECT_FALSE(run.parentClickCounted);
        EXPECT_TRUE(run.closedByKey);
    }
}

}  // namespace
