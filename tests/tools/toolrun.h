// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs calvextool in the test's process and keeps what it printed.
#include "toolcommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

inline ToolRun tool(const QStringList& args) {
    ToolRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.status = calvex::RunTool(args, out, err);
    out.flush();
    err.flush();
    return r;
}
