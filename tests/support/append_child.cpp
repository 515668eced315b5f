// SPDX-License-Identifier: GPL-3.0-or-later
// One of the programs in the two-process append test: appends COUNT rows
// tagged TAG to FILE, each row in one call, as a station appends its result.
#include "appendrow.h"
#include "savefile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: append_child FILE TAG COUNT\n");
        return 2;
    }
    const QByteArray tag = args.at(2).toUtf8();
    const int count = args.at(3).toInt();
    for (int i = 0; i < count; ++i) {
        QString error;
        if (!calvex::AppendToFileLocked(args.at(1), AppendTestHeader, AppendTestRow(tag, i), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
