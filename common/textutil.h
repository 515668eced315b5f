// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <optional>

namespace calvex {

// Path routines. Stored paths use "\"; both "\" and "/" are taken as separators.
QString ExtractFileName(const QString& path);  // after the last separator
QString ExtractFilePath(const QString& path);  // up to and including it; "" without one
QString CutExtension(const QString& fName);    // before the last "."; "" without one

// Spaces and tabs removed at both ends: the blanks of the INI files.
QString TrimBlanks(const QString& text);
// The same without a copy: the part of text between its blanks.
QStringView TrimmedBlanks(QStringView text);

// At most the first keep characters of text, one fewer where the cut would
// split a character made of two UTF-16 units (UTF-8 files can hold them).
QString LeftCharacters(const QString& text, qsizetype keep);

// Field iReq (from 1) of sString split at sDelim ("," when empty).
QString parse(const QString& sString, int iReq, const QString& sDelim);

// The leading number of a text: blanks, tabs and line feeds are skipped
// anywhere; sign, digits, "." decimals, exponent E or D; "&H" hex, "&O" octal.
// A text without a number gives 0.
double LeadingNumber(const QString& text);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double value);

// Whole-number conversions with halves to even; nullopt is the overflow error.
std::optional<qint16> ToInt16(double value);
std::optional<qint32> ToInt32(double value);

}  // namespace calvex
