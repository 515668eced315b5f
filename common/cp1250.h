// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace calvex {

// Byte-level pieces of the code page routines for readers that decode parts
// of a larger buffer.
QString DecodeCp1250(const char* data, qsizetype size);
bool HasUtf8Bom(const char* data, qsizetype size);
// A file that starts with a UTF-16 byte-order mark (either byte order) as
// UTF-8 with a byte-order mark; a null array for any other file. Bytes that
// are no UTF-16 become U+FFFD.
QByteArray Utf16AsUtf8(const QByteArray& bytes);
// Appends text in code page 1250; false (out unspecified) when a character
// has no byte there.
bool AppendCp1250(QByteArray& out, QStringView text);

}  // namespace calvex
