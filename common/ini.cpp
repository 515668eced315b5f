#include "ini.h"

#include "filestat.h"
#include "iniindex.h"
#include "paths.h"
#include "textutil.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <memory>
#include <vector>

namespace calvex {

namespace {

// A handful of settings and language files plus the test being taken or
// edited; a catalogue scan walks through many more and must not keep them.
constexpr int MaxCachedFiles = 32;
constexpr qint64 MaxCachedBytes = 96ll * 1024 * 1024;

// A write within the timestamp granularity after our read leaves the
// identity unchanged; such a file is compared byte for byte until its
// modification time is safely in the past. A whole-second timestamp hints at
// a file system that keeps only seconds (or two of them).
qint64 racyWindowNs(const FileIdentity& id) {
    return id.mtimeNs % 1000000000 == 0 ? 2100000000ll : 50000000ll;
}

struct CachedFile {
    QString path;  // as asked for
    size_t hash = 0;
    QString actualPath;  // the file read, after a case-insensitive match
    QByteArray encodedActual;
    FileIdentity id;
    bool racy = true;
    quint64 lastUse = 0;
    std::unique_ptr<IniIndex> index;
};

class IniCache {
public:
    // The parsed file as it is on disk now, or nullptr when it cannot be
    // read. Call with mutex() held.
    IniIndex* acquire(const QString& path);
    void clear() {
        files_.clear();
        totalBytes_ = 0;
    }
    QMutex& mutex() { return mutex_; }

private:
    CachedFile* find(const QString& path, size_t hash);
    void remove(CachedFile* file);
    void evict();

    QMutex mutex_;
    std::vector<CachedFile> files_;  // few enough for a linear search
    qint64 totalBytes_ = 0;
    quint64 useCounter_ = 0;
};

IniCache& cache() {
    static IniCache c;
    return c;
}

CachedFile* IniCache::find(const QString& path, size_t hash) {
    for (CachedFile& f : files_)
        if (f.hash == hash && f.path == path)
            return &f;
    return nullptr;
}

void IniCache::remove(CachedFile* file) {
    totalBytes_ -= file->index->bytes().size();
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

IniIndex* IniCache::acquire(const QString& path) {
    const qint64 now = WallClockNs();
    const size_t hash = qHash(path);
    CachedFile* cached = find(path, hash);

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
        if (id.exists && actual == cached->actualPath && id == cached->id && !cached->racy) {
            cached->lastUse = ++useCounter_;
            return cached->index.get();
        }
    } else {
        encoded = QFile::encodeName(path);
        id.exists = true;  // found out by the read, which saves a look-up per new file
    }

    // The identity comes from the open file, before its bytes are read.
    QByteArray bytes;
    bool read = id.exists && ReadFileBytes(encoded, &bytes, &id);
    if (!read) {
        const QString resolved = ResolvePath(path);
        if (resolved != actual) {
            actual = resolved;
            encoded = QFile::encodeName(actual);
            read = ReadFileBytes(encoded, &bytes, &id);
        }
    }
    if (!read) {
        if (cached)
            remove(cached);
        return nullptr;
    }

    const bool racy = id.mtimeNs + racyWindowNs(id) > now;
    if (cached && cached->actualPath == actual && cached->id == id && cached->index->bytes() == bytes) {
        cached->racy = racy;
        cached->lastUse = ++useCounter_;
        return cached->index.get();
    }

    if (!cached) {
        files_.emplace_back();
        cached = &files_.back();
        cached->path = path;
        cached->hash = hash;
    } else {
        totalBytes_ -= cached->index->bytes().size();
    }
    cached->actualPath = actual;
    cached->encodedActual = encoded;
    cached->id = id;
    cached->racy = racy;
    cached->lastUse = ++useCounter_;
    cached->index = std::make_unique<IniIndex>(std::move(bytes));
    totalBytes_ += cached->index->bytes().size();
    IniIndex* index = cached->index.get();
    evict();
    return index;
}

// The first keep characters of text, one fewer when the cut would split a
// surrogate pair (UTF-8 files can hold characters beyond 16 bits).
QString cutTo(const QString& text, qsizetype keep) {
    if (text.size() <= keep)
        return text;
    if (keep > 0 && text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    return text.left(keep);
}

}  // namespace

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int capacity,
                                const QString& file) {
    if (capacity <= 1)
        return QString();
    const qsizetype keep = capacity - 1;
    const QString path = NativePath(file);
    const std::string foldedSection = IniIndex::foldSection(section);
    const QString foldedKey = IniIndex::foldKey(key);
    if (path.isEmpty() || foldedKey.isEmpty())
        return defaultValue.left(keep);

    IniCache& c = cache();
    QMutexLocker lock(&c.mutex());
    IniIndex* index = c.acquire(path);
    const IniIndex::Entry* entry = index ? index->find(foldedSection, foldedKey) : nullptr;
    if (!entry || !entry->hasValue)
        return cutTo(defaultValue, keep);
    return cutTo(entry->value, keep);
}

QString RemoveNulls(const QString& str) {
    QString s = TrimBlanks(str);
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == QChar(0))
        --e;
    s.truncate(e);
    return TrimBlanks(s);
}

QString GetIniSetting(const QString& section, const QString& value, const QString& inifName,
                      int capacity) {
    return RemoveNulls(GetPrivateProfileString(section, value, QString(), capacity, inifName));
}

void ClearIniCache() {
    IniCache& c = cache();
    QMutexLocker lock(&c.mutex());
    c.clear();
}

}  // namespace calvex
