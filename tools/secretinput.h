// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace calvex {

// One line of standard input that must not show: from a terminal the prompt
// goes to standard error and the terminal's echo is off while the line is
// typed (and back on afterwards, also when the program is interrupted);
// from a pipe or a file the line is read as it comes and no prompt is
// shown. The line end (LF or CR LF) is not part of the line; the bytes are
// UTF-8. False at the end of the input, or for a line longer than 4096
// bytes, with the reason in error.
bool ReadSecretLine(const QString& prompt, QString* line, QString* error);

// Whether standard input is a terminal, where a secret is asked twice.
bool InputIsTerminal();

}  // namespace calvex
