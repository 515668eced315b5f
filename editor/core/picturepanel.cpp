// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturepanel.h"

#include "editordocument.h"
#include "imginfo.h"

#include <QFileInfo>

namespace calvex {

// Turns a picture path or a question's record into what the Picture sub-panel shows. ChosenPicture
// and DescribePicture both pass their file to GetImageInfo, which settles an empty path and a path
// naming no regular file before clsImgInfo reads anything. ClearedPicture reads no file at all.
PictureInfoTexts GetImageInfo(const QString& path) {
    const QString width = QStringLiteral("Width: ");
    const QString height = QStringLiteral("Height: ");
    const QString colors = QStringLiteral("Colors: ");
    if (path.isEmpty())
        return {width, height, colors};
    // A folder or a device is no picture file; the header reader is not
    // even asked about it.
    if (!QFileInfo(path).isFile())
        return {QStringLiteral("Image unavailable!"), QString(), QString()};
    clsImgInfo info;
    info.ReadImageInfo(path);
    return {width + QString::number(info.Width()), height + QString::number(info.Height()),
            colors + QString::number(info.Depth()) + QStringLiteral(" bit")};
}

PictureDisplay ClearedPicture() {
    return {QString(), QString(),
            {QStringLiteral("Width:"), QStringLiteral("Height:"), QStringLiteral("Colors:")}};
}

PictureDisplay ChosenPicture(const QString& path) {
    return {path, path, GetImageInfo(path)};
}

PictureDisplay DescribePicture(const EditorDocument& doc, const QuestionRecord& record) {
    // Resolved once and used twice, so that the preview and the labels speak of the same file.
    const QString file = doc.PictureFile(record);
    return {doc.PictureShown(record), file, GetImageInfo(file)};
}

}  // namespace calvex
