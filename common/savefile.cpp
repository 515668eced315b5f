#include "savefile.h"

#include "platformwrite.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace calvex {

namespace {

// What the disk now holds is what was meant: the in-place write has no old
// file to fall back on, so it is read back before it counts.
bool readsBack(const QString& path, const QByteArray& bytes, QString* reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("it could not be read back (") + file.errorString() + QLatin1Char(')');
        return false;
    }
    // One byte more than expected shows a file that is too long.
    const QByteArray back = file.read(bytes.size() + 1);
    if (back != bytes) {
        *reason = QStringLiteral("what was read back differs from what was written");
        return false;
    }
    return true;
}

// The file a link names, so that saving through a link keeps the link.
QString fileBehind(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         WriteMode mode) {
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(path, reason);
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file name"));
    const QString target = fileBehind(path);

    QString reason;
    bool folderRefused = false;
    if (!platform::ReplaceAtomically(target, bytes, &reason, &folderRefused)) {
        if (mode != WriteMode::InPlaceFallback || !folderRefused || !QFileInfo(target).isFile())
            return fail(reason);
        QString inPlace;
        bool touched = false;
        if (!platform::OverwriteInPlace(target, bytes, &inPlace, &touched) ||
            !readsBack(target, bytes, &inPlace)) {
            QString text = reason + QStringLiteral(", and writing it in place failed: ") + inPlace;
            if (touched)
                text += QStringLiteral("; the file may now be incomplete");
            return fail(text);
        }
    }
    if (error)
        error->clear();
    return true;
}

bool CopyFileAtomically(const QString& from, const QString& to, QString* error) {
    constexpr qint64 Piece = 1 << 20;
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    QSaveFile file(to);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(to, file.errorString());
        return false;
    }
    QByteArray piece;
    while (!source.atEnd()) {
        piece = source.read(Piece);
        if (piece.isEmpty() && source.error() != QFileDevice::NoError) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2").arg(from, source.errorString());
            file.cancelWriting();
            file.commit();
            return false;
        }
        if (file.write(piece) != piece.size()) {
            if (error)
                *error = QStringLiteral("Cannot write %1: %2").arg(to, file.errorString());
            file.cancelWriting();
            file.commit();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(to, file.errorString());
        return false;
    }
    if (error)
        error->clear();
    return true;
}

}  // namespace calvex
