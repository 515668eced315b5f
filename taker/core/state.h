// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "paths.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>
#include <array>

namespace calvex {

struct Examinee {
    QString Name;
    QString Address;
    QString Phone;
    QString Email;
    QString UserCode;
    bool Female = false;
};

// One listed test file. The texts hold the values without padding; the log
// pads them to their fixed widths (255 and 10) itself.
struct TestInfo {
    QString TestName;
    qint16 QuestionCount = 0;
    qint16 SuggestedTime = 0;
    qint16 PassPercent = 0;
    QString TestCode;  // at most 10 characters
    QString FilePath;  // native full path of the test file
    qint16 AskedCount = 0;
};

struct AnswerRecord {
    qint16 QuestionNo = 0;
    QString Answer;      // "" | "3" | "1,3,4"
    qint16 Verdict = 0;  // 1 right, -1 wrong, 0 not answered
};

struct TestResults {
    qint16 Correct = 0;
    qint16 AnsweredWrong = 0;
};

// The journal of the test in progress (taker/core/journal.h keeps it).
struct JournalRun {
    bool Active = false;     // a test is running or awaits its log
    bool Ended = false;      // the question window has closed
    bool Resume = false;     // the question window continues instead of drawing
    QString Path;            // where it is written; "" until the first write
    QString FallbackFolder;  // where it goes when the program folder refuses it
    // The test file as it was at the draw: name in the tests folder, size,
    // modification time.
    QString TestFile;
    qint64 TestFileSize = 0;
    qint64 TestFileTimeNs = 0;
    std::array<bool, 8> Marked{};  // marked on screen at CurrentQuestion, not yet stored
    QByteArray Written;            // the bytes last written
    // Recording the end: the moment the log is named from (set before the
    // first write), and the log once it is on the disk.
    QDate LogDate;
    QTime LogTime;
    QString LogPath;
    // An earlier run began to record this test: what it wrote is looked
    // for and not written again.
    bool RecordAgain = false;
};

// Everything the windows of one station run share. Handed to every window;
// nothing of it is global.
struct StationState {
    QString ProgramFolder;  // native, without a trailing separator
    // Beside the program, or in the settings folder of an installed station.
    QString SettingsFile;  // "calvex.ini"
    QString LanguageFile;  // "lng.ini"
    QString LogoFile;      // "logo.bmp", found in any letter case when it is read
    // The "tests" folder beside the program (found in any letter case when it
    // is read), or the teachers' tests folder of an installed station.
    QString TestsFolder;

    calvex::Examinee Examinee;  // qualified: the field takes the type's name
    QVector<TestInfo> TestCatalogue;  // entry k at index k - 1
    qint16 SelectedTest = 0;          // entry number, 0 = none
    qint32 TimeLimitSeconds = 0;

    QVector<AnswerRecord> QuestionsArray;  // position p at index p - 1
    qint16 CurrentQuestion = 0;
    qint32 ElapsedSeconds = 0;
    TestResults Results;

    // The privileged result writer installed beside the station ("" none).
    QString RecorderProgram;

    // Where the result log was written ("" when it could not be written).
    QString ResultLogPath;
    // Where the results table row was appended ("" when it could not be),
    // and the reason when it could not.
    QString ResultTablePath;
    QString ResultTableError;

    JournalRun Journal;

    // Sets ProgramFolder and the paths of the files and folders above, for
    // the package's layout or a given one.
    void setProgramFolder(const QString& folder);
    void setProgramFolder(const QString& folder, const InstalledLayout& layout);

    // The chosen catalogue entry, or nullptr.
    const TestInfo* selectedTest() const;
    TestInfo* selectedTest();

    // GetLanguageString: the language text of key, "" when it has none.
    QString languageString(int key) const;
    // GetIniSetting on the settings file.
    QString setting(const QString& section, const QString& key) const;
};

}  // namespace calvex
