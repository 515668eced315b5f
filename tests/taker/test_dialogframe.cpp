// SPDX-License-Identifier: GPL-3.0-or-later
// What every station dialog shows at its edges: the heading band stays inside
// the dialog's frame.
#include "fakeclock.h"
#include "fakeshell.h"
#include "frmfinal.h"
#include "frmlogin.h"
#include "frmstart.h"
#include "frmtest.h"
#include "prompts.h"
#include "sessionfixture.h"
#include "session.h"
#include "windowkit.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using namespace calvex;
using sessiontest::Session;

namespace {

class DialogFrame : public ::testing::Test {
protected:
    DialogFrame() : session({{"Question=Koliko je 2 + 2?", "A1=4", "A2=5", "Type=0", "CA=1"}}) {
        Prompts::setTestMode(true);
        session.setOrder({1});
    }
    ~DialogFrame() override { Prompts::setTestMode(false); }

    Session session;
    FakeShell shell;
    FakeClock clock;
    DrawGenerator gen{7};
    TestFolder fallback;
};

TEST_F(DialogFrame, HeadingBandEndsInsideTheFrame) {
    const struct {
        const char* name;
        bool toTheFrame;  // the band reaches the right-hand frame
        std::function<std::unique_ptr<QDialog>()> open;
    } dialogs[] = {
        {"frmLogin", true, [&] { return std::make_unique<frmLogin>(session.state, shell); }},
        {"frmStart", true, [&] { return std::make_unique<frmStart>(session.state, shell); }},
        {"frmTest", false,
         [&] { return std::make_unique<frmTest>(session.state, shell, &clock, &gen); }},
        {"frmFinal", false,
         [&] { return std::make_unique<frmFinal>(session.state, shell, &clock, fallback.path()); }},
    };
    for (const auto& d : dialogs) {
        std::unique_ptr<QDialog> dialog = d.open();
        dialog->show();
        QWidget* band = dialog->findChild<QWidget*>(QStringLiteral("Shape3"));
        ASSERT_TRUE(band) << d.name;
        const QPixmap shot = dialog->grab();
        const QImage image = shot.toImage();
        const qreal scale = shot.devicePixelRatio();
        const int bandRow = int((band->geometry().center().y()) * scale);
        const int frameRow = int(Px(60) * scale);  // above the band: frame only
        auto* frame = dialog->findChild<QFrame*>(QStringLiteral("dialogBorder"));
        ASSERT_TRUE(frame) << d.name;
        ASSERT_GT(frame->frameWidth(), 0) << d.name;
        const int frameLeft = image.width() - int(frame->frameWidth() * scale);
        // The right-hand frame is the same at the band's height as above it.
        for (int x = frameLeft; x < image.width(); ++x)
            EXPECT_EQ(image.pixelColor(x, bandRow).rgb(), image.pixelColor(x, frameRow).rgb())
                << d.name << " column " << x;
        // A band that runs to the right edge stops at the frame, without a gap.
        if (d.toTheFrame) {
            EXPECT_EQ(image.pixelColor(frameLeft - 1, bandRow).rgb(),
                      band->palette().color(QPalette::Window).rgb())
                << d.name;
        }
        dialog->done(0);
    }
}

}  // namespace
