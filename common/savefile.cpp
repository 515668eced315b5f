#include "savefile.h"

#include <QSaveFile>

namespace calvex {

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error,
                         WriteMode mode) {
    Q_UNUSED(mode);  // the in-place fallback is not built yet
    QSaveFile file(path);
    // Where a folder allows no new file beside the target, QSaveFile would fall
    // back to writing the target in place; a half-written test is worse than
    // an unsaved one, so that fallback stays off.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot save %1: %2").arg(path, file.errorString());
        return false;
    }
    if (error)
        error->clear();
    return true;
}

}  // namespace calvex
