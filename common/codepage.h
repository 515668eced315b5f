// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

// Text files of the suite are code page 1250; a file that starts with a UTF-8
// byte-order mark is UTF-8, one with a UTF-16 byte-order mark UTF-16.
QString DecodeText(const QByteArray& bytes);

// Code page 1250 when every character fits; otherwise nullopt-like empty
// result with ok = false.
QByteArray EncodeCp1250(const QString& text, bool* ok = nullptr);

// Code page 1250 when it can carry the text, otherwise UTF-8 with a BOM, so
// no character turns into a question mark.
QByteArray EncodeForFile(const QString& text);

}  // namespace calvex
