#include "editordocument.h"

#include "paths.h"
#include "savefile.h"
#include "textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace calvex {

namespace {

// Answer 1..8 named by the leading number of a mark value, else 0.
int markedAnswer(const QString& value) {
    const double n = RoundHalfEven(LeadingNumber(value));
    return n >= 1 && n <= 8 ? static_cast<int>(n) : 0;
}

}  // namespace

QString CorrectAnswerCaption(int typeIndex) {
    return typeIndex == 0 ? QStringLiteral("Correct answer") : QStringLiteral("Correct answers");
}

QuestionControls DescribeQuestionControls(const QuestionRecord& record) {
    QuestionControls c;
    c.TypeIndex = record.Type != 0 ? 1 : 0;
    c.CorrectAnswerCaption = CorrectAnswerCaption(c.TypeIndex);
    if (!record.CA.isEmpty()) {
        if (record.Type != 0) {
            for (int field = 1; field <= 8; ++field) {
                const QString value = parse(record.CA, field, QStringLiteral(","));
                if (value.isEmpty())
                    break;
                if (const int n = markedAnswer(value))
                    c.Checked[n - 1] = true;
            }
        } else {
            c.SelectedOption = markedAnswer(record.CA);
        }
    }
    // The first answer box always takes input; each further one once the one
    // before it holds text, and a mark once its own answer does.
    c.AnswerEnabled[0] = true;
    for (int k = 0; k < 8; ++k) {
        const bool filled = !record.Answers[k].isEmpty();
        c.MarkEnabled[k] = filled;
        if (k + 1 < 8)
            c.AnswerEnabled[k + 1] = filled;
    }
    return c;
}

QString OneAnswerCA(int answer) {
    return QString::number(answer);
}

QString MoreAnswersCA(const std::array<bool, 8>& checked) {
    QStringList numbers;
    for (int k = 0; k < 8; ++k)
        if (checked[k])
            numbers << QString::number(k + 1);
    return numbers.join(QLatin1Char(','));
}

// ---- EditorDocument -----------------------------------------------------------

EditorDocument::EditorDocument(QObject* parent) : QObject(parent) {}

const QuestionRecord* EditorDocument::current() const {
    return position_ >= 1 && position_ <= QuestionCount() ? &doc_.Questions.at(position_ - 1)
                                                          : nullptr;
}

QuestionRecord* EditorDocument::currentRecord() {
    return position_ >= 1 && position_ <= QuestionCount() ? &doc_.Questions[position_ - 1]
                                                          : nullptr;
}

QString EditorDocument::Caption() const {
    return QStringLiteral("Calvedit - ") +
           (fileName_.isEmpty() ? QStringLiteral("Untitled") : fileName_);
}

QString EditorDocument::General(GeneralField field) const {
    switch (field) {
    case GeneralField::TestName: return doc_.TestName;
    case GeneralField::SuggestedTime: return doc_.SuggestedTime;
    case GeneralField::PassPercent: return doc_.PassPercent;
    case GeneralField::TestCode: return doc_.TestCode;
    case GeneralField::Author: return doc_.Author;
    case GeneralField::Date: return doc_.Date;
    }
    return QString();
}

void EditorDocument::setModified(bool modified) {
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit modifiedChanged(modified_);
}

void EditorDocument::setFileName(const QString& fileName) {
    if (fileName_ == fileName)
        return;
    fileName_ = fileName;
    emit fileNameChanged(fileName_);
}

void EditorDocument::setPosition(int position) {
    position_ = position;
    emit currentChanged(position_);
}

void EditorDocument::NewTest(const QDate& today) {
    doc_ = TestDocument();
    doc_.Date = TestFileDate(today);
    chosenPictures_.clear();
    savedPictures_.clear();
    setFileName(QString());
    setPosition(0);
    setModified(false);
}

void EditorDocument::MoveTo(int position) {
    const int count = QuestionCount();
    const int p = count == 0 ? 0 : std::clamp(position, 1, count);
    if (p != position_)
        setPosition(p);
}

bool EditorDocument::Add() {
    if (QuestionCount() >= MaxQuestions)
        return false;
    doc_.Questions.append(QuestionRecord());
    setModified(true);
    setPosition(QuestionCount());
    return true;
}

void EditorDocument::SwapQuestions(int first, int second) {
    const int count = QuestionCount();
    if (first < 1 || first > count || second < 1 || second > count)
        return;
    doc_.Questions[first - 1] = doc_.Questions.at(second - 1);
}

void EditorDocument::Delete() {
    const int count = QuestionCount();
    if (count == 0 || position_ == 0)
        return;
    if (count == 1) {
        doc_.Questions.clear();
        setModified(true);
        setPosition(0);
        return;
    }
    if (position_ < count)
        for (int p = position_; p <= count - 1; ++p)
            SwapQuestions(p, p + 1);
    doc_.Questions.removeLast();
    setModified(true);
    setPosition(std::min(position_, QuestionCount()));
}

void EditorDocument::editRecord() {
    if (!navigating_)
        setModified(true);
}

void EditorDocument::setGeneral(GeneralField field, const QString& value) {
    switch (field) {
    case GeneralField::TestName: doc_.TestName = value; break;
    case GeneralField::SuggestedTime: doc_.SuggestedTime = value; break;
    case GeneralField::PassPercent: doc_.PassPercent = value; break;
    case GeneralField::TestCode: doc_.TestCode = value; break;
    case GeneralField::Author: doc_.Author = value; break;
    case GeneralField::Date: doc_.Date = value; break;
    }
    setModified(true);
}

void EditorDocument::setQuestionText(const QString& text) {
    if (QuestionRecord* q = currentRecord()) {
        q->Question = text;
        editRecord();
    }
}

void EditorDocument::setAnswer(int answer, const QString& text) {
    QuestionRecord* q = currentRecord();
    if (!q || answer < 1 || answer > 8)
        return;
    q->Answers[answer - 1] = text;
    editRecord();
}

void EditorDocument::setType(int type) {
    if (QuestionRecord* q = currentRecord()) {
        q->Type = static_cast<qint16>(type);
        editRecord();
    }
}

void EditorDocument::setCA(const QString& ca) {
    if (QuestionRecord* q = currentRecord()) {
        q->CA = ca;
        setModified(true);
    }
}

void EditorDocument::setPicture(const QString& path) {
    setModified(true);
    if (QuestionRecord* q = currentRecord()) {
        q->Picture = path;
        if (!path.isEmpty()) {
            chosenPictures_.insert(path);
            savedPictures_.remove(path);  // chosen again: not saved yet
        }
    }
}

// ---- Files ----------------------------------------------------------------------

bool EditorDocument::Open(const QString& testFile, QString* error, bool* cut) {
    TestDocument read;
    if (!ReadTestDocument(testFile, &read, error, cut))
        return false;
    doc_ = std::move(read);
    chosenPictures_.clear();
    savedPictures_.clear();
    setFileName(testFile);
    setPosition(doc_.Questions.isEmpty() ? 0 : 1);
    setModified(false);
    return true;
}

QString EditorDocument::PictureFile(const QuestionRecord& record) const {
    if (record.Picture.isEmpty())
        return QString();
    if (chosenPictures_.contains(record.Picture)) {
        const auto saved = savedPictures_.constFind(record.Picture);
        return saved == savedPictures_.cend() ? record.Picture
                                              : ResolvePicturePath(fileName_, *saved);
    }
    if (fileName_.isEmpty())
        return record.Picture;
    return ResolvePicturePath(fileName_, record.Picture);
}

QString EditorDocument::PictureShown(const QuestionRecord& record) const {
    if (chosenPictures_.contains(record.Picture))
        return savedPictures_.value(record.Picture, record.Picture);
    return record.Picture;
}

bool EditorDocument::Save(const QString& target, const QDateTime& now, QString* error,
                          QStringList* pictureProblems) {
    if (pictureProblems)
        pictureProblems->clear();
    // A test saved under a new name keeps the picture folder of its old name.
    const QString pictureSource = fileName_.isEmpty() ? target : fileName_;
    if (!WriteFileAtomically(target, EncodeTestFile(doc_, now, pictureSource), error,
                             WriteMode::InPlaceFallback))
        return false;
    copyPictures(target, pictureSource, pictureProblems);
    // Read from the file, a reference now says what the file says, so the
    // next save finds its picture in place.
    const QString reference = PictureReference(pictureSource, QString());
    savedPictures_.clear();
    for (qsizetype i = 0; i < doc_.Questions.size(); ++i) {
        const QString& picture = doc_.Questions.at(i).Picture;
        if (picture.isEmpty())
            continue;
        if (chosenPictures_.contains(picture))
            savedPictures_.insert(picture, reference + ExtractFileName(picture));
        else if (!isReference(picture, reference))
            doc_.Questions[i].Picture = reference + ExtractFileName(picture);
    }
    setFileName(target);
    setModified(false);
    return true;
}

// picture is the reference prefix followed by a bare file name.
bool EditorDocument::isReference(const QString& picture, const QString& prefix) {
    if (picture.size() <= prefix.size() || !picture.startsWith(prefix))
        return false;
    for (const QChar c : QStringView(picture).mid(prefix.size()))
        if (c == QLatin1Char('\\') || c == QLatin1Char('/'))
            return false;
    return true;
}

// Every copy goes where the written reference points from the new file:
// the picture folder of pictureSource's name, beside target. Pictures read
// from the file are found beside the file they were read from, so a test
// saved into another folder takes its pictures along.
void EditorDocument::copyPictures(const QString& target, const QString& pictureSource,
                                  QStringList* problems) const {
    const QString folderName = PictureFolderName(pictureSource);
    const QString folder = NativePath(ExtractFilePath(target) + folderName);
    const QString reference = PictureReference(pictureSource, QString());
    // A reference of the name's own folder, saved in the same folder, names
    // the very file it would be copied to.
    const bool sameFolder = !fileName_.isEmpty() &&
                            NativePath(ExtractFilePath(fileName_)) == NativePath(ExtractFilePath(target));
    bool folderChecked = false;
    QSet<QString> copied;  // "from\ndestination" already done in this save
    for (const QuestionRecord& q : doc_.Questions) {
        if (q.Picture.isEmpty())
            continue;
        const bool chosen = chosenPictures_.contains(q.Picture);
        if (!chosen && (fileName_.isEmpty() || (sameFolder && isReference(q.Picture, reference))))
            continue;
        const QString name = ExtractFileName(q.Picture);
        if (name.isEmpty())
            continue;
        const QString destination = folder + QDir::separator() + name;
        const QString from = chosen ? q.Picture : ResolvePicturePath(fileName_, q.Picture);
        const QString key = from + QLatin1Char('\n') + destination;
        if (copied.contains(key))
            continue;
        copied.insert(key);

        const QFileInfo source(from);
        if (!source.isFile()) {
            // A stored reference to a missing picture stays as it was; a
            // picture chosen in this session that is gone is worth saying.
            if (chosen && problems)
                problems->append(QStringLiteral("%1: the file does not exist").arg(from));
            continue;
        }
        const QFileInfo there(destination);
        if (there.exists() && there.canonicalFilePath() == source.canonicalFilePath())
            continue;
        if (!folderChecked) {
            folderChecked = true;
            if (!QFileInfo(folder).isDir())
                QDir().mkdir(folder);  // one level; a failure shows in the copy
        }
        QString why;
        if (!CopyFileAtomically(from, destination, &why) && problems)
            problems->append(why);
    }
}

}  // namespace calvex
