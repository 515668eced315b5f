// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowkit.h"

#include "windowplatform.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

namespace calvex {

int Px(double twips) { return static_cast<int>(std::lround(twips / TwipsPerPixel)); }

int Tw(int pixels) { return pixels * TwipsPerPixel; }

QRect TwRect(int left, int top, int width, int height) {
    return QRect(Px(left), Px(top), Px(width), Px(height));
}

BusyPointer::BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }

BusyPointer::~BusyPointer() { QApplication::restoreOverrideCursor(); }

void MakeTopmost(QWidget* window, bool on) {
    // Wayland has no stacking a program may ask for; changing the flag would
    // only hand the compositor the window anew, in front of the dialogs.
    if (!window || platform::OnWayland())
        return;
    const bool visible = window->isVisible();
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
    window->move(area.left() + (area.width() - outer.width()) / 2,
                 area.top() + (area.height() - outer.height()) / 2);
}

namespace {
bool listIsOpen(QComboBox* list) {
    QWidget* popup = list->view() ? list->view()->window() : nullptr;
    return popup && popup != list->window() && popup->isVisible();
}

class ComboKeyFilter : public QObject {
public:
    explicit ComboKeyFilter(QComboBox* list) : QObject(list), list_(list) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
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

namespace {
class ScrollBarArrows : public QObject {
public:
    explicit ScrollBarArrows(QScrollBar* bar) : QObject(bar), bar_(bar) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() != Qt::NoModifier ||
            (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
            return false;
        const bool towardsEnd = (key->key() == Qt::Key_Right) != bar_->isRightToLeft();
        bar_->triggerAction(towardsEnd ? QAbstractSlider::SliderSingleStepAdd
                                       : QAbstractSlider::SliderSingleStepSub);
        return true;
    }

private:
    QScrollBar* bar_;
};
}  // namespace

void InstallScrollBarArrows(QScrollBar* bar) {
    if (bar->orientation() == Qt::Horizontal)
        bar->installEventFilter(new ScrollBarArrows(bar));
}

bool HandleComboKeys(QComboBox* list, int& keyCode) {
    if (!list)
        return false;
    if (keyCode == Qt::Key_Down && !listIsOpen(list)) {
        list->showPopup();
        keyCode = 0;
        return true;
    }
    if (keyCode == Qt::Key_Up && !listIsOpen(list)) {
        keyCode = 0;
        return true;
    }
    // An open list with nothing highlighted keeps the first item current
    // unseen, so a plain Down would skip it: highlight it instead.
    if (keyCode == Qt::Key_Down && listIsOpen(list) && list->view()->selectionModel() &&
        !list->view()->selectionModel()->hasSelection()) {
        const QModelIndex first = list->model()->index(0, list->modelColumn(), list->rootModelIndex());
        if (first.isValid()) {
            list->view()->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
            keyCode = 0;
            return true;
        }
    }
    return false;
}

void InstallComboKeys(QComboBox* list) {
    list->installEventFilter(new ComboKeyFilter(list));
    // The open list takes the keys in its view.
    list->view()->installEventFilter(new ComboKeyFilter(list));
    // An editable list takes its keys in its line edit first.
    if (list->lineEdit())
        list->lineEdit()->installEventFilter(new ComboKeyFilter(list));
}

}  // namespace calvex
