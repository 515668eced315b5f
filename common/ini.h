// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QString>

#include <memory>

namespace calvex {

class IniIndex;
class IniKeyTable;

// Capacities as the profile read takes them: a value is cut to capacity - 1
// characters. The station reserves 255; 1025 holds the longest question text
// the editor's box takes.
inline constexpr int StationCapacity = 255;
inline constexpr int EditorCapacity = 1025;

// No file larger than this is read: it reads as missing. A full bank of
// 32767 questions is about 20 MB, and settings and language files are a few
// kilobytes; a larger file is damaged or not ours, and reading it would
// take memory in proportion to it.
inline constexpr qint64 MaxIniFileBytes = 256ll * 1024 * 1024;

// The profile read every part of the suite relies on: the value of key in
// section of file, or defaultValue when the file, the section or the key is
// missing. Section and key names compare without case; the first section of a
// name and the first line of a key win; the value is the text after the first
// "=", blanks trimmed, one pair of matching quotes removed, then cut to
// capacity - 1 characters. Files are code page 1250, or UTF-8 with a BOM.
// Every read sees the file as it is on disk now.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int capacity,
                                const QString& file);

// Blanks trimmed, trailing NULs dropped, blanks trimmed again.
QString RemoveNulls(const QString& str);

// Default "", capacity 255 unless given, result through RemoveNulls.
QString GetIniSetting(const QString& section, const QString& value, const QString& inifName,
                      int capacity = StationCapacity);

// One look at a file for many keys. Taking it checks the file once (and
// reads it again only when it changed); every key is then answered from that
// same state of the file, by the rules of the reads above. A display that
// needs a dozen keys pays one file check instead of a dozen, and never mixes
// two versions of a file. Keep it no longer than one display or one open:
// it does not see later changes.
class IniSnapshot {
public:
    explicit IniSnapshot(const QString& file);
    ~IniSnapshot();
    IniSnapshot(const IniSnapshot&) = default;
    IniSnapshot& operator=(const IniSnapshot&) = default;

    // False when the file is missing, cannot be read or is too large.
    bool isRead() const { return index_ != nullptr; }
    // The text every read answers from: the file's bytes, a UTF-16 file as
    // UTF-8 with a byte-order mark. Empty when the file was not read.
    QByteArray text() const;
    // Whether the file has a section of that name, with or without keys.
    bool hasSection(const QString& name) const;

    // As GetPrivateProfileString and GetIniSetting on this state of the file.
    QString value(const QString& section, const QString& key, const QString& defaultValue,
                  int capacity) const;
    QString setting(const QString& section, const QString& key, int capacity = StationCapacity) const;

    // One section of it, for several keys of the same section: the section
    // is found once. A missing section answers every key with its default.
    class Section {
    public:
        QString value(const QString& key, const QString& defaultValue, int capacity) const;
        QString setting(const QString& key, int capacity = StationCapacity) const;

    private:
        friend class IniSnapshot;
        std::shared_ptr<const IniKeyTable> table_;
    };
    // keep: the parsed section stays with the file for later reads (a
    // question shown again); an open that visits every section once passes
    // false, so the parsed file does not grow by all of them.
    Section section(const QString& name, bool keep = true) const;

private:
    std::shared_ptr<IniIndex> index_;
};

// Why the readers take a file as missing, checked in this order; None when
// it can be read. The file is found as the readers find it (either
// separator, any case). systemReason: the system's words when it cannot be
// opened.
enum class Unread { None, Missing, NotAFile, TooLarge, CannotOpen };
Unread WhyUnread(const QString& path, QString* systemReason = nullptr);

// "the file is larger than 256 MB": the readers' size bound in words.
QString TooLargeText();

// Drops every parsed file the reader keeps; tests and benchmarks use it to
// measure or check a cold read.
void ClearIniCache();

// How many times the reader has read a whole file so far; tests use it to
// see that a settled file is answered without reading it again.
quint64 IniFileReadCount();

}  // namespace calvex
