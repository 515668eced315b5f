// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away folder for one test: files are written with raw bytes so
// tests control the code page and line ends exactly.
class TestFolder {
public:
    TestFolder();
    // Made inside the folder given (a file system mounted for the test); in
    // the system's temporary folder when it is empty.
    explicit TestFolder(const QString& inside);
    QString path() const { return dir_.path(); }
    QString filePath(const QString& relative) const;
    // Creates parent folders as needed; returns the full path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    // Text in code page 1250 with CR LF line ends ("\n" in the argument).
    QString writeCp1250(const QString& relative, const QString& text) const;
    QByteArray read(const QString& relative) const;
    // A file of size bytes that starts with head, the rest zeros; sparse, so
    // a huge one takes no room on the disk.
    QString writeSparse(const QString& relative, const QByteArray& head, qint64 size) const;

private:
    QTemporaryDir dir_;
};

QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);
