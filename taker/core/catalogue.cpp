// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue.h"

#include "paths.h"
#include "testformat.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace calvex {

bool LessNoCase(const QString& a, const QString& b) {
    // The system's collation, so "Čas" sorts between "Cas" and "Dan".
    // The "C" locale would compare code points, putting "Č" after "Z".
    static const QCollator collator = [] {
        QLocale locale = QLocale::system();
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int c = collator.compare(a, b);
    if (c != 0)
        return c < 0;
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

QString FindTestsFolder(const QString& testsFolder) {
    if (testsFolder.isEmpty())
        return QString();
    const QString path = ResolvePath(testsFolder);
    return QFileInfo(path).isDir() ? path : QString();
}

QStringList ListTestFiles(const QString& folder) {
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // No QDir::Hidden and no QDir::CaseSensitive: hidden files are left out
    // and the pattern matches "*.TST" as well.
    dir.setNameFilters({QStringLiteral("*.tst")});
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::NoSort);
    QStringList names = dir.entryList();
    std::sort(names.begin(), names.end(), LessNoCase);
    QStringList paths;
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.append(dir.filePath(name));
    return paths;
}

bool HasTestFiles(const QString& testsFolder) {
    return !ListTestFiles(FindTestsFolder(testsFolder)).isEmpty();
}

QVector<TestInfo> ScanCatalogue(const QString& testsFolder) {
    QVector<TestInfo> catalogue;
    const QStringList files = ListTestFiles(FindTestsFolder(testsFolder));
    catalogue.reserve(files.size());
    for (const QString& file : files) {
        const std::optional<CatalogueValues> values = ReadCatalogueValues(file);
        if (!values)
            continue;
        TestInfo entry;
        entry.TestName = values->TestName;
        entry.QuestionCount = values->QuestionCount;
        entry.SuggestedTime = values->SuggestedTime;
        entry.PassPercent = values->PassPercent;
        entry.TestCode = values->TestCode;
        entry.FilePath = NativePath(file);
        catalogue.append(entry);
    }
    return catalogue;
}

QString CatalogueItemText(const TestInfo& entry) {
    return CatalogueLine(entry.TestName, entry.TestCode);
}

}  // namespace calvex
