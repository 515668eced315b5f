// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>

// The row a writer of the two-process append test leaves: its tag, its
// number and a filler whose length varies, so a row that another writer's
// bytes split cannot pass for whole.
inline QByteArray AppendTestRow(const QByteArray& tag, int i) {
    const int fill = 50 + (i * 977) % 3000;
    return tag + ',' + QByteArray::number(i) + ',' + QByteArray(fill, char('a' + i % 26)) + "\r\n";
}

inline const QByteArray AppendTestHeader = "\xEF\xBB\xBFtag,number,fill\r\n";
