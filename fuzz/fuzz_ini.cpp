// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the INI reader through a real file and checks each
// read against a plain line-by-line reading of the decoded text, so the index,
// the lazy section parse and the cache must agree with the rules, not merely
// survive. The file is rewritten for every input, which also checks that each
// read sees the file as it is now.
#include "codepage.h"
#include "ini.h"
#include "textutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace calvex;

namespace {


QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    lines << text.mid(start);
    return lines;
}

// The section name of a header line, or a null string for any other line.
QString headerName(const QString& line) {
    const QString t = TrimBlanks(line);
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return QString();
    QString name = TrimBlanks(t.mid(1, close - 1));
    if (name.isNull())
        name = QLatin1String("");
    return name;
}

// The reader never splits a surrogate pair when it cuts a value.
QString cut(const QString& text, int capacity) {
    qsizetype keep = capacity - 1;
    if (text.size() > keep && keep > 0 && text.at(keep - 1).isHighSurrogate() &&
        text.at(keep).isLowSurrogate())
        --keep;
    return text.left(keep);
}

QString referenceRead(const QStringList& lines, const QString& section, const QString& key,
                      const QString& def, int capacity) {
    if (capacity <= 1)
        return QString();
    const QString wantSection = TrimBlanks(section).toCaseFolded();
    const QString wantKey = TrimBlanks(key).toCaseFolded();
    bool inside = false;
    for (const QString& line : lines) {
        const QString header = headerName(line);
        if (!header.isNull()) {
            if (inside)
                break;  // only the first section of the name counts
            inside = header.toCaseFolded() == wantSection;
            continue;
        }
        if (!inside)
            continue;
        const QString t = TrimBlanks(line);
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        const QString name = TrimBlanks(eq < 0 ? t : t.left(eq));
        if (name.isEmpty() || name.toCaseFolded() != wantKey)
            continue;
        if (eq < 0)
            return cut(def, capacity);
        QString value = TrimBlanks(t.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return cut(value, capacity);
    }
    return cut(def, capacity);
}

// In memory when the system offers it: thousands of rewrites a second.
const QString& scratchFile() {
    static const QString path = [] {
        const QString shm = QStringLiteral("/dev/shm");
        const QString folder = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
        return folder + QStringLiteral("/fuzz_ini_%1.ini").arg(QCoreApplication::applicationPid());
    }();
    return path;
}

// Rewritten in place, without truncating to nothing first, which some file
// systems answer with a forced write-back on close.
bool writeScratch(const QByteArray& bytes) {
    QFile f(scratchFile());
    if (!f.open(QIODevice::ReadWrite))
        return false;
    return f.write(bytes) == bytes.size() && f.resize(bytes.size());
}

void check(bool ok, const char* what, const QString& section, const QString& key) {
    if (ok)
        return;
    std::fprintf(stderr, "mismatch in %s for [%s] %s\n", what, section.toUtf8().constData(),
                 key.toUtf8().constData());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!writeScratch(bytes))
        return 0;

    const QString text = DecodeText(bytes);
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        bool ok = false;
        check(EncodeCp1250(text, &ok) == bytes && ok, "code page round trip", QString(), QString());
    }

    // Ask for names the input itself uses, in other cases and with blanks,
    // plus a few that are usually missing.
    const QStringList lines = splitLines(text);
    QStringList sections = {QStringLiteral("General"), QStringLiteral("Q1")};
    QStringList keys = {QStringLiteral("TestName"), QStringLiteral("A")};
    for (const QString& line : lines) {
        if (sections.size() + keys.size() > 8)
            break;
        const QString header = headerName(line);
        if (!header.isNull()) {
            sections << (sections.size() % 2 ? header.toUpper() : QStringLiteral(" ") + header);
        } else {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            const QString name = TrimBlanks(eq < 0 ? line : line.left(eq));
            if (!name.isEmpty())
                keys << (keys.size() % 2 ? name.toLower() : name);
        }
    }

    static const int capacities[] = {0, 1, 2, 7, 255, 1025};
    int round = 0;
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            const int capacity = capacities[round++ % 6];
            const QString got = GetPrivateProfileString(section, key, QStringLiteral("*"), capacity, scratchFile());
            check(got == referenceRead(lines, section, key, QStringLiteral("*"), capacity), "read", section, key);
            const QString setting = GetIniSetting(section, key, scratchFile());
            check(setting == RemoveNulls(referenceRead(lines, section, key, QString(), 255)), "setting", section,
                  key);
        }
    }
    if (size % 7 == 0)
        ClearIniCache();
    return 0;
}
