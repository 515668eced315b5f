// SPDX-License-Identifier: GPL-3.0-or-later
#include "testfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

// Keeps one test's files in a temporary directory that QTemporaryDir deletes along with the
// object. The code page and sparse writers both go through write, which makes the parent folders
// and hands back the full path.
TestFolder::TestFolder() = default;

TestFolder::TestFolder(const QString& inside)
    : dir_((inside.isEmpty() ? QDir::tempPath() : inside) + QStringLiteral("/calvex-test-XXXXXX")) {}

QString TestFolder::filePath(const QString& relative) const {
    return dir_.filePath(relative);
}

QString TestFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString full = filePath(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return full;
}

QString TestFolder::writeCp1250(const QString& relative, const QString& text) const {
    QString crlf = text;
    // Pairs already present go down to LF first; otherwise "a\r\n" would end up as "a\r\r\n".
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return write(relative, toCp1250(crlf));
}

QString TestFolder::writeSparse(const QString& relative, const QByteArray& head, qint64 size) const {
    const QString full = write(relative, head);
    QFile f(full);
    // WriteOnly alone would make Qt truncate the file and lose head; ReadWrite keeps it while the
    // file grows.
    if (f.open(QIODevice::ReadWrite))
        f.resize(size);
    return full;
}

QByteArray TestFolder::read(const QString& relative) const {
    QFile f(filePath(relative));
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray toCp1250(const QString& text) {
    QStringEncoder enc("windows-1250");
    return enc.encode(text);
}

QString fromCp1250(const QByteArray& bytes) {
    QStringDecoder dec("windows-1250");
    return dec.decode(bytes);
}
