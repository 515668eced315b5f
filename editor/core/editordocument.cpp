// SPDX-License-Identifier: GPL-3.0-or-later
#include "editordocument.h"

#include "editcommands.h"
#include "filestat.h"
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

QString CAAfterTypeSwitch(const QuestionRecord& record, int newType) {
    const bool wasOne = record.Type == 0;
    const bool toOne = newType == 0;
    if (wasOne == toOne)
        return record.CA;
    const QuestionControls shown = DescribeQuestionControls(record);
    if (wasOne)
        return shown.SelectedOption > 0 ? OneAnswerCA(shown.SelectedOption) : QString();
    int marked = 0;
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        if (shown.Checked[k]) {
            marked = k + 1;
            ++count;
        }
    }
    return count == 1 ? OneAnswerCA(marked) : QString();
}

QString MoreAnswersCA(const std::array<bool, 8>& checked) {
    QStringList numbers;
    for (int k = 0; k < 8; ++k)
        if (checked[k])
            numbers << QString::number(k + 1);
    return numbers.join(QLatin1Char(','));
}

// ---- EditorDocument -----------------------------------------------------------

EditorDocument::EditorDocument(QObject* parent) : QObject(parent) {
    connect(&undo_, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

EditorDocument::~EditorDocument() {
    // The commands point back at the document: gone before it.
    undo_.clear();
}

const QuestionRecord* EditorDocument::Current() const {
    return position_ >= 1 && position_ <= QuestionCount() ? &doc_.Questions.at(position_ - 1)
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

void EditorDocument::setFileName(const QString& fileName) {
    if (fileName_ == fileName)
        return;
    fileName_ = fileName;
    emit fileNameChanged(fileName_);
}

void EditorDocument::setPosition(int position) {
    if (position != position_)
        ++run_;
    position_ = position;
    emit currentChanged(position_);
}

void EditorDocument::NewTest(const QDate& today) {
    undo_.clear();
    doc_ = TestDocument();
    doc_.Date = TestFileDate(today);
    chosenPictures_.clear();
    savedPictures_.clear();
    cutFile_.clear();
    setFileName(QString());
    setPosition(0);
}

void EditorDocument::MoveTo(int position) {
    const int count = QuestionCount();
    const int p = count == 0 ? 0 : std::clamp(position, 1, count);
    if (p != position_)
        setPosition(p);
}

void EditorDocument::push(QUndoCommand* command) {
    pushing_ = true;
    undo_.push(command);
    pushing_ = false;
}

bool EditorDocument::Add() {
    if (QuestionCount() >= MaxQuestions)
        return false;
    push(new AddQuestion(this, position_));
    return true;
}

void EditorDocument::Delete() {
    if (const QuestionRecord* q = Current())
        push(new DeleteQuestion(this, position_, *q));
}

void EditorDocument::editCurrent(const QuestionRecord& after, EditPlace place, int answer) {
    const QuestionRecord* q = Current();
    if (q && !(*q == after))
        push(new ChangeQuestion(this, position_, place, answer, *q, after));
}

void EditorDocument::setGeneral(GeneralField field, const QString& value) {
    const QString before = General(field);
    if (before != value)
        push(new ChangeGeneral(this, field, before, value));
}

void EditorDocument::setQuestionText(const QString& text) {
    if (const QuestionRecord* q = Current()) {
        QuestionRecord after = *q;
        after.Question = text;
        editCurrent(after, EditPlace::QuestionText);
    }
}

void EditorDocument::setAnswer(int answer, const QString& text) {
    const QuestionRecord* q = Current();
    if (!q || answer < 1 || answer > 8)
        return;
    QuestionRecord after = *q;
    after.Answers[answer - 1] = text;
    editCurrent(after, EditPlace::Answers, answer);
}

void EditorDocument::setType(int type) {
    if (const QuestionRecord* q = Current()) {
        QuestionRecord after = *q;
        after.Type = static_cast<qint16>(type);
        after.CA = CAAfterTypeSwitch(*q, type);
        editCurrent(after, EditPlace::QuestionType);
    }
}

void EditorDocument::setCA(const QString& ca) {
    if (const QuestionRecord* q = Current()) {
        QuestionRecord after = *q;
        after.CA = ca;
        editCurrent(after, EditPlace::Marks);
    }
}

void EditorDocument::setPicture(const QString& path) {
    if (const QuestionRecord* q = Current()) {
        if (!path.isEmpty()) {
            chosenPictures_.insert(path);
            savedPictures_.remove(path);  // chosen again: shown from its path until saved
        }
        QuestionRecord after = *q;
        after.Picture = path;
        editCurrent(after, EditPlace::Picture);
    }
}

// ---- What the commands do ------------------------------------------------------

void EditorDocument::putGeneral(GeneralField field, const QString& value) {
    switch (field) {
    case GeneralField::TestName: doc_.TestName = value; break;
    case GeneralField::SuggestedTime: doc_.SuggestedTime = value; break;
    case GeneralField::PassPercent: doc_.PassPercent = value; break;
    case GeneralField::TestCode: doc_.TestCode = value; break;
    case GeneralField::Author: doc_.Author = value; break;
    case GeneralField::Date: doc_.Date = value; break;
    }
    if (!pushing_) {
        ++run_;
        emit changeShown(EditPlace::General);
    }
}

void EditorDocument::putQuestion(int position, const QuestionRecord& record, EditPlace place) {
    if (position < 1 || position > QuestionCount())
        return;
    doc_.Questions[position - 1] = record;
    if (pushing_)
        return;  // the author's own edit: the controls show it already
    if (position != position_)
        setPosition(position);
    else
        emit currentChanged(position_);
    ++run_;
    emit changeShown(place);
}

void EditorDocument::insertQuestion(int position, const QuestionRecord& record) {
    doc_.Questions.insert(position - 1, record);
    setPosition(position);
    if (!pushing_)
        emit changeShown(EditPlace::QuestionList);
}

void EditorDocument::removeQuestion(int position, int positionAfter) {
    if (position < 1 || position > QuestionCount())
        return;
    doc_.Questions.removeAt(position - 1);
    const int count = QuestionCount();
    setPosition(count == 0 ? 0 : std::clamp(positionAfter, 1, count));
    if (!pushing_)
        emit changeShown(EditPlace::QuestionList);
}

// ---- Files ----------------------------------------------------------------------

bool EditorDocument::Open(const QString& testFile, QString* error, TestReadNotes* notes) {
    TestDocument read;
    TestReadNotes found;
    if (!ReadTestDocument(testFile, &read, error, &found))
        return false;
    undo_.clear();
    doc_ = std::move(read);
    chosenPictures_.clear();
    savedPictures_.clear();
    cutFile_ = found.Cut ? testFile : QString();
    cutFileQuestions_ = found.SectionsInFile;
    setFileName(testFile);
    setPosition(doc_.Questions.isEmpty() ? 0 : 1);
    if (notes)
        *notes = std::move(found);
    return true;
}

namespace {

bool inOneFolder(const QString& a, const QString& b) {
    return NativePath(ExtractFilePath(a)) == NativePath(ExtractFilePath(b));
}

bool sameFile(const QString& a, const QString& b) {
    const QFileInfo x(NativePath(a)), y(NativePath(b));
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

}  // namespace

bool EditorDocument::CanSaveTo(const QString& target, QString* why) const {
    if (cutFile_.isEmpty() || !sameFile(cutFile_, target))
        return true;
    if (why)
        *why = QStringLiteral("%1 holds %2 questions, more than the %3 a test can hold, and only the "
                              "first %3 were opened. Saving over it would lose the others.\n\n"
                              "Save the opened questions under another name with Save As.")
                   .arg(cutFile_)
                   .arg(cutFileQuestions_)
                   .arg(MaxQuestions);
    return false;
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

// Where each picture goes: the file name each question's reference names in
// the picture folder beside the target, and the copies that puts there.
struct EditorDocument::PicturePlan {
    QString Folder;     // native
    QString Reference;  // "\" base "_files\"
    // The file name each question's reference names; empty when every
    // picture keeps the name it has.
    QVector<QString> Names;
    struct Copy {
        qsizetype Question;
        QString From;
        QString To;
    };
    QVector<Copy> Copies;
    QVector<QPair<qsizetype, QString>> Problems;  // by question
};

namespace {

// "map.jpg" -> "map_2.jpg", "map" -> "map_2".
QString numberedName(const QString& name, int n) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QLatin1Char('_') + QString::number(n);
    return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

// The names of one picture folder during a save. Names compare without
// case, as on the systems the tests are taken on.
class FolderNames {
public:
    explicit FolderNames(const QString& folder) : folder_(folder) {
        const QDir dir(folder);
        if (dir.exists())
            for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
                onDisk_.insert(name.toCaseFolded(), name);
    }

    // A name that this save gives to the picture from source.
    void claim(const QString& name, const QString& source) { claimed_.insert(name.toCaseFolded(), source); }

    // The name the picture from `from` (source key, existing or not) goes
    // under: name itself or the first numbered one that is free, holds the
    // same bytes, or is already this picture's in this save. copy: whether
    // the picture must be copied there.
    QString pick(const QString& name, const QString& from, const QString& source, bool exists, bool* copy) {
        QString candidate = name;
        *copy = exists;
        for (int n = 2; !name.isEmpty(); ++n) {
            const QString folded = candidate.toCaseFolded();
            if (const auto holder = claimed_.constFind(folded); holder != claimed_.cend()) {
                if (*holder == source) {
                    *copy = false;
                    break;
                }
            } else if (const auto there = onDisk_.constFind(folded); there != onDisk_.cend()) {
                if (exists && SameFileBytes(from, folder_ + QDir::separator() + *there)) {
                    candidate = *there;
                    *copy = false;
                    break;
                }
            } else {
                break;  // free
            }
            candidate = numberedName(name, n);
        }
        claim(candidate, source);
        return candidate;
    }

private:
    QString folder_;
    QHash<QString, QString> onDisk_;   // folded -> the name on disk
    QHash<QString, QString> claimed_;  // folded -> the source it holds in this save
};

}  // namespace

// A picture never replaces a different file of its name: the folder may hold
// another test's pictures (a test saved beside it, or Save As into its
// folder), and two chosen pictures may share a name. Such a picture goes
// under the first numbered name that is free or holds the same bytes.
EditorDocument::PicturePlan EditorDocument::planPictures(const QString& target,
                                                          const QString& pictureSource) const {
    PicturePlan plan;
    plan.Folder = NativePath(ExtractFilePath(target) + PictureFolderName(pictureSource));
    plan.Reference = PictureReference(pictureSource, QString());
    // A reference of the name's own folder, saved in the same folder, names
    // the very file it would be copied to.
    const bool sameFolder = !fileName_.isEmpty() && inOneFolder(fileName_, target);
    const auto keepsItsName = [&](const QString& picture) {
        return !chosenPictures_.contains(picture) &&
               (fileName_.isEmpty() || (sameFolder && isReference(picture, plan.Reference)));
    };
    // The usual save of a bank: every picture already in place, nothing to
    // decide and no look at the disk.
    if (std::all_of(doc_.Questions.cbegin(), doc_.Questions.cend(), [&](const QuestionRecord& q) {
            return q.Picture.isEmpty() || keepsItsName(q.Picture);
        }))
        return plan;
    plan.Names.resize(doc_.Questions.size());
    FolderNames names(plan.Folder);
    QHash<QString, QString> nameOf;  // source -> the name it got in this save

    const auto sourceKey = [](const QString& file) {
        const QString canonical = QFileInfo(file).canonicalFilePath();
        return canonical.isEmpty() ? QFileInfo(file).absoluteFilePath() : canonical;
    };
    for (qsizetype i = 0; i < doc_.Questions.size(); ++i) {
        const QString& picture = doc_.Questions.at(i).Picture;
        if (picture.isEmpty())
            continue;
        const QString name = ExtractFileName(picture);
        const bool chosen = chosenPictures_.contains(picture);
        if (keepsItsName(picture)) {
            // Already where its reference points: it holds its own name. (No
            // look at the disk: a bank has thousands of these.)
            plan.Names[i] = name;
            names.claim(name, plan.Folder + QDir::separator() + name);
            continue;
        }
        const QString from = chosen ? picture : ResolvePicturePath(fileName_, picture);
        const QString key = sourceKey(from);
        if (const auto given = nameOf.constFind(key); given != nameOf.cend()) {
            plan.Names[i] = *given;
            continue;
        }
        const bool exists = QFileInfo(from).isFile();
        if (!exists && chosen)
            plan.Problems.append({i, QStringLiteral("%1: the file does not exist").arg(from)});
        bool copy = false;
        const QString pick = names.pick(name, from, key, exists, &copy);
        plan.Names[i] = pick;
        nameOf.insert(key, pick);
        if (copy && !pick.isEmpty())
            plan.Copies.append({i, from, plan.Folder + QDir::separator() + pick});
    }
    return plan;
}

bool EditorDocument::Save(const QString& target, const QDateTime& now, QString* error,
                          QStringList* pictureProblems) {
    if (pictureProblems)
        pictureProblems->clear();
    if (!CanSaveTo(target, error))
        return false;
    // A test saved under a new name keeps the picture folder of its old name.
    const QString pictureSource = fileName_.isEmpty() ? target : fileName_;
    const PicturePlan plan = planPictures(target, pictureSource);
    const QVector<QString>* names = plan.Names.isEmpty() ? nullptr : &plan.Names;
    if (!WriteFileAtomically(target, EncodeTestFile(doc_, now, pictureSource, names), error,
                             WriteMode::InPlaceFallback))
        return false;
    const QStringList problems = copyPictures(plan);
    if (pictureProblems)
        *pictureProblems = problems;

    // Read from the file, a reference now says what the file says, so the
    // next save finds its picture in place.
    savedPictures_.clear();
    QHash<QString, QString> written;  // a reference held before -> the one written for it
    for (qsizetype i = 0; names && i < doc_.Questions.size(); ++i) {
        const QString& picture = doc_.Questions.at(i).Picture;
        if (picture.isEmpty())
            continue;
        const QString reference = plan.Reference + plan.Names.at(i);
        if (chosenPictures_.contains(picture)) {
            savedPictures_.insert(picture, reference);
        } else {
            written.insert(picture, reference);
            if (picture != reference)
                doc_.Questions[i].Picture = reference;
        }
    }
    if (!fileName_.isEmpty() && !inOneFolder(fileName_, target))
        rebaseHeldPictures(fileName_, written);
    doc_.Date = TestFileDate(now.date());
    setFileName(target);
    undo_.setClean();
    return true;
}

// Moved to another folder, a reference held by the undo stack would be
// resolved beside the new name, where its picture was never copied or
// another picture has its name. One this save wrote takes the reference
// written for it; any other stands for the file it names beside the old name,
// as a picture chosen from there, so it shows that file and the next save
// copies it in. (Within one folder every reference keeps naming its file.)
void EditorDocument::rebaseHeldPictures(const QString& oldFile, const QHash<QString, QString>& written) {
    QHash<QString, QString> files;  // reference -> the file beside the old name
    const auto rebase = [&](const QString& picture) -> QString {
        if (picture.isEmpty() || chosenPictures_.contains(picture))
            return picture;
        if (const auto w = written.constFind(picture); w != written.cend())
            return *w;
        auto file = files.find(picture);
        if (file == files.end()) {
            file = files.insert(picture, ResolvePicturePath(oldFile, picture));
            chosenPictures_.insert(*file);
        }
        return *file;
    };
    for (int i = 0; i < undo_.count(); ++i) {
        // The stack hands its commands out const; the document made each one.
        if (const auto* held = dynamic_cast<const RecordCommand*>(undo_.command(i)))
            const_cast<RecordCommand*>(held)->rewritePictures(rebase);
    }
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

// The copies the plan names; what went wrong, in the order of the questions.
QStringList EditorDocument::copyPictures(const PicturePlan& plan) const {
    QVector<QPair<qsizetype, QString>> problems = plan.Problems;
    if (!plan.Copies.isEmpty() && !QFileInfo(plan.Folder).isDir())
        QDir().mkdir(plan.Folder);  // one level; a failure shows in the copy
    for (const PicturePlan::Copy& copy : plan.Copies) {
        QString why;
        if (!CopyFileAtomically(copy.From, copy.To, &why))
            problems.append({copy.Question, why});
    }
    std::stable_sort(problems.begin(), problems.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& p : problems)
        out << p.second;
    return out;
}

}  // namespace calvex
