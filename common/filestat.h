#pragma once
#include <QString>

namespace calvex {

// What tells one state of a file from another without reading it.
struct FileIdentity {
    bool exists = false;  // and is a regular file
    qint64 size = 0;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity StatFile(const QString& path);

// The wall clock in the same units and epoch as FileIdentity::mtimeNs.
qint64 WallClockNs();

}  // namespace calvex
