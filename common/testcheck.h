// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>
#include <QVector>

namespace calvex {

// What is wrong with a test file, read as the station and the editor read it.
struct CheckFinding {
    bool error = false;  // else a warning
    QString section;     // "General", "Q3", or "" for the whole file
    QString message;
};

struct CheckReport {
    bool readable = false;
    QString whyNot;  // when not readable
    QVector<CheckFinding> findings;

    int errors() const;
    int warnings() const;
};

// Errors: the station will not list the test, or cannot start it; a
// QuestionCount above the question sections present or above 32767; a
// question without text or without answers; a one-answer question whose CA
// names no offered answer; a more-answers question with no offered answer
// marked correct, or marking one that is not offered; a picture that is not
// there. Warnings: values the station cuts at 254 characters; a picture found
// only under another letter case; bytes code page 1250 has no character for
// in a code page 1250 file, and a file that is UTF-8 without its byte-order
// mark; a SuggestedTime or PassPercent that is not a whole number from 1 to
// 299 or from 0 to 100.
CheckReport CheckTestFile(const QString& path);

// "file: [Q3] error: message", as the checker prints a finding.
QString FindingLine(const QString& file, const CheckFinding& finding);

}  // namespace calvex
