// SPDX-License-Identifier: GPL-3.0-or-later
#include "stationwindow.h"

#include "ini.h"
#include "keyboardlock.h"
#include "password.h"
#include "prompts.h"
#include "state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QVariant>

namespace calvex {

// Dresses the station's dialogs and guards leaving with a password. SetTag keeps a language key in
// the widget's dynamic property "tag", and ApplyLanguage later reads it back to find the caption,
// so controls must exist and be tagged before StandardWindowSetup runs. ConfigureStationDialog
// adds the dialogBorder frame that InnerRight looks for when AddHeadingBar works out its widths,
// so it has to run before the heading is added.
void SetTag(QWidget* control, int key) { control->setProperty("tag", key); }

int Tag(const QWidget* control) {
    const QVariant v = control->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

void ApplyLanguage(QWidget* window, const QString& languageFile) {
    if (!window)
        return;
    // Children only: the window's own title is not touched, even when the window is tagged.
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const int key = Tag(w);
        if (key == 0)
            continue;
        const QString text =
            GetIniSetting(QStringLiteral("Language"), QString::number(key), languageFile);
        // No text for the key keeps the caption the control was built with.
        if (text.isEmpty())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Shown as written: "<...>" in a caption is not markup.
            label->setTextFormat(Qt::PlainText);
            label->setText(text);
        }
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(text);
    }
}

void ConfigureStationDialog(QDialog* dialog, int widthTwips, int heightTwips) {
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setWindowTitle(QString());
    dialog->setModal(true);
    // The size must be set before the border takes its geometry from rect() below; no layout
    // adjusts the border afterwards.
    dialog->setFixedSize(Px(widthTwips), Px(heightTwips));
    // The fixed dialog border, drawn by the window itself since it has no frame.
    auto* border = new QFrame(dialog);
    border->setObjectName(QStringLiteral("dialogBorder"));
    border->setFrameShape(QFrame::Panel);
    border->setFrameShadow(QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(dialog->rect());
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Controls created earlier stay visible above the frame, and later ones are stacked above it
    // anyway.
    border->lower();
}

void StandardWindowSetup(QWidget* window, const QString& languageFile, bool topmost, bool centre) {
    if (topmost)
        MakeTopmost(window, true);
    ApplyLanguage(window, languageFile);
    // Centred last, since the position is computed from the window's size at that moment.
    if (centre)
        CentreOnScreen(window);
}

namespace {
// The right edge a heading may reach: the inner edge of the dialog's own frame.
int InnerRight(QWidget* window) {
    const auto* frame =
        window->findChild<QFrame*>(QStringLiteral("dialogBorder"), Qt::FindDirectChildrenOnly);
    // QRect::right() is the last pixel inside, so the 1 turns it into an edge. A dialog 400 pixels
    // wide with a 2 pixel border has contents from 2 to 397, which gives 398.
    return frame ? frame->geometry().left() + frame->contentsRect().right() + 1 : window->width();
}
}  // namespace

QLabel* AddHeadingBar(QWidget* window, const QString& text, int key, int bandWidthTwips,
                      int labelWidthTwips) {
    auto* band = new QFrame(window);
    band->setObjectName(QStringLiteral("Shape3"));
    const int right = InnerRight(window);
    band->setGeometry(Px(120), Px(120), bandWidthTwips > 0 ? Px(bandWidthTwips) : right - Px(120),
                      Px(315));
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    // The Active colour is set for all colour groups, so the band looks the same when the window
    // loses the focus.
    bp.setColor(QPalette::Window, window->palette().color(QPalette::Active, QPalette::Highlight));
    band->setPalette(bp);

    // A sibling of the band created after it, so it is painted on top.
    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("Label2"));
    SetTag(label, key);
    label->setGeometry(Px(195), Px(150),
                       labelWidthTwips > 0 ? Px(labelWidthTwips) : right - Px(195) - Px(120),
                       Px(255));
    label->setFont(StationFont(9.75, true));
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText,
                window->palette().color(QPalette::Active, QPalette::HighlightedText));
    label->setPalette(lp);
    return label;
}

bool AskExitPassword(const StationState& state, QWidget* parent) {
    const QString password = state.setting(QStringLiteral("General"), QStringLiteral("Password"));
    if (password.isEmpty())
        return true;
    // Cancel gives "", which never matches a set password. The proctor types
    // it with the keyboard let go; a wrong one holds it again.
    QString typed;
    {
        const KeyboardPause pause;
        typed = Prompts::maskedInput(parent, QStringLiteral("Lozinka"));
    }
    // Lives until the comparison below has returned.
    const BusyPointer busy;  // a hash takes a moment to derive
    return PasswordMatches(password, typed);
}

QFont StationFont(double pointSize, bool bold, bool underline) {
    QFont f = QApplication::font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

}  // namespace calvex
