#include "ini.h"

#include "filestat.h"
#include "iniindex.h"
#include "paths.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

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
    QString actualPath;  // the file read, after a case-insensitive match
    QByteArray encodedActual;
    FileIdentity id;
    bool racy = true;
    quint64 lastUse = 0;
    std::shared_ptr<IniIndex> index;  // shared only so the table can copy entries
};

class IniCache {
public:
    // The parsed file as it is on disk now, or nullptr when it cannot be
    // read. Call with mutex_ held.
    IniIndex* acquire(const QString& path);
    void clear() {
        files_.clear();
        totalBytes_ = 0;
    }
    QMutex& mutex() { return mutex_; }

private:
    void drop(const QString& path);
    void evict(const QString& keep);

    QMutex mutex_;
    QHash<QString, CachedFile> files_;
    qint64 totalBytes_ = 0;
    quint64 useCounter_ = 0;
};

IniCache& cache() {
    static IniCache c;
    return c;
}

void addBytes(const CachedFile& c, qint64* total, int sign) {
    if (c.index)
        *total += sign * qint64(c.index->bytes().size());
}

void IniCache::drop(const QString& path) {
    const auto it = files_.find(path);
    if (it == files_.end())
        return;
    addBytes(it.value(), &totalBytes_, -1);
    files_.erase(it);
}

void IniCache::evict(const QString& keep) {
    // The file just read has the newest use, so it is never the one dropped.
    Q_UNUSED(keep);
    while (files_.size() > 1 && (files_.size() > MaxCachedFiles || totalBytes_ > MaxCachedBytes)) {
        auto oldest = files_.begin();
        for (auto it = files_.begin(); it != files_.end(); ++it)
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        addBytes(oldest.value(), &totalBytes_, -1);
        files_.erase(oldest);
    }
}

IniIndex* IniCache::acquire(const QString& path) {
    const qint64 now = WallClockNs();
    auto found = files_.find(path);
    CachedFile* cached = found == files_.end() ? nullptr : &found.value();

    // The exact name first, then the name matched last time, then a new match.
    QString actual = path;
    QByteArray encoded =
        cached && cached->actualPath == path ? cached->encodedActual : QFile::encodeName(path);
    FileIdentity id = StatFile(encoded);
    if (!id.exists && cached && cached->actualPath != path) {
        actual = cached->actualPath;
        encoded = cached->encodedActual;
        id = StatFile(encoded);
    }
    if (!id.exists) {
        actual = ResolvePath(path);
        if (actual != path) {
            encoded = QFile::encodeName(actual);
            id = StatFile(encoded);
        }
    }
    if (!id.exists) {
        drop(path);
        return nullptr;
    }

    const bool same = cached && cached->actualPath == actual && cached->id == id;
    if (same && !cached->racy) {
        cached->lastUse = ++useCounter_;
        return cached->index.get();
    }

    QByteArray bytes;
    if (!ReadFileBytes(encoded, &bytes)) {
        drop(path);
        return nullptr;
    }
    const bool racy = id.mtimeNs + racyWindowNs(id) > now;
    if (same && cached->index->bytes() == bytes) {
        cached->racy = racy;
        cached->lastUse = ++useCounter_;
        return cached->index.get();
    }

    drop(path);
    CachedFile& entry = files_[path];
    entry.actualPath = actual;
    entry.encodedActual = encoded;
    entry.id = id;
    entry.racy = racy;
    entry.lastUse = ++useCounter_;
    entry.index = std::make_shared<IniIndex>(std::move(bytes));
    addBytes(entry, &totalBytes_, +1);
    IniIndex* index = entry.index.get();
    evict(path);
    return index;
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
        return defaultValue.left(keep);
    return entry->value.left(keep);
}

QString RemoveNulls(const QString& str) {
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    auto trim = [&](QString s) {
        qsizetype b = 0;
        qsizetype e = s.size();
        while (b < e && isBlank(s.at(b)))
            ++b;
        while (e > b && isBlank(s.at(e - 1)))
            --e;
        return s.mid(b, e - b);
    };
    QString s = trim(str);
    qsizetype e = s.size();
    while (e > 0 && s.at(e - 1) == QChar(0))
        --e;
    s.truncate(e);
    return trim(s);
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
