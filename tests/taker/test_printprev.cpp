// SPDX-License-Identifier: GPL-3.0-or-later
#include "printprev.h"
#include "prompts.h"
#include "recordingsurface.h"
#include "reportstate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace calvex;

namespace {

// Shows the print preview dialog at a fixed window size, finds its widgets by object name and
// checks their pixel geometry against measures in twips, at 15 twips a pixel. The fixture replaces
// printing with a callback that counts its calls and notes whether the dialog was still visible.
// Tests act through the zoom list, scroll bars, keys and buttons, then read where the sheet, its
// shadow and the margin guide ended up. Two tests at the end stand outside the fixture: one builds
// its own dialog around a custom language file, the other checks the zoom table directly.
constexpr int kWindowW = 1024;
constexpr int kWindowH = 768;

class PrintPrevTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test mode is set through a static call and so outlives the fixture object, which is why
        // TearDown switches it off again.
        Prompts::setTestMode(true);
        prev.setPrintAction([this] {
            ++printed;
            visibleWhenPrinting = prev.isVisible();
        });
        prev.resize(kWindowW, kWindowH);
        prev.show();
    }
    void TearDown() override { Prompts::setTestMode(false); }

    // Uses EXPECT because ASSERT macros need a function returning void. A wrong name is therefore
    // reported, but the null pointer still reaches the caller.
    template <typename T = QWidget>
    T* get(const char* name) {
        T* w = prev.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Goes through the combo box, so the dialog's own handler applies the zoom. Choosing the index
    // already selected emits no change signal.
    void zoom(int index) { get<QComboBox>("Combo1")->setCurrentIndex(index); }
    QWidget* view() { return get("Picture1"); }
    QWidget* sheet() { return get("picPrev"); }
    QScrollBar* vbar() { return get<QScrollBar>("VScroll1"); }
    QScrollBar* hbar() { return get<QScrollBar>("HScroll1"); }

    TestFolder folder;
    // Declaration order matters: the state is built from the folder and the dialog from the state,
    // and destruction runs in reverse.
    StationState state = ReportState(folder);
    PrintPrev prev{state};
    int printed = 0;
    // Starts true so that a print action that never ran cannot satisfy the check for a closed
    // dialog.
    bool visibleWhenPrinting = true;
};

TEST_F(PrintPrevTest, OpensAtHalfSizeCentredWithTheMarginGuide) {
    auto* combo = get<QComboBox>("Combo1");
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("50%"));
    EXPECT_EQ(combo->itemText(3), QStringLiteral("200%"));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(prev.zoomDivisor(), 2);
    EXPECT_EQ(get<QPushButton>("Command3")->text(), QStringLiteral("Štampaj"));
    EXPECT_EQ(get<QPushButton>("Command2")->text(), QStringLiteral("Zatvori"));

    // A4 is 11906 x 16838 twips; half of it at 15 twips a pixel.
    EXPECT_EQ(sheet()->size(), QSize(397, 561));
    EXPECT_EQ(view()->width(), kWindowW - vbar()->width());
    EXPECT_EQ(view()->y(), 25);  // under the 375-twip tool strip
    EXPECT_EQ(view()->height(), kWindowH - 25 - 20 - hbar()->height());
    // Centring may have to split an odd number of spare pixels, hence the tolerance of one.
    EXPECT_NEAR(sheet()->x(), (view()->width() - 397) / 2.0, 1);
    EXPECT_NEAR(sheet()->y(), (view()->height() - 561) / 2.0, 1);
    EXPECT_FALSE(vbar()->isEnabled());
    EXPECT_FALSE(hbar()->isEnabled());

    QWidget* shadow = get("Shape1");
    EXPECT_EQ(shadow->geometry(), sheet()->geometry().translated(4, 4));

    // 1080 / 2 = 540 twips (36 px) inside each inner edge of the sheet.
    QWidget* guide = get("Shape2");
    // The guide is measured from the contents rectangle because the sheet's frame takes some of
    // its 397 x 561 pixels.
    const QRect inner = static_cast<QFrame*>(sheet())->contentsRect();
    EXPECT_EQ(guide->x() - inner.left(), 36);
    EXPECT_EQ(guide->y() - inner.top(), 36);
    EXPECT_NEAR(inner.right() - guide->geometry().right(), 36, 1);
    EXPECT_NEAR(inner.bottom() - guide->geometry().bottom(), 36, 1);

    // The resize and show in SetUp must cost one drawing in total, and the kept picture fills the
    // area inside the frame.
    EXPECT_EQ(prev.drawCount(), 1);
    EXPECT_EQ(prev.sheetImage().size(), inner.size());
}

TEST_F(PrintPrevTest, TwiceSizeScrollsFrom360TwipsToTheFarCorner) {
    zoom(3);
    EXPECT_EQ(prev.zoomDivisor(), 0.5);
    EXPECT_EQ(sheet()->size(), QSize(1587, 2245));
    // A sheet too large for the view starts 360 twips in: 360 / 15 = 24 px. The shadow lies 4 px
    // further.
    EXPECT_EQ(sheet()->pos(), QPoint(24, 24));
    EXPECT_EQ(get("Shape1")->pos(), QPoint(28, 28));
    for (QScrollBar* bar : {hbar(), vbar()}) {
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->singleStep(), 250);
        EXPECT_EQ(bar->pageStep(), 1000);
    }
    // Values are twips: the sheet's overhang plus 360 at each end.
    EXPECT_EQ(hbar()->maximum(), 1587 * 15 - view()->width() * 15 + 720);
    EXPECT_EQ(vbar()->maximum(), 2245 * 15 - view()->height() * 15 + 720);

    // At the maximum the offset is 360 minus the overhang minus 720, which leaves 360 twips, or 24
    // px, beyond the far edge too.
    hbar()->setValue(hbar()->maximum());
    vbar()->setValue(vbar()->maximum());
    EXPECT_NEAR(view()->width() - (sheet()->x() + sheet()->width()), 24, 1);
    EXPECT_NEAR(view()->height() - (sheet()->y() + sheet()->height()), 24, 1);
    EXPECT_EQ(get("Shape1")->pos(), sheet()->pos() + QPoint(4, 4));

    // Back at half size the sheet is centred again, not left where it was scrolled.
    zoom(0);
    EXPECT_NEAR(sheet()->x(), (view()->width() - 397) / 2.0, 1);
    EXPECT_NEAR(sheet()->y(), (view()->height() - 561) / 2.0, 1);
}

TEST_F(PrintPrevTest, DraggingTheThumbMovesTheSheetAndShadowAtOnce) {
    zoom(3);
    // With the slider marked as down, setSliderPosition emits sliderMoved as a mouse drag does.
    // The sheet must follow before release: (360 - 1500) / 15 = -76, with the shadow at -72.
    vbar()->setSliderDown(true);
    vbar()->setSliderPosition(1500);
    EXPECT_EQ(sheet()->y(), (360 - 1500) / 15);
    EXPECT_EQ(get("Shape1")->y(), (360 - 1500 + 60) / 15);
    hbar()->setSliderDown(true);
    hbar()->setSliderPosition(3000);
    EXPECT_EQ(sheet()->x(), (360 - 3000) / 15);
    vbar()->setSliderDown(false);
    hbar()->setSliderDown(false);
}

TEST_F(PrintPrevTest, ZoomAndScrollingLeaveTheFocusInTheView) {
    auto* combo = get<QComboBox>("Combo1");
    // Focus goes back to the combo box before each action; otherwise the later checks would pass
    // on focus left in the view by the earlier one.
    combo->setFocus();
    zoom(3);
    EXPECT_EQ(prev.focusWidget(), view());
    combo->setFocus();
    vbar()->setValue(500);
    EXPECT_EQ(prev.focusWidget(), view());
    combo->setFocus();
    hbar()->setValue(500);
    EXPECT_EQ(prev.focusWidget(), view());
}

TEST_F(PrintPrevTest, FourThirdsSizeScalesFontsAndRules) {
    zoom(2);
    EXPECT_EQ(prev.zoomDivisor(), 0.75);
    // One drawing on opening and one for the zoom change.
    EXPECT_EQ(prev.drawCount(), 2);

    RecordingSurface s;
    prev.DrawPreviewPage(s);
    const auto* test = s.find(QStringLiteral("Test: Osnove računara"));
    ASSERT_NE(test, nullptr);
    // Font sizes are divided as well: 10 / 0.75 = 13.33.
    EXPECT_NEAR(test->size, 13.33, 0.01);
    EXPECT_DOUBLE_EQ(test->y, 2880 / 0.75);
    for (const auto& line : s.lines())
        EXPECT_EQ(line.lineWidth, 3);

    // On the kept picture the header rule (1800 / 0.75 twips = 160 px down) is 3 px thick.
    const QImage& image = prev.sheetImage();
    // Counts dark pixels down the middle column, which the rule crosses because it runs from
    // margin to margin. Each true comparison adds one.
    int dark = 0;
    for (int y = 150; y < 170; ++y)
        dark += image.pixelColor(image.width() / 2, y).lightness() < 128;
    EXPECT_EQ(dark, 3);

    QWidget* guide = get("Shape2");
    const QRect inner = static_cast<QFrame*>(sheet())->contentsRect();
    EXPECT_EQ(guide->x() - inner.left(), 96);  // 1080 / 0.75 twips
}

TEST_F(PrintPrevTest, ResizeLaysOutAgainWithoutRedrawing) {
    // The picture depends on the zoom and not on the window size, so a resize should move widgets
    // and leave the count alone.
    const int draws = prev.drawCount();
    prev.resize(800, 600);  // the half-size sheet no longer fits in height
    EXPECT_EQ(prev.drawCount(), draws);
    EXPECT_EQ(view()->width(), 800 - vbar()->width());
    EXPECT_TRUE(vbar()->isEnabled());
    EXPECT_FALSE(hbar()->isEnabled());
    // The axes are handled separately: the height overflows, so the sheet starts at the 24 px
    // margin, while the width still fits and stays centred.
    EXPECT_EQ(sheet()->y(), 24);
    EXPECT_NEAR(sheet()->x(), (view()->width() - 397) / 2.0, 1);
}

TEST_F(PrintPrevTest, EscAndZatvoriCloseWithoutPrinting) {
    view()->setFocus();
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_FALSE(prev.isVisible());
    EXPECT_EQ(prev.result(), QDialog::Rejected);

    // Escape has closed the dialog, so it must be shown again before the button can be tried. The
    // zero count then covers both ways out.
    prev.show();
    QTest::mouseClick(get<QPushButton>("Command2"), Qt::LeftButton);
    EXPECT_FALSE(prev.isVisible());
    EXPECT_EQ(printed, 0);
}

TEST_F(PrintPrevTest, StampajClosesFirstThenPrints) {
    QTest::mouseClick(get<QPushButton>("Command3"), Qt::LeftButton);
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(visibleWhenPrinting);
    EXPECT_EQ(prev.result(), QDialog::Accepted);
}

TEST_F(PrintPrevTest, DownOpensTheZoomListWithoutChangingIt) {
    auto* combo = get<QComboBox>("Combo1");
    combo->setFocus();
    // Up at the first entry has nowhere to go. Down would normally step a combo box to index 1,
    // but here it must open the list and keep index 0.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 0);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(combo->view()->isVisible());
    combo->hidePopup();
}

TEST(PrintPrevLanguage, ButtonTextsComeFromTheLanguageFile) {
    TestFolder folder;
    StationState state = ReportState(folder, false);
    // Written before the dialog is constructed, since its button texts are checked straight after
    // construction. The fixture's dialog would already exist by this point.
    folder.writeCp1250(QStringLiteral("lng.ini"), QStringLiteral("[Language]\n2002=Izađi\n2009=Odštampaj\n"));
    PrintPrev prev(state);
    EXPECT_EQ(prev.findChild<QPushButton*>(QStringLiteral("Command2"))->text(), QStringLiteral("Izađi"));
    EXPECT_EQ(prev.findChild<QPushButton*>(QStringLiteral("Command3"))->text(), QStringLiteral("Odštampaj"));
}

TEST(PrintPrevZoom, DivisorTable) {
    // The second argument is the divisor in use. 9 is not in the table, so getting it back shows
    // that it was passed through.
    EXPECT_EQ(ZoomDivisorFor(0, 9), 2);
    EXPECT_EQ(ZoomDivisorFor(1, 9), 1);
    EXPECT_EQ(ZoomDivisorFor(2, 9), 0.75);
    EXPECT_EQ(ZoomDivisorFor(3, 9), 0.5);
    EXPECT_EQ(ZoomDivisorFor(-1, 9), 9);  // no selection keeps the divisor
    EXPECT_EQ(ReportPaperTwips(), QSizeF(11906, 16838));
}

}  // namespace
