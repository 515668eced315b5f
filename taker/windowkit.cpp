/*
 * Turns twips into pixels and supplies what the windows share: language texts, stacking, centring,
 * border, heading, font and combo box keys. Measures come in as twips and pass through Px before
 * they reach Qt. The heading takes its width from the window, so the window must be sized first.
 * For the keys, InstallComboKeys attaches a ComboKeyFilter, which asks HandleComboKeys whether to
 * swallow each key press.
 */
#include "windowkit.h"

#include "ini.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPalette>
#include <QScreen>
#include <QVariant>
#include <cmath>

namespace calvex {

int Px(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }

int Tw(int pixels) { return pixels * TwipsPerPixel; }

QRect TwRect(int left, int top, int width, int height) {
    // Each value is rounded by itself, so the right edge may differ by a pixel from Px(left +
    // width).
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

void SetTag(QWidget* control, int key) { control->setProperty("tag", key); }

int Tag(const QWidget* control) {
    const QVariant v = control->property("tag");
    // An unset property gives 0, which ApplyLanguage skips, so 0 cannot serve as a language key.
    return v.isValid() ? v.toInt() : 0;
}

void ApplyLanguage(QWidget* window, const QString& languageFile) {
    if (!window)
        return;
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        const int key = Tag(w);
        if (key == 0)
            continue;
        const QString text =
            GetIniSetting(QStringLiteral("Language"), QString::number(key), languageFile);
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

void MakeTopmost(QWidget* window, bool on) {
    if (!window)
        return;
    // A window that is not shown yet just gets the flag; showing it is left to the caller.
    const bool visible = window->isVisible();
    // Read before the flag changes, as that may recreate the native window.
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        // Changing flags hides the window; bring it back where it was.
        window->setGeometry(geometry);
        window->show();
    }
}

void CentreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    // The screen's own offset counts: 800 pixels wide on a 1920 pixel screen that starts at 1920
    // gives 1920 + 560 = 2480.
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
}

void ConfigureStationDialog(QDialog* dialog, int widthTwips, int heightTwips) {
    // Replaces all the flags at once and hides a visible window, so call this before the dialog is
    // shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    dialog->setWindowTitle(QString());
    dialog->setModal(true);
    dialog->setFixedSize(Px(widthTwips), Px(heightTwips));
    // The fixed dialog border, drawn by the window itself since it has no frame.
    auto* border = new QFrame(dialog);
    border->setObjectName(QStringLiteral("dialogBorder"));
    border->setFrameShape(QFrame::Panel);
    border->setFrameShadow(QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(dialog->rect());
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
    border->lower();
}

void StandardWindowSetup(QWidget* window, const QString& languageFile, bool topmost, bool centre) {
    if (topmost)
        MakeTopmost(window, true);
    ApplyLanguage(window, languageFile);
    if (centre)
        CentreOnScreen(window);
}

QLabel* AddHeadingBar(QWidget* window, const QString& text, int key, int bandWidthTwips,
                      int labelWidthTwips) {
    auto* band = new QFrame(window);
    band->setObjectName(QStringLiteral("Shape3"));
    // Taken once; a later resize does not move the band or the label.
    const int right = window->width();
    band->setGeometry(Px(120), Px(120), bandWidthTwips > 0 ? Px(bandWidthTwips) : right - Px(120),
                      Px(315));
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, window->palette().color(QPalette::Active, QPalette::Highlight));
    band->setPalette(bp);

    auto* label = new QLabel(text, window);
    label->setObjectName(QStringLiteral("Label2"));
    SetTag(label, key);
    // Without a given width the label stops 120 twips short of the right edge.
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

QFont StationFont(double pointSize, bool bold, bool underline) {
    // Starts from the application's font, so the family follows it.
    QFont f = QApplication::font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

namespace {
bool listIsOpen(QComboBox* list) {
    // An open list has its view in a popup window of its own; a view inside the list's own window
    // does not count as open.
    QWidget* popup = list->view() ? list->view()->window() : nullptr;
    return popup && popup != list->window() && popup->isVisible();
}

class ComboKeyFilter : public QObject {
public:
    // The list owns the filter, so it is deleted with the list that list_ points to.
    explicit ComboKeyFilter(QComboBox* list) : QObject(list), list_(list) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // A local copy: setting it to 0 does not alter the event. Returning true is what stops
            // the key.
            int key = static_cast<QKeyEvent*>(event)->key();
            if (HandleComboKeys(list_, key))
                return true;
        }
        return false;
    }

private:
    QComboBox* list_;
};
}  // namespace

bool HandleComboKeys(QComboBox* list, int& keyCode) {
    if (!list)
        return false;
    // Down opens a closed list instead of moving the selection; once it is open, the keys pass
    // through.
    if (keyCode == Qt::Key_Down && !listIsOpen(list)) {
        list->showPopup();
        keyCode = 0;
        return true;
    }
    // Swallowed, so that Up cannot change the selection while the list is closed.
    if (keyCode == Qt::Key_Up && !listIsOpen(list)) {
        keyCode = 0;
        return true;
    }
    return false;
}

void InstallComboKeys(QComboBox* list) {
    list->installEventFilter(new ComboKeyFilter(list));
    // An editable list takes its keys in its line edit first.
    if (list->lineEdit())
        list->lineEdit()->installEventFilter(new ComboKeyFilter(list));
}

}  // namespace calvex
