// SPDX-License-Identifier: GPL-3.0-or-later
#include "testbank.h"

#include <QDateTime>
#include <QFile>

namespace calvexbench {

namespace {

// Builds the text of a test file from a [General] header and numbered question sections, and
// writes ready bytes to disk in a separate step. testFile returns Unicode text, so the caller
// encodes it before handing it to writeOld.
QString questionText(int n) {
    QString text = QStringLiteral("Pitanje %1: ").arg(n);
    const QString words = QString::fromUtf8("Koji od navedenih odgovora najbolje opisuje šta se dešava "
                                            "kada čovek uključi računar, a đak ga ne ugasi? ");
    // The loop overshoots and the cut then brings every text to exactly 300 characters, however
    // many digits n has.
    while (text.size() < 300)
        text += words;
    return text.left(300);
}

QString questionSection(int n) {
    QString s = QStringLiteral("[Q%1]\r\nQuestion=").arg(n) + questionText(n) + QStringLiteral("\r\n");
    // arg fills every place with the lowest number at once, so both %1 take a and the next call
    // fills %2 with n.
    for (int a = 1; a <= 6; ++a)
        s += QStringLiteral("A%1=Odgovor broj %1 na pitanje %2, sa nešto teksta\r\n").arg(a).arg(n);
    // Odd questions get Type 1 and three answers, even ones Type 0 and one: n = 7 gives CA=1,3,5
    // and n = 8 gives CA=2.
    s += QStringLiteral("Type=%1\r\nCA=%2\r\nPicture=\\test_files\\slika%3.jpg\r\n\r\n")
             .arg(n % 2)
             .arg(n % 2 ? QStringLiteral("1,3,5") : QStringLiteral("2"))
             .arg(n);
    return s;
}

}  // namespace

QString testFile(const QString& name, int questions) {
    QString s = QStringLiteral("; Created by Calvedit on 03-14-2024, 10:20:30\r\n[General]\r\n");
    s += QStringLiteral("TestName=") + name + QStringLiteral("\r\nQuestionCount=%1\r\n").arg(questions);
    s += QStringLiteral("SuggestedTime=45\r\nPassPercent=60\r\nTestCode=T-%1\r\n").arg(questions);
    s += QString::fromUtf8("Author=Đorđe Šaković\r\nDate=03-14-2024\r\n\r\n");
    for (int n = 1; n <= questions; ++n)
        s += questionSection(n);
    return s + QStringLiteral("\r\n");
}

void writeOld(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime);
}

}  // namespace calvexbench
