#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

enum class WriteMode {
    // Written beside the target and renamed into place; where no new file can
    // be made beside it, nothing is written.
    AtomicOnly,
    // As above; where the folder refuses a new file but the target itself
    // can be written, it is written in place and read back to confirm.
    InPlaceFallback,
};

// Replaces path with bytes atomically (written beside it, then renamed), so a
// failed or interrupted write leaves the old file intact. Returns false with
// a readable reason in error when nothing was replaced.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                         WriteMode mode = WriteMode::AtomicOnly);

}  // namespace calvex
