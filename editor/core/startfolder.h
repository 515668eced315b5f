// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "paths.h"

#include <QString>

namespace calvex {

// The folder the editor's open and save dialogs start in. Run from the
// package's program folder, which only root may write, that is the teachers'
// tests folder for a user who may write it (a teacher), else the user's home.
// Run from anywhere else it is "": the folder the editor was started in stays.
QString DialogStartFolder(const QString& programFolder, const InstalledLayout& layout,
                          const QString& home);

}  // namespace calvex
