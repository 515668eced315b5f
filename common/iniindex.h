// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace calvex {

// The entries of one section, parsed. Read-only once built, so it may be
// searched without a lock.
class IniKeyTable {
public:
    struct Entry {
        QString key;         // case-folded
        QString value;       // blanks trimmed, one pair of quotes removed
        bool hasValue = false;  // false for a line without "="
    };

    // key as a caller names it: blanks around it are ignored, case is not
    // compared. nullptr when the section has no such key.
    const Entry* find(const QString& key) const;
    const Entry* findFolded(const QString& foldedKey) const;

private:
    friend class IniIndex;
    void add(Entry entry);

    // Most sections hold a dozen keys or fewer: a linear search beats hashing
    // there; a long section gets a hash as well.
    std::vector<Entry> entries_;
    QHash<QString, qsizetype> byKey_;  // filled only for long sections
};

// An entry's value from the text after "=", blanks at its ends already
// trimmed (b..e): a value enclosed in a pair of matching quotes loses them.
inline void UnquoteValue(const char*& b, const char*& e) {
    if (e - b >= 2 && (*b == '"' || *b == '\'') && e[-1] == *b) {
        ++b;
        --e;
    }
}

// The parsed form of one INI file's bytes. Building it finds only the section
// header lines; a section's entries are decoded on its first lookup, so a
// large test file costs one pass over its bytes and a few hundred bytes of
// parsing per question actually read.
class IniIndex {
public:
    using Entry = IniKeyTable::Entry;

    explicit IniIndex(QByteArray bytes);
    IniIndex(const IniIndex&) = delete;
    IniIndex& operator=(const IniIndex&) = delete;
    ~IniIndex();

    // foldedSection: the case-folded name as UTF-8; foldedKey: case-folded.
    // nullptr when the section or the key is missing. The section stays
    // parsed with the index, so the entry lives as long as the index.
    const Entry* find(const std::string& foldedSection, const QString& foldedKey);
    // Whether a section of that name exists, with or without entries.
    bool hasSection(const std::string& foldedSection) const;

    // The entries of a section, nullptr when it is missing. With keep, the
    // parse stays with the index for later look-ups; without, a section not
    // parsed before is parsed for this caller alone (a reader that visits
    // every section once need not hold them all).
    std::shared_ptr<const IniKeyTable> section(const std::string& foldedSection, bool keep);

    // The bytes as read, and the text the index is made of: the same bytes,
    // except that a UTF-16 file (with its byte-order mark) becomes UTF-8
    // with a byte-order mark.
    const QByteArray& bytes() const { return bytes_; }
    const QByteArray& text() const { return text_; }
    // What it holds in memory: the bytes, and for a UTF-16 file its text too.
    qsizetype memoryBytes() const {
        return bytes_.size() + (text_.constData() == bytes_.constData() ? 0 : text_.size());
    }
    int sectionCount() const { return int(sections_.size()); }

    // Section and key names as the index compares them.
    static std::string foldSection(const QString& name);
    static QString foldKey(const QString& name);

private:
    struct Section {
        qsizetype begin = 0;  // entries: from the end of the header line ...
        qsizetype end = 0;    // ... to the start of the next header line
        qsizetype nameOffset = 0;
        qsizetype nameLength = 0;
        quint32 hash = 0;
        bool nameInArena = false;  // non-ASCII names are kept folded in arena_
        std::shared_ptr<const IniKeyTable> keys;
    };

    void indexSections();
    int lookup(const char* folded, qsizetype length, quint32 hash) const;
    int lookup(const std::string& foldedSection) const;
    void insertSlot(int section);
    bool sameName(const Section& s, const char* folded, qsizetype length) const;
    std::shared_ptr<const IniKeyTable> parseSection(const Section& s) const;
    QString decode(const char* data, qsizetype size) const;
    QString foldBytes(const char* data, qsizetype size) const;

    QByteArray bytes_;
    QByteArray text_;
    qsizetype start_ = 0;  // after a byte-order mark
    bool utf8_ = false;
    std::vector<Section> sections_;  // first occurrence of each name, in file order
    std::vector<qint32> slots_;      // open addressing into sections_, -1 when free
    std::string arena_;
};

}  // namespace calvex
