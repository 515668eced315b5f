// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "shell.h"

#include <QString>
#include <QWidget>
#include <array>

// A main window stand-in for window tests: records the status bar and the
// topmost state.
class FakeShell : public calvex::StationShell {
public:
    void setStatusText(int panel, const QString& text) override {
        if (panel >= 1 && panel <= 6)
            panels[panel] = text;
    }
    QString statusText(int panel) const override {
        return panel >= 1 && panel <= 6 ? panels[panel] : QString();
    }
    void setTopmost(bool on) override { topmost = on; }
    QWidget* shellWidget() override { return &widget; }

    std::array<QString, 7> panels;
    bool topmost = true;
    QWidget widget;
};
