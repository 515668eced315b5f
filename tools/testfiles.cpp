// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfiles.h"

#include "ini.h"
#include "paths.h"
#include "testformat.h"
#include "textutil.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace calvex {

namespace {

// Every recorded answer to one question.
using Answers = QVector<const ResultItem*>;

// Whether the file's question judges every recorded answer as it was judged.
bool agrees(const QuestionValues& q, const Answers& answers) {
    for (const ResultItem* item : answers) {
        std::array<bool, 8> marked{};
        int outside = 0;
        for (int n : TickedAnswers(item->Answer, &outside)) {
            if (q.Answers[n - 1].isEmpty())
                return false;  // an answer the file does not offer
            marked[n - 1] = true;
        }
        if (outside > 0)
            return false;
        const Judgement j = JudgeAnswer(q.Type, marked, q.CA);
        if (j.Answer != item->Answer || j.Verdict != item->Verdict)
            return false;
    }
    return true;
}

FileQuestion shown(const QuestionValues& q) {
    FileQuestion f;
    f.Text = q.Question;
    f.Answers = q.Answers;
    const std::array<bool, 9> correct = CorrectAnswers(q.Type, q.CA);
    for (int a = 1; a <= 8; ++a)
        f.Correct[a - 1] = correct[a];
    return f;
}

// One file weighed against a test's recorded answers.
struct Candidate {
    TestFileMatch match;
    QVector<int> missing;    // question numbers beyond the file's
    QVector<int> disagreed;  // questions whose answers or key differ
    QString saved;           // the file's "Date"
    int faults() const { return int(missing.size() + disagreed.size()); }
};

// One look at the file answers every question asked.
Candidate weigh(const QString& file, const QMap<int, Answers>& asked) {
    const IniSnapshot ini(file);
    const int questionCount = ReadGeneralValues(ini).QuestionCount;
    Candidate c;
    c.match.Path = file;
    c.match.QuestionCount = questionCount;
    c.saved = ini.setting(QStringLiteral("General"), QStringLiteral("Date"));
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        if (it.key() > questionCount) {
            c.missing.append(it.key());
            continue;
        }
        const QuestionValues q = ReadQuestionValues(ini, it.key());
        if (agrees(q, it.value()))
            c.match.Questions.insert(it.key(), shown(q));
        else
            c.disagreed.append(it.key());
    }
    return c;
}

QString numbers(const QVector<int>& questions) {
    QStringList list;
    for (int q : questions)
        list.append(QStringLiteral("Q%1").arg(q));
    return list.join(QStringLiteral(", "));
}

// The notes a chosen file gets: what is not shown, and why.
void noteFaults(Candidate& c, int candidates, const QDate& firstTaken) {
    QVector<FileNote>& notes = c.match.Notes;
    const QString& path = c.match.Path;
    if (candidates > 1)
        notes.append({FileNote::SeveralFiles, {QString::number(candidates), path}});
    if (!c.missing.isEmpty())
        notes.append({FileNote::NoSuchQuestion, {numbers(c.missing), path, QString::number(c.match.QuestionCount)}});
    if (!c.disagreed.isEmpty())
        notes.append({FileNote::Disagrees, {numbers(c.disagreed), path}});
    const QDate savedOn = QDate::fromString(c.saved, QStringLiteral("MM-dd-yyyy"));
    if (savedOn.isValid() && firstTaken.isValid() && savedOn > firstTaken)
        notes.append({FileNote::SavedLater, {path, c.saved, firstTaken.toString(QStringLiteral("yyyy-MM-dd"))}});
}

// The listed test files of a folder by name and code, in path order.
QMap<TestKey, QStringList> testFilesIn(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.tst")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    std::sort(files.begin(), files.end());
    QMap<TestKey, QStringList> byKey;
    for (const QString& file : std::as_const(files)) {
        if (const auto listed = ReadCatalogueValues(file))
            byKey[{listed->TestName.trimmed(), listed->TestCode.trimmed()}].append(file);
    }
    return byKey;
}

}  // namespace

StationFiles StationFilesFor(const QStringList& paths) {
    StationFiles found;
    const QFileInfo installedTests(InstalledTestsFolder());
    for (const QString& path : paths) {
        const QFileInfo info(ResolvePath(path));
        const QDir folder(info.isDir() ? info.filePath() : info.path());
        const QDir parent(folder.filePath(QStringLiteral("..")));
        for (const QDir& at : {folder, parent}) {
            const QString tests = at.filePath(QStringLiteral("tests"));
            if (found.TestsFolder.isEmpty() && QFileInfo(tests).isDir())
                found.TestsFolder = QDir::cleanPath(tests);
        }
        QString language = folder.filePath(QStringLiteral("lng.ini"));
        const bool installed = !InstalledTestsFolder().isEmpty() && installedTests.isDir() &&
                               parent.canonicalPath() == installedTests.dir().canonicalPath();
        if (!QFileInfo(language).isFile() && installed)
            language = QDir(InstalledConfigFolder()).filePath(QStringLiteral("lng.ini"));
        if (found.LanguageFile.isEmpty() && QFileInfo(language).isFile())
            found.LanguageFile = language;
    }
    return found;
}

TestFiles FindTestFiles(const QString& folder, const QVector<ResultRecord>& tests) {
    QMap<TestKey, QMap<int, Answers>> asked;
    QMap<TestKey, QDate> firstTaken;
    for (const ResultRecord& r : tests) {
        if (!r.HasItems)
            continue;
        const TestKey key = KeyOf(r);
        for (const ResultItem& item : r.Items)
            asked[key][item.QuestionNo].append(&item);
        QDate& first = firstTaken[key];
        if (!first.isValid() || r.Date < first)
            first = r.Date;
    }
    const QMap<TestKey, QStringList> files = testFilesIn(folder);
    TestFiles found;
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        const QStringList candidates = files.value(it.key());
        if (candidates.isEmpty()) {
            found[it.key()].Notes.append({FileNote::NoFile, {folder}});
            continue;
        }
        std::optional<Candidate> best;
        for (const QString& file : candidates) {
            Candidate c = weigh(file, it.value());
            if (!best || c.faults() < best->faults())
                best = std::move(c);
        }
        noteFaults(*best, int(candidates.size()), firstTaken.value(it.key()));
        found.insert(it.key(), std::move(best->match));
    }
    return found;
}

QString TextStart(const QString& text, int length) {
    const QString simple = text.simplified();
    if (simple.size() <= length)
        return simple;
    return LeftCharacters(simple, length - 1).trimmed() + QChar(0x2026);
}

}  // namespace calvex
