#include "filestat.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace calvex {

#ifdef Q_OS_UNIX

FileIdentity StatFile(const QString& path) {
    FileIdentity id;
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return id;
    id.exists = true;
    id.size = qint64(st.st_size);
#if defined(Q_OS_DARWIN)
    id.mtimeNs = qint64(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
    id.ctimeNs = qint64(st.st_ctimespec.tv_sec) * 1000000000 + st.st_ctimespec.tv_nsec;
#else
    id.mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
#endif
    id.inode = quint64(st.st_ino);
    id.device = quint64(st.st_dev);
    return id;
}

#else

FileIdentity StatFile(const QString& path) {
    FileIdentity id;
    const QFileInfo info(path);
    if (!info.isFile())
        return id;
    id.exists = true;
    id.size = info.size();
    id.mtimeNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    id.ctimeNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return id;
}

#endif

qint64 WallClockNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace calvex
