// SPDX-License-Identifier: GPL-3.0-or-later
#include "iniindex.h"

#include "cp1250.h"
#include "textutil.h"

#include <algorithm>
#include <cstring>

namespace calvex {

namespace {

constexpr size_t LinearKeys = 16;

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

inline bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

inline quint32 hashBytes(const char* data, qsizetype size) {
    quint32 h = 2166136261u;  // FNV-1a
    for (qsizetype i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    return h;
}

const char* findLineEnd(const char* p, const char* end) {
    while (p < end && !isLineEnd(*p))
        ++p;
    return p;
}


}  // namespace

IniIndex::IniIndex(QByteArray bytes) : bytes_(std::move(bytes)) {
    text_ = Utf16AsUtf8(bytes_);
    if (text_.isNull())
        text_ = bytes_;  // shared, not copied
    utf8_ = HasUtf8Bom(text_.constData(), text_.size());
    start_ = utf8_ ? 3 : 0;
    indexSections();
}

IniIndex::~IniIndex() = default;

// Names are nearly always ASCII, where folding is lowering A to Z; the
// general case folding is many times slower.
QString IniIndex::foldKey(const QString& name) {
    QString s = TrimBlanks(name);
    bool ascii = true;
    bool lower = true;
    for (QChar c : std::as_const(s)) {
        const char16_t u = c.unicode();
        ascii = ascii && u < 0x80;
        lower = lower && !(u >= 'A' && u <= 'Z');
    }
    if (!ascii)
        return s.toCaseFolded();
    if (!lower) {
        for (QChar& c : s)
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
    }
    return s;
}

std::string IniIndex::foldSection(const QString& name) {
    // ASCII names ("General", "Q17") straight into the result, without a
    // folded copy of the name in between.
    const QStringView trimmed = TrimmedBlanks(name);
    std::string out(size_t(trimmed.size()), '\0');
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const char16_t u = trimmed.at(i).unicode();
        if (u >= 0x80)
            return foldKey(name).toStdString();
        out[size_t(i)] = asciiLower(char(u));
    }
    return out;
}

QString IniIndex::foldBytes(const char* data, qsizetype size) const {
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c >= 0x80)
            return decode(data, size).toCaseFolded();
        dst[i] = char16_t(asciiLower(char(c)));
    }
    return out;
}

const IniKeyTable::Entry* IniKeyTable::findFolded(const QString& foldedKey) const {
    if (!byKey_.isEmpty()) {
        const auto it = byKey_.constFind(foldedKey);
        return it == byKey_.cend() ? nullptr : &entries_[size_t(it.value())];
    }
    for (const Entry& e : entries_)
        if (e.key == foldedKey)
            return &e;
    return nullptr;
}

// Keys named by the code are short ASCII words: they are compared letter by
// letter against the folded keys, without making a folded copy of each.
const IniKeyTable::Entry* IniKeyTable::find(const QString& key) const {
    const QStringView trimmed = TrimmedBlanks(key);
    const char16_t* data = reinterpret_cast<const char16_t*>(trimmed.data());
    const qsizetype length = trimmed.size();
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = data[i] < 0x80;
    if (!ascii || !byKey_.isEmpty())
        return findFolded(IniIndex::foldKey(key));
    for (const Entry& entry : entries_) {
        if (entry.key.size() != length)
            continue;
        const char16_t* folded = reinterpret_cast<const char16_t*>(entry.key.constData());
        qsizetype i = 0;
        while (i < length) {
            char16_t c = data[i];
            if (c >= 'A' && c <= 'Z')
                c = char16_t(c + ('a' - 'A'));
            if (folded[i] != c)
                break;
            ++i;
        }
        if (i == length)
            return &entry;
    }
    return nullptr;
}

void IniKeyTable::add(Entry entry) {
    entries_.push_back(std::move(entry));
    if (entries_.size() == LinearKeys) {
        for (size_t i = 0; i < entries_.size(); ++i)
            byKey_.insert(entries_[i].key, qsizetype(i));
    } else if (entries_.size() > LinearKeys) {
        byKey_.insert(entries_.back().key, qsizetype(entries_.size() - 1));
    }
}

QString IniIndex::decode(const char* data, qsizetype size) const {
    return utf8_ ? QString::fromUtf8(data, size) : DecodeCp1250(data, size);
}

bool IniIndex::sameName(const Section& s, const char* folded, qsizetype length) const {
    if (s.nameLength != length)
        return false;
    if (s.nameInArena)
        return std::memcmp(arena_.data() + s.nameOffset, folded, size_t(length)) == 0;
    const char* raw = text_.constData() + s.nameOffset;
    for (qsizetype i = 0; i < length; ++i)
        if (asciiLower(raw[i]) != folded[i])
            return false;
    return true;
}

int IniIndex::lookup(const char* folded, qsizetype length, quint32 hash) const {
    if (slots_.empty())
        return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const qint32 at = slots_[i];
        if (at < 0)
            return -1;
        const Section& s = sections_[size_t(at)];
        if (s.hash == hash && sameName(s, folded, length))
            return at;
    }
}

void IniIndex::insertSlot(int section) {
    if ((sections_.size() + 1) * 2 > slots_.size()) {
        std::vector<qint32> bigger(std::max<size_t>(64, slots_.size() * 2), -1);
        slots_.swap(bigger);
        const size_t mask = slots_.size() - 1;
        for (qint32 at : bigger) {
            if (at < 0)
                continue;
            size_t i = sections_[size_t(at)].hash & mask;
            while (slots_[i] >= 0)
                i = (i + 1) & mask;
            slots_[i] = at;
        }
    }
    const size_t mask = slots_.size() - 1;
    size_t i = sections_[size_t(section)].hash & mask;
    while (slots_[i] >= 0)
        i = (i + 1) & mask;
    slots_[i] = section;
}

// Finds the header lines: "[" as the first non-blank of a line and a "]"
// later on the same line. A line end is CR, LF or CR LF; the name is what
// lies between "[" and the first "]", blanks trimmed.
void IniIndex::indexSections() {
    const char* const base = text_.constData();
    const char* const first = base + start_;
    const char* const end = base + text_.size();
    std::string folded;
    qsizetype open = -1;  // the section whose range the next header closes

    const char* p = first;
    while (p < end) {
        const char* bracket = static_cast<const char*>(std::memchr(p, '[', size_t(end - p)));
        if (!bracket)
            break;
        const char* lineStart = bracket;
        while (lineStart > first && isBlank(lineStart[-1]))
            --lineStart;
        if (lineStart != first && !isLineEnd(lineStart[-1])) {
            p = bracket + 1;
            continue;
        }
        const char* lineEnd = findLineEnd(bracket + 1, end);
        const char* close =
            static_cast<const char*>(std::memchr(bracket + 1, ']', size_t(lineEnd - bracket - 1)));
        p = lineEnd;
        if (!close)
            continue;  // an ordinary line of the current section

        if (open >= 0)
            sections_[size_t(open)].end = lineStart - base;
        open = -1;

        const char* nameBegin = bracket + 1;
        const char* nameEnd = close;
        while (nameBegin < nameEnd && isBlank(*nameBegin))
            ++nameBegin;
        while (nameEnd > nameBegin && isBlank(nameEnd[-1]))
            --nameEnd;
        const qsizetype length = nameEnd - nameBegin;

        bool ascii = true;
        folded.resize(size_t(length));
        for (qsizetype i = 0; i < length; ++i) {
            const char c = nameBegin[i];
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            folded[size_t(i)] = asciiLower(c);
        }
        if (!ascii)
            folded = decode(nameBegin, length).toCaseFolded().toStdString();

        const quint32 hash = hashBytes(folded.data(), qsizetype(folded.size()));
        if (lookup(folded.data(), qsizetype(folded.size()), hash) >= 0)
            continue;  // a later section of a name already seen is never read

        Section s;
        s.begin = lineEnd - base;
        s.end = text_.size();
        s.hash = hash;
        s.nameLength = qsizetype(folded.size());
        if (ascii) {
            s.nameOffset = nameBegin - base;
        } else {
            s.nameInArena = true;
            s.nameOffset = qsizetype(arena_.size());
            arena_ += folded;
        }
        sections_.push_back(std::move(s));
        insertSlot(int(sections_.size() - 1));
        open = qsizetype(sections_.size() - 1);
    }
}

// Entry lines: the key is the text before the first "=", the value the text
// after it, both without blanks at their ends; a value enclosed in a pair of
// matching quotes loses them. A line without "=" names a key with no value.
// Only the first line of a key counts.
std::shared_ptr<const IniKeyTable> IniIndex::parseSection(const Section& s) const {
    auto table = std::make_shared<IniKeyTable>();
    const char* const base = text_.constData();
    const char* p = base + s.begin;
    const char* const end = base + s.end;
    while (p < end) {
        const char* lineEnd = findLineEnd(p, end);
        const char* b = p;
        const char* e = lineEnd;
        p = lineEnd < end ? lineEnd + 1 : end;
        while (b < e && isBlank(*b))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        if (b == e)
            continue;
        const char* eq = static_cast<const char*>(std::memchr(b, '=', size_t(e - b)));
        const char* keyEnd = eq ? eq : e;
        while (keyEnd > b && isBlank(keyEnd[-1]))
            --keyEnd;
        if (keyEnd == b)
            continue;  // no name: nothing can ask for it
        QString key = foldBytes(b, keyEnd - b);
        if (table->findFolded(key))
            continue;
        Entry entry;
        entry.key = std::move(key);
        if (eq) {
            const char* vb = eq + 1;
            const char* ve = e;
            while (vb < ve && isBlank(*vb))
                ++vb;
            UnquoteValue(vb, ve);
            entry.value = decode(vb, ve - vb);
            entry.hasValue = true;
        }
        table->add(std::move(entry));
    }
    return table;
}

int IniIndex::lookup(const std::string& foldedSection) const {
    const qsizetype length = qsizetype(foldedSection.size());
    return lookup(foldedSection.data(), length, hashBytes(foldedSection.data(), length));
}

std::shared_ptr<const IniKeyTable> IniIndex::section(const std::string& foldedSection, bool keep) {
    const int at = lookup(foldedSection);
    if (at < 0)
        return nullptr;
    Section& s = sections_[size_t(at)];
    if (s.keys || !keep)
        return s.keys ? s.keys : parseSection(s);
    s.keys = parseSection(s);
    return s.keys;
}

const IniIndex::Entry* IniIndex::find(const std::string& foldedSection, const QString& foldedKey) {
    const std::shared_ptr<const IniKeyTable> table = section(foldedSection, true);
    return table ? table->findFolded(foldedKey) : nullptr;
}

bool IniIndex::hasSection(const std::string& foldedSection) const {
    const qsizetype length = qsizetype(foldedSection.size());
    return lookup(foldedSection.data(), length, hashBytes(foldedSection.data(), length)) >= 0;
}

}  // namespace calvex
