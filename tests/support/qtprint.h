// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Failed comparisons of texts show the texts, not their bytes.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
