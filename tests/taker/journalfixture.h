// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test half way through, with its journal, for the journal, resume and
// window tests.
#include "journal.h"
#include "sessionfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace journaltest {

using calvex::BeginJournal;
using calvex::JournalFileName;
using sessiontest::Session;

// Question 3 has no A3, so its right answer, number 4, is only the third one present. Question 2
// alone has Type=1 and two right answers.
inline QVector<sessiontest::Section> FourQuestions() {
    return {{"Question=Prvo", "A1=a", "A2=b", "A3=c", "Type=0", "CA=2"},
            {"Question=Drugo", "A1=a", "A2=b", "A3=c", "A4=d", "Type=1", "CA=1,3"},
            {"Question=Treće", "A1=a", "A2=b", "A4=d", "Type=0", "CA=4"},
            {"Question=Četvrto", "A1=a", "A2=b", "Type=0", "CA=1"}};
}

// A test half way: position 1 (Q1) right, position 2 (Q3) wrong, the
// examinee on position 3 (Q2) with boxes 1 and 3 ticked but not yet stored.
struct MidTest : Session {
    TestFolder fallback;
    MidTest() : Session(FourQuestions()) {
        state.Examinee = {QString::fromUtf8("Đorđe Šarić"), QStringLiteral("Ulica 5"),
                          QStringLiteral("064"), QStringLiteral("d@s.rs"), QStringLiteral("K9"),
                          false};
        state.Journal.FallbackFolder = fallback.path();
        // Must come before the answers are filled in: setOrder gives every position an empty
        // answer and verdict 0.
        setOrder({1, 3, 2, 4});
        BeginJournal(state);
        state.QuestionsArray[0].Answer = QStringLiteral("2");
        state.QuestionsArray[0].Verdict = 1;
        // Position 2 holds question 3, whose CA is 4, so "1" is wrong and the verdict is -1.
        state.QuestionsArray[1].Answer = QStringLiteral("1");
        state.QuestionsArray[1].Verdict = -1;
        state.CurrentQuestion = 3;
        state.ElapsedSeconds = 125;
        // Boxes count from 0 here: indexes 0 and 2 are answers 1 and 3, just what question 2 has
        // as CA.
        state.Journal.Marked = {true, false, true, false, false, false, false, false};
    }
    QString journalPath() const { return QDir(folder.path()).filePath(JournalFileName()); }
};

inline QByteArray Body(const QByteArray& journal) {
    return journal.left(journal.lastIndexOf("[End]\r\n"));
}

// The checksum covers the bytes before "[End]" only, so Body followed by Seal gives a journal
// whose hash matches again.
inline QByteArray Seal(const QByteArray& body) {
    return body + "[End]\r\nSha256=" +
           QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + "\r\n";
}

// Changes every occurrence of from and seals the result anew, so a reader meets the altered
// content and not a checksum mismatch. The check on from keeps a mistyped pattern from passing as
// an unchanged journal.
inline QByteArray Replaced(const QByteArray& journal, const QByteArray& from, const QByteArray& to) {
    QByteArray body = Body(journal);
    EXPECT_TRUE(body.contains(from)) << from.toStdString();
    body.replace(from, to);
    return Seal(body);
}

// Returns void because ASSERT_TRUE needs it; a failure leaves only this function, and the caller
// runs on.
inline void WriteRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QByteArray ReadRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace journaltest
