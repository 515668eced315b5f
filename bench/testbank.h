// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>

// The test files the benchmarks read and write: a full bank of 32767
// questions (about 20 MB) and small tests for a catalogue.
namespace calvexbench {

inline constexpr int BigQuestionCount = 32767;

// A whole test file as the editor writes it, with questions of both types,
// six answers each and a picture reference.
QString testFile(const QString& name, int questions);

// Test files on a station are old; a file written a moment ago is checked
// byte for byte until its time is safely past, which is not what is measured.
void writeOld(const QString& path, const QByteArray& bytes);

}  // namespace calvexbench
