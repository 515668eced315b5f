// SPDX-License-Identifier: GPL-3.0-or-later
// The labels and buttons both programs build their windows from.
#include "controls.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace calvex;

namespace {

TEST(Controls, LabelsAndButtonsShowTheirTextAsWritten) {
    QWidget window;
    QLabel* label = MakeLabel(&window, QStringLiteral("lblA"), QRect(10, 20, 100, 17),
                              QStringLiteral("<b>x</b>"));
    EXPECT_EQ(label->parent(), &window);
    EXPECT_EQ(label->objectName(), QStringLiteral("lblA"));
    EXPECT_EQ(label->geometry(), QRect(10, 20, 100, 17));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(13.5);
    EXPECT_EQ(MakeLabel(&window, QString(), QRect(), QString(), font)->font(), font);

    QPushButton* button = MakeButton(&window, QStringLiteral("cmdB"), QRect(1, 2, 80, 25),
                                     QStringLiteral("&Ok"));
    EXPECT_EQ(button->objectName(), QStringLiteral("cmdB"));
    EXPECT_EQ(button->geometry(), QRect(1, 2, 80, 25));
    EXPECT_EQ(button->text(), QStringLiteral("&Ok"));
}

TEST(Controls, ALinkActsOnTheLeftButtonAndOnSpaceAndEnter) {
    QWidget window;
    window.resize(300, 100);
    ClickLabel* link = MakeLink(&window, QStringLiteral("lblLink"), QRect(10, 10, 120, 20),
                                QStringLiteral("pic"));
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(MakeLink(&window, QString(), QRect(), QString(), Qt::TabFocus)->focusPolicy(), Qt::TabFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(link, &ClickLabel::clicked);

    const struct {
        const char* what;
        std::function<void()> act;
        int clicks;
    } cases[] = {
        {"left click", [&] { QTest::mouseClick(link, Qt::LeftButton); }, 1},
        {"right click", [&] { QTest::mouseClick(link, Qt::RightButton); }, 0},
        {"press inside, release outside",
         [&] {
             QTest::mousePress(link, Qt::LeftButton);
             QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(-5, -5));
         },
         0},
        {"Space", [&] { QTest::keyClick(link, Qt::Key_Space); }, 1},
        {"Enter", [&] { QTest::keyClick(link, Qt::Key_Return); }, 1},
        {"another key", [&] { QTest::keyClick(link, Qt::Key_A); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicked.clear();
        c.act();
        EXPECT_EQ(clicked.size(), c.clicks);
    }
    link->setEnabled(false);
    clicked.clear();
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 0);
}

}  // namespace
