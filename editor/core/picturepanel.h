// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

namespace calvex {

class EditorDocument;
struct QuestionRecord;

// The three information labels under the preview.
struct PictureInfoTexts {
    QString Width;
    QString Height;
    QString Colors;
    bool operator==(const PictureInfoTexts&) const = default;
};

// The labels for a picture file: "Width: " etc. with nothing behind them for
// an empty path; "Image unavailable!" when the path names no regular file;
// otherwise the size and depth its header gives (0 for a format the header
// reader does not know). Reads at most the header, never the pixels.
PictureInfoTexts GetImageInfo(const QString& path);

// What the Picture sub-panel shows: lblPicture's text, the file the preview
// loads ("" for an empty preview) and the information labels.
struct PictureDisplay {
    QString Picture;
    QString File;
    PictureInfoTexts Info;
    bool operator==(const PictureDisplay&) const = default;
};

// The panel once the question controls are cleared: nothing, and the labels
// "Width:", "Height:", "Colors:" without a blank.
PictureDisplay ClearedPicture();

// The panel right after Load (or Clear, with an empty path): the chosen path
// as it stands, whether or not a question took it.
PictureDisplay ChosenPicture(const QString& path);

// The panel for a question of the document: its picture from the file the
// document says it comes from (see EditorDocument::PictureFile), and the
// reference as the document shows it.
PictureDisplay DescribePicture(const EditorDocument& doc, const QuestionRecord& record);

}  // namespace calvex
