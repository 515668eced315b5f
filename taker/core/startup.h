// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QColor>
#include <QString>
#include <optional>

namespace calvex {

struct StationState;

// The background for a "BackColor" value as read: one of the sixteen palette
// names after lower-casing, or nullopt for the standard colour ("default",
// empty, unknown).
std::optional<QColor> BackColorFor(const QString& value);

// What start-up decides from the program folder, before any window shows.
struct StartupPlan {
    std::optional<QColor> BackColor;  // nullopt: standard colour
    QString LogoPath;                 // "" when there is no logo file
    bool TestsPresent = false;
};

StartupPlan PlanStartup(const StationState& state);

// When the settings file's exit password is meant as a hash but is damaged
// (it would lock the results window for good, or open it with the setting's
// own text): the message that stops the station at start, naming the file
// and the line. "" when the setting is usable.
QString ExitPasswordProblem(const StationState& state);

// The message shown when the tests folder holds no test file.
QString NoTestsMessage();

// Panel 5 of the status bar.
QString ProgramText();

}  // namespace calvex
