// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the SYNOPSIS and COMMANDS sections of calvextool's man page in roff,
// from the same registry as its --help, for the packaging to build the page.
#include "toolcommands.h"

#include <cstdio>

int main() {
    const QByteArray text = (calvex::ToolManSynopsis() + calvex::ToolManCommands()).toUtf8();
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) ? 0 : 1;
}
