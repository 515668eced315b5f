// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the SYNOPSIS and COMMANDS sections of calvextool's man page in roff,
// from the same registry as its --help, for the packaging to build the page:
// "synopsis" or "commands" prints that section alone, nothing prints both.
#include "toolcommands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* part = argc > 1 ? argv[1] : "";
    QString roff;
    if (std::strcmp(part, "synopsis") == 0)
        roff = calvex::ToolManSynopsis();
    else if (std::strcmp(part, "commands") == 0)
        roff = calvex::ToolManCommands();
    else if (part[0] == '\0')
        roff = calvex::ToolManSynopsis() + calvex::ToolManCommands();
    else
        return 2;
    const QByteArray text = roff.toUtf8();
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) ? 0 : 1;
}
