// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "editordocument.h"

#include <QUndoCommand>

#include <functional>

namespace calvex {

// The document's edits as commands on its undo stack. Each holds what it
// changed, before and after, so undo and redo need no window code. Only
// EditorDocument makes them.

// A command that holds question records. A save that takes the test into
// another folder rewrites the picture references they hold, which name files
// beside the old name (see EditorDocument::Save).
class RecordCommand : public QUndoCommand {
public:
    virtual void rewritePictures(const std::function<QString(const QString&)>& rewrite) = 0;
};

// One box of the General panel; typing in one box is one step.
class ChangeGeneral : public QUndoCommand {
public:
    ChangeGeneral(EditorDocument* doc, GeneralField field, QString before, QString after);
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    EditorDocument* doc_;
    GeneralField field_;
    QString before_;
    QString after_;
};

// One question's record: its text, an answer, its type with its marks, its
// marks or its picture. Typing into the text or one answer, without moving
// to another question in between, is one step.
class ChangeQuestion : public RecordCommand {
public:
    ChangeQuestion(EditorDocument* doc, int position, EditPlace place, int answer,
                   QuestionRecord before, QuestionRecord after);
    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;
    void rewritePictures(const std::function<QString(const QString&)>& rewrite) override;

private:
    EditorDocument* doc_;
    int position_;
    EditPlace place_;
    int answer_;  // 1..8 for an answer, else 0
    int run_;
    QuestionRecord before_;
    QuestionRecord after_;
};

// An empty question appended and shown; undone, the one shown before it is
// shown again.
class AddQuestion : public QUndoCommand {
public:
    AddQuestion(EditorDocument* doc, int shownBefore);
    void undo() override;
    void redo() override;

private:
    EditorDocument* doc_;
    int shownBefore_;
};

// The question at a position removed; undone, it is back in its place with
// everything it held, its picture too.
class DeleteQuestion : public RecordCommand {
public:
    DeleteQuestion(EditorDocument* doc, int position, QuestionRecord record);
    void undo() override;
    void redo() override;
    void rewritePictures(const std::function<QString(const QString&)>& rewrite) override;

private:
    EditorDocument* doc_;
    int position_;
    QuestionRecord record_;
};

}  // namespace calvex
