// SPDX-License-Identifier: GPL-3.0-or-later
#include "ini.h"

#include "filestat.h"
#include "iniindex.h"
#include "paths.h"
#include "textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace calvex {

namespace {

// A handful of settings and language files plus the test being taken or
// edited; a catalogue scan walks through many more and must not keep them.
constexpr int MaxCachedFiles = 32;
constexpr qint64 MaxCachedBytes = 96ll * 1024 * 1024;

// How long a change may leave the file's times as they were: a write this
// soon after the one we saw can keep size and times, so until then the bytes
// are compared. A whole-second time hints at a file system that keeps only
// seconds (or two of them).
qint64 settleWindowNs(const FileIdentity& id) {
    constexpr qint64 Second = 1000000000;
    const bool wholeSeconds = id.mtimeNs % Second == 0 || id.ctimeNs % Second == 0;
    return wholeSeconds ? 2100000000ll : 50000000ll;
}

qint64 monotonicNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

struct CachedFile {
    QString path;  // as asked for
    size_t hash = 0;
    QString actualPath;  // the file read, after a case-insensitive match
    QByteArray encodedActual;
    FileIdentity id;
    // Monotonic time, taken after the read that first saw this identity.
    qint64 seenSinceNs = 0;
    bool settled = false;  // no later write can keep this identity
    quint64 lastUse = 0;
    std::shared_ptr<IniIndex> index;
};

// Whether the bytes just read are the last ones this identity can stand
// for. Every change sets the change time from the file system's clock, and
// no writer can set it back (the modification time it can: copying tools
// and unpackers put the old one back). So a file whose times are both safely
// behind our clock is settled at once, as any later write gets a newer
// change time. A time ahead of our clock (a file server's clock, an archive,
// a stick written elsewhere) or a very recent one is settled by elapsed time
// instead: the file system's clock had reached the change time when we first
// saw the file, so a window after that any write gets a new change time,
// and bytes read from then on are final for this identity.
bool settles(const CachedFile& f, qint64 wallNow, qint64 readStartNs) {
    const qint64 window = settleWindowNs(f.id);
    if (std::max(f.id.mtimeNs, f.id.ctimeNs) + window <= wallNow)
        return true;
    return readStartNs - f.seenSinceNs >= window;
}

class IniCache {
public:
    // The parsed file as it is on disk now, or nullptr when it cannot be
    // read. Call with mutex() held.
    std::shared_ptr<IniIndex> acquire(const QString& path);
    void clear() {
        files_.clear();
        totalBytes_ = 0;
    }
    QMutex& mutex() { return mutex_; }
    quint64 readCount() const { return readCount_; }

private:
    CachedFile* find(const QString& path, size_t* hash);
    void remove(CachedFile* file);
    void evict();

    QMutex mutex_;
    std::vector<CachedFile> files_;  // few enough for a linear search
    qint64 totalBytes_ = 0;
    quint64 useCounter_ = 0;
    quint64 readCount_ = 0;
};

IniCache& cache() {
    static IniCache c;
    return c;
}

CachedFile* IniCache::find(const QString& path, size_t* hash) {
    // A caller that reads the same file again mostly passes the very same
    // string (a catalogue entry's path): found without hashing the path.
    for (CachedFile& f : files_)
        if (f.path.constData() == path.constData() && f.path.size() == path.size())
            return &f;
    *hash = qHash(path);
    for (CachedFile& f : files_)
        if (f.hash == *hash && f.path == path) {
            f.path = path;  // the same string next time
            return &f;
        }
    return nullptr;
}

void IniCache::remove(CachedFile* file) {
    totalBytes_ -= file->index->memoryBytes();
    if (file != &files_.back())
        *file = std::move(files_.back());
    files_.pop_back();
}

void IniCache::evict() {
    while (files_.size() > 1 && (files_.size() > MaxCachedFiles || totalBytes_ > MaxCachedBytes)) {
        // The file just read has the newest use, so it is never the one dropped.
        CachedFile* oldest = &files_.front();
        for (CachedFile& f : files_)
            if (f.lastUse < oldest->lastUse)
                oldest = &f;
        remove(oldest);
    }
}

std::shared_ptr<IniIndex> IniCache::acquire(const QString& path) {
    size_t hash = 0;
    CachedFile* cached = find(path, &hash);

    // The exact name first, then the name matched last time.
    QString actual = path;
    QByteArray encoded;
    FileIdentity id;
    if (cached) {
        encoded = cached->actualPath == path ? cached->encodedActual : QFile::encodeName(path);
        id = StatFile(encoded);
        if (!id.exists && cached->actualPath != path) {
            actual = cached->actualPath;
            encoded = cached->encodedActual;
            id = StatFile(encoded);
        }
        if (id.exists && actual == cached->actualPath && id == cached->id && cached->settled) {
            cached->lastUse = ++useCounter_;
            return cached->index;
        }
    } else {
        encoded = QFile::encodeName(path);
        id.exists = true;  // found out by the read, which saves a look-up per new file
    }

    // The identity comes from the open file, before its bytes are read.
    const qint64 now = WallClockNs();
    const qint64 readStart = monotonicNs();
    QByteArray bytes;
    bool read = id.exists && ReadFileBytes(encoded, &bytes, &id, MaxIniFileBytes);
    if (!read) {
        const QString resolved = ResolvePath(path);
        if (resolved != actual) {
            actual = resolved;
            encoded = QFile::encodeName(actual);
            read = ReadFileBytes(encoded, &bytes, &id, MaxIniFileBytes);
        }
    }
    if (!read) {
        if (cached)
            remove(cached);
        return nullptr;
    }
    ++readCount_;
    const qint64 seen = monotonicNs();

    if (cached && cached->actualPath == actual && cached->id == id && cached->index->bytes() == bytes) {
        cached->settled = settles(*cached, now, readStart);
        cached->lastUse = ++useCounter_;
        return cached->index;
    }

    if (!cached) {
        files_.emplace_back();
        cached = &files_.back();
        cached->path = path;
        cached->hash = hash;
    } else {
        totalBytes_ -= cached->index->memoryBytes();
    }
    cached->actualPath = actual;
    cached->encodedActual = encoded;
    cached->id = id;
    cached->seenSinceNs = seen;
    cached->settled = settles(*cached, now, readStart);
    cached->lastUse = ++useCounter_;
    cached->index = std::make_shared<IniIndex>(std::move(bytes));
    totalBytes_ += cached->index->memoryBytes();
    std::shared_ptr<IniIndex> index = cached->index;
    evict();
    return index;
}

}  // namespace

IniSnapshot::IniSnapshot(const QString& file) {
    const QString path = NativePath(file);
    if (path.isEmpty())
        return;
    IniCache& c = cache();
    QMutexLocker lock(&c.mutex());
    index_ = c.acquire(path);
}

IniSnapshot::~IniSnapshot() = default;

QByteArray IniSnapshot::text() const {
    return index_ ? index_->text() : QByteArray();
}

bool IniSnapshot::hasSection(const QString& name) const {
    return index_ && index_->hasSection(IniIndex::foldSection(name));
}

IniSnapshot::Section IniSnapshot::section(const QString& name, bool keep) const {
    Section s;
    if (!index_)
        return s;
    const std::string folded = IniIndex::foldSection(name);
    // Sections are parsed on their first look-up, which other readers of
    // the same parsed file may make at the same time.
    QMutexLocker lock(&cache().mutex());
    s.table_ = index_->section(folded, keep);
    return s;
}

QString IniSnapshot::value(const QString& section, const QString& key, const QString& defaultValue,
                           int capacity) const {
    if (capacity <= 1)
        return QString();
    if (!index_)
        return LeftCharacters(defaultValue, capacity - 1);
    return this->section(section).value(key, defaultValue, capacity);
}

QString IniSnapshot::setting(const QString& section, const QString& key, int capacity) const {
    return RemoveNulls(value(section, key, QString(), capacity));
}

QString IniSnapshot::Section::value(const QString& key, const QString& defaultValue,
                                    int capacity) const {
    if (capacity <= 1)
        return QString();
    const qsizetype keep = capacity - 1;
    const IniKeyTable::Entry* entry = table_ ? table_->find(key) : nullptr;
    if (!entry || !entry->hasValue)
        return LeftCharacters(defaultValue, keep);
    return LeftCharacters(entry->value, keep);
}

QString IniSnapshot::Section::setting(const QString& key, int capacity) const {
    if (capacity <= 1 || !table_)
        return QString();
    const IniKeyTable::Entry* entry = table_->find(key);
    if (!entry || !entry->hasValue)
        return QString();
    // The common value is short and clean: returned as it is, not copied twice.
    if (entry->value.size() < capacity)
        return RemoveNulls(entry->value);
    return RemoveNulls(LeftCharacters(entry->value, capacity - 1));
}

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int capacity,
                                const QString& file) {
    if (capacity <= 1)
        return QString();
    if (IniIndex::foldKey(key).isEmpty())  // nothing can answer it: no file check
        return LeftCharacters(defaultValue, capacity - 1);
    return IniSnapshot(file).value(section, key, defaultValue, capacity);
}

QString RemoveNulls(const QString& str) {
    // Bounds first, one copy at the end: every value a display shows comes
    // through here.
    QStringView s = TrimmedBlanks(str);
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == QChar(0))
        --e;
    s = TrimmedBlanks(s.left(e));
    return s.size() == str.size() ? str : s.toString();
}

QString GetIniSetting(const QString& section, const QString& value, const QString& inifName,
                      int capacity) {
    return RemoveNulls(GetPrivateProfileString(section, value, QString(), capacity, inifName));
}

Unread WhyUnread(const QString& path, QString* systemReason) {
    const QFileInfo info(ResolvePath(path));
    if (!info.exists())
        return Unread::Missing;
    if (!info.isFile())
        return Unread::NotAFile;
    if (info.size() > MaxIniFileBytes)
        return Unread::TooLarge;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) {
        if (systemReason)
            *systemReason = f.errorString();
        return Unread::CannotOpen;
    }
    return Unread::None;
}

QString TooLargeText() {
    return QStringLiteral("the file is larger than %1 MB").arg(MaxIniFileBytes / (1024 * 1024));
}

void ClearIniCache() {
    IniCache& c = cache();
    QMutexLocker lock(&c.mutex());
    c.clear();
}

quint64 IniFileReadCount() {
    IniCache& c = cache();
    QMutexLocker lock(&c.mutex());
    return c.readCount();
}

}  // namespace calvex
