// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>
#include <QSize>
#include <QString>

namespace calvex {

// The most pixels a picture may have to be shown. Bigger sizes come from
// damaged headers or absurd files; decoding them would take gigabytes.
inline constexpr qint64 MaxPicturePixels = qint64(8192) * 8192;

// Loads a picture file to show it, scaled to size when size is valid
// (stretched to fill it, not keeping the aspect ratio). The format is taken
// from the content, not the name. The size the header gives is checked
// before anything is decoded. Returns a null image, and why, when the path
// names no regular file, the format is unknown, the header gives no size or
// one beyond MaxPicturePixels, or the data cannot be decoded.
QImage LoadPicture(const QString& path, const QSize& size = QSize(), QString* why = nullptr);

}  // namespace calvex
