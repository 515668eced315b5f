// SPDX-License-Identifier: GPL-3.0-or-later
#include "editcommands.h"

namespace calvex {

namespace {

// Command ids for merging; -1 (the default) never merges.
enum { GeneralTyping = 1, QuestionTyping = 2 };

}  // namespace

// ---- ChangeGeneral -------------------------------------------------------------

ChangeGeneral::ChangeGeneral(EditorDocument* doc, GeneralField field, QString before, QString after)
    : doc_(doc), field_(field), before_(std::move(before)), after_(std::move(after)) {
    setText(QStringLiteral("Typing"));
}

void ChangeGeneral::undo() {
    doc_->putGeneral(field_, before_);
}

// QUndoStack::push calls redo at once, so this also makes the edit the first time; the constructor
// changes nothing in the document.
void ChangeGeneral::redo() {
    doc_->putGeneral(field_, after_);
}

int ChangeGeneral::id() const {
    return GeneralTyping;
}

// The stack offers only commands with an equal id, which the cast relies on.
bool ChangeGeneral::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const ChangeGeneral*>(other);
    if (next->field_ != field_)
        return false;
    // before_ stays, so one undo takes back the whole run: "" to "a" merged with "a" to "ab"
    // becomes "" to "ab".
    after_ = next->after_;
    // Typing that ends where it began leaves nothing to undo, and the stack drops an obsolete
    // command.
    setObsolete(after_ == before_);
    return true;
}

// ---- ChangeQuestion ------------------------------------------------------------

ChangeQuestion::ChangeQuestion(EditorDocument* doc, int position, EditPlace place, int answer,
                               QuestionRecord before, QuestionRecord after)
    : doc_(doc),
      position_(position),
      place_(place),
      answer_(answer),
      run_(doc->typingRun()),
      before_(std::move(before)),
      after_(std::move(after)) {
    setText(QStringLiteral("Question %1").arg(position));
}

void ChangeQuestion::undo() {
    doc_->putQuestion(position_, before_, place_);
}

void ChangeQuestion::redo() {
    doc_->putQuestion(position_, after_, place_);
}

int ChangeQuestion::id() const {
    // Type, marks and picture edits get -1, so each stays a step of its own.
    return place_ == EditPlace::QuestionText || place_ == EditPlace::Answers ? QuestionTyping : -1;
}

bool ChangeQuestion::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const ChangeQuestion*>(other);
    // The run number differs once the author has moved to another question and back, or an undo or
    // redo has put a question, so typing after that starts a new step.
    if (next->position_ != position_ || next->place_ != place_ || next->answer_ != answer_ ||
        next->run_ != run_)
        return false;
    after_ = next->after_;
    setObsolete(after_ == before_);
    return true;
}

// Both records are rewritten, since undo puts back one and redo the other.
void ChangeQuestion::rewritePictures(const std::function<QString(const QString&)>& rewrite) {
    before_.Picture = rewrite(before_.Picture);
    after_.Picture = rewrite(after_.Picture);
}

// ---- AddQuestion -------------------------------------------------------------------

AddQuestion::AddQuestion(EditorDocument* doc, int shownBefore) : doc_(doc), shownBefore_(shownBefore) {
    setText(QStringLiteral("Add"));
}

void AddQuestion::undo() {
    // Later commands are undone first, so the added question is the last one again: added to three
    // it is number 4, and the count is 4 here.
    doc_->removeQuestion(doc_->QuestionCount(), shownBefore_);
}

void AddQuestion::redo() {
    doc_->insertQuestion(doc_->QuestionCount() + 1, QuestionRecord());
}

// ---- DeleteQuestion ----------------------------------------------------------------

DeleteQuestion::DeleteQuestion(EditorDocument* doc, int position, QuestionRecord record)
    : doc_(doc), position_(position), record_(std::move(record)) {
    setText(QStringLiteral("Delete"));
}

void DeleteQuestion::undo() {
    doc_->insertQuestion(position_, record_);
}

void DeleteQuestion::redo() {
    // The count is taken before the removal. Of five questions, deleting 2 shows the one that
    // followed it, now number 2; deleting 5 shows 4; deleting a lone question gives 0, none shown.
    doc_->removeQuestion(position_, std::min(position_, doc_->QuestionCount() - 1));
}

void DeleteQuestion::rewritePictures(const std::function<QString(const QString&)>& rewrite) {
    record_.Picture = rewrite(record_.Picture);
}

}  // namespace calvex
