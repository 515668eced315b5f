// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QStringList>

namespace calvex {

// Whether a command may write its output file, asked before anything is
// read or written. Returns "" when it may, otherwise one line that names the
// file:
// - an output that is one of the inputs is always refused: the same path,
//   a symbolic link to it, a hard link (same device and inode), or a name
//   the readers find only by its letter case;
// - an existing output (also a link that names nothing yet) is refused
//   unless force is set.
// Inputs that are folders are compared as given; a caller that reads files
// found in them passes those files too when it knows them.
QString OutputRefusal(const QString& output, const QStringList& inputs, bool force);

}  // namespace calvex
