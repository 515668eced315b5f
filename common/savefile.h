#pragma once
#include <QByteArray>
#include <QString>

namespace calvex {

// Replaces path with bytes atomically (written beside it, then renamed), so a
// failed or interrupted write leaves the old file intact. Returns false with
// a readable reason in error when nothing was replaced.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace calvex
