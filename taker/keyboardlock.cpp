// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardlock.h"

#include "windowplatform.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace calvex {

namespace {
// Asked again now and then: the server drops a grab without a word when its
// window goes, and another program may have held the keyboard at first.
constexpr int RegrabIntervalMs = 500;

class Holder : public QObject {
public:
    explicit Holder(QObject* parent) : QObject(parent) {
        timer_.setInterval(RegrabIntervalMs);
        connect(&timer_, &QTimer::timeout, this, &Holder::grab);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] {
            if (wanted_)
                grab();
        });
    }

    void hold(QWidget* window) {
        if (!platform::KeyboardGrabAvailable())
            return;
        window_ = window;
        wanted_ = true;
        grab();
        timer_.start();
    }

    void release() {
        wanted_ = false;
        timer_.stop();
        if (held_)
            platform::UngrabKeyboard();
        held_ = false;
    }

    bool wanted() const { return wanted_; }
    bool held() const { return held_; }
    QWidget* window() const { return window_; }

private:
    // The focused window grabs, so the grab itself moves no focus.
    void grab() {
        QWindow* target = QGuiApplication::focusWindow();
        if (!target && window_)
            target = window_->windowHandle();
        held_ = platform::GrabKeyboard(target);
    }

    QTimer timer_;
    QPointer<QWidget> window_;
    bool wanted_ = false;
    bool held_ = false;
};

Holder* TheHolder() {
    static QPointer<Holder> holder;
    if (!holder && qApp)
        holder = new Holder(qApp);
    return holder;
}
}  // namespace

void HoldKeyboard(QWidget* window) {
    if (Holder* h = TheHolder())
        h->hold(window);
}

void ReleaseKeyboard() {
    if (Holder* h = TheHolder())
        h->release();
}

bool KeyboardHeld() {
    Holder* h = TheHolder();
    return h && h->held();
}

KeyboardPause::KeyboardPause() {
    Holder* h = TheHolder();
    wanted_ = h && h->wanted();
    if (wanted_)
        h->release();
}

KeyboardPause::~KeyboardPause() {
    if (Holder* h = TheHolder(); h && wanted_)
        h->hold(h->window());
}

}  // namespace calvex
