// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

class QWidget;

namespace calvex {

// What the dialogs need of the main window: its status bar panels (1..6),
// its topmost state, and a parent for modal windows.
class StationShell {
public:
    virtual ~StationShell() = default;
    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual QString statusText(int panel) const = 0;
    virtual void setTopmost(bool on) = 0;
    virtual QWidget* shellWidget() = 0;
};

}  // namespace calvex
