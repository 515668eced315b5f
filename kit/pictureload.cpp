// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictureload.h"

#include <QFileInfo>
#include <QImageReader>

namespace calvex {

namespace {

// Loads a picture file as a QImage, optionally scaled, after checking the file, its format and its
// stored size, all before the pixels are decoded. Each failure goes through refuse, which returns
// a null image and stores the reason if the caller asked for one.
QImage refuse(QString* why, const QString& reason) {
    if (why)
        *why = reason;
    return QImage();
}

}  // namespace

QImage LoadPicture(const QString& path, const QSize& size, QString* why) {
    if (why)
        why->clear();
    // Only regular files: reading a FIFO would wait for a writer forever.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return refuse(why, QStringLiteral("no such file"));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return refuse(why, QStringLiteral("not a picture this program can show"));
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return refuse(why, QStringLiteral("the picture gives no size"));
    // Multiplied in 64 bits, since 65536 × 65536 does not fit in an int. The limit applies to the
    // stored size, not the scaled one.
    if (qint64(stored.width()) * stored.height() > MaxPicturePixels)
        return refuse(why, QStringLiteral("the picture is too large (%1 × %2)")
                               .arg(stored.width())
                               .arg(stored.height()));
    if (size.isValid() && !size.isEmpty())
        reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull())
        return refuse(why, reader.errorString());
    return image;
}

}  // namespace calvex
