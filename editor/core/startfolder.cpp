// SPDX-License-Identifier: GPL-3.0-or-later
#include "startfolder.h"

#include <QFileInfo>

namespace calvex {

QString DialogStartFolder(const QString& programFolder, const InstalledLayout& layout,
                          const QString& home) {
    if (!IsInstalledProgramFolder(programFolder, layout))
        return QString();
    // isWritable() asks the system, so group membership and ACLs count.
    const QFileInfo tests(layout.TestsFolder);
    return tests.isDir() && tests.isWritable() ? NativePath(layout.TestsFolder) : home;
}

}  // namespace calvex
