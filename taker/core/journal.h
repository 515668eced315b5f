// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "state.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>

namespace calvex {

// The journal of a test in progress, kept beside where its result log will
// go, so a crash, a power cut or a kill loses nothing the examinee did: the
// examinee, the test file's identity, the drawn questions, every stored
// answer, the marks on screen, the position and the time used. It is an INI
// file in the station's code page (UTF-8 with a byte-order mark when that
// cannot carry a text), written atomically, one per station:
//
//   [Journal]   Version=1, Ended=0|1; once the end is being recorded
//               LogDate (yyyy-mm-dd) and LogTime (hh:mm:ss), the moment the
//               log is named from, and LogFile (its path) once it is written
//   [Personal]  Name, Adress, Phone, E-mail, UserCode (quoted texts), Female=0|1
//   [Test]      File (name in the tests folder), FileSize (bytes),
//               FileTime (modification time, ns since 1970 UTC), TestName,
//               TestCode, QuestionCount, SuggestedTime, PassPercent,
//               AskedCount, TimeLimitSeconds
//   [Progress]  CurrentQuestion, ElapsedSeconds, Marked (slots marked on
//               screen at CurrentQuestion and not yet stored: "" or "1,3")
//   [Questions] one line per position p: p=QuestionNo|Verdict|Answer
//   [End]       Sha256: lower-case hex of the SHA-256 of every byte before
//               the "[End]" line, which with the line ends (CR LF) closes
//               the file, so a cut or damaged journal is known as such
//
// Texts are written in double quotes with "\\" and "\xHH" (a control
// character) escaped, so blanks, quotes and line breaks survive the reader.

inline constexpr int JournalVersion = 1;
// A journal is read whole only up to this size; a larger file is damaged.
inline constexpr qint64 MaxJournalBytes = 8 * 1024 * 1024;
// The longest time limit the start rule lets through (under 300 minutes,
// rounded to whole seconds).
inline constexpr qint32 MaxTimeLimitSeconds = 300 * 60;

// Everything a journal holds.
struct JournalData {
    bool Ended = false;
    calvex::Examinee Examinee;  // qualified: the field takes the type's name
    QString TestFile;  // file name in the tests folder
    qint64 TestFileSize = 0;
    qint64 TestFileTimeNs = 0;
    // TestName, TestCode, QuestionCount, SuggestedTime, PassPercent and
    // AskedCount; FilePath is left empty.
    TestInfo Test;
    qint32 TimeLimitSeconds = 0;
    QVector<AnswerRecord> Questions;
    qint16 CurrentQuestion = 0;
    qint32 ElapsedSeconds = 0;
    std::array<bool, 8> Marked{};
    QDate LogDate;    // invalid: recording the end has not begun
    QTime LogTime;
    QString LogFile;  // the log written; "" until it is
};

QByteArray JournalBytes(const JournalData& data);

// Reads what JournalBytes wrote. Every field is checked on its own and
// against the others (counts, positions, question numbers in range and
// distinct, position 1 asking question 1, answers in the stored form with
// verdicts that fit them); false with a reason when anything is off. Time
// used beyond the limit reads as the limit: the time is up either way.
bool ParseJournal(const QByteArray& bytes, JournalData* out, QString* error = nullptr);

// The journal of the state's running test.
JournalData JournalOf(const StationState& state);

// ---- Writing while a test runs ---------------------------------------------

// "calvex-journal-<host>-<user>.ini": one per station and account, so
// stations that share a program folder, and the users of an installed
// station whose journals share its log folder (where nobody may replace
// another's file), never take over each other's journal.
QString JournalFileName();

// At the draw: records the test file's identity and starts a new journal
// (written by the first SaveJournal). No test chosen: no journal.
void BeginJournal(StationState& state);

// Writes the journal when the state changed since the last write. The first
// write goes to the program folder, or to the fallback folder when the
// program folder refuses it. A failed write is tried again at the next call.
bool SaveJournal(StationState& state);

// The question window has closed: the journal says so, so a crash before the
// log is written offers to write it rather than to go on.
bool EndJournal(StationState& state);

// The result log has been written: the journal goes. Kept when the log could
// not be written anywhere, so the answers are not lost.
void FinishJournal(StationState& state);

// ---- Start-up ---------------------------------------------------------------

// The journal this user left in the program folder (only when that folder is
// this user's alone), else in the fallback folder; "". A file there that
// belongs to another user is not this user's journal and is passed over.
// Journals are only ever written where their user alone may write, never in
// place of another user's file, and only our own files are set aside or
// removed.
QString FindJournal(const QString& programFolder, const QString& fallbackFolder);

// The user's own folder for journals: the state folder
// ($XDG_STATE_HOME/Calvex, by default ~/.local/state/Calvex), made for the
// user alone when it is first needed.
QString UserJournalFolder();

enum class JournalStatus {
    Continue,     // the test file is as it was and everything fits it
    TestChanged,  // the test file is gone or changed: only its end is offered
    Ended,        // the test had ended; its log was not written, or not known to be
    Recorded,     // its log was written; the row may still be missing
    Damaged,      // unreadable or inconsistent: nothing of it is used
};

struct JournalReview {
    JournalStatus Status = JournalStatus::Damaged;
    JournalData Data;  // verdicts judged afresh when the file is as it was
    QString TestPath;  // the test file in the tests folder ("" when gone)
    QString Why;       // for Damaged and TestChanged: one line
};

// Reads the journal at path and checks it against its test file in the
// station's tests folder (StationState::TestsFolder): when the file is as it was, every question
// number must lie within its questions, every stored answer and every marked
// slot must fit its question's type and shown answers, and each answer is
// judged again against the file.
JournalReview ReviewJournal(const QString& path, const QString& testsFolder);

// Makes the reviewed test the state's: examinee, catalogue of that one test,
// time limit, questions with their answers, position, time used. resume:
// the question window is to go on with it (else the test is to be ended).
// Further writes go to journalPath.
void RestoreJournal(const JournalReview& review, const QString& journalPath, bool resume,
                    StationState& state);

// Moves a journal out of the way under a name with the time; returns the new
// path, "" when it could not be moved.
QString SetJournalAside(const QString& path, const QDateTime& now);

// How many stored answers the data holds.
int AnsweredCount(const JournalData& data);

}  // namespace calvex
