// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcommands.h"

#include <QCoreApplication>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>

// Runs the tool on the arguments after the program name and returns its status, with output and
// errors written as UTF-8 and flushed before the exit.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    const int status = calvex::RunTool(args, out, err);
    out.flush();
    err.flush();
    return status;
}
