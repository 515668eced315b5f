#pragma once
#include <QString>

namespace calvex {

// Byte-level pieces of the code page routines for readers that decode parts
// of a larger buffer.
QString DecodeCp1250(const char* data, qsizetype size);
bool HasUtf8Bom(const char* data, qsizetype size);
// Appends text in code page 1250; false (out unspecified) when a character
// has no byte there.
bool AppendCp1250(QByteArray& out, QStringView text);

}  // namespace calvex
