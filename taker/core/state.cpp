// SPDX-License-Identifier: GPL-3.0-or-later
#include "state.h"

#include "ini.h"
#include "paths.h"

namespace calvex {

void StationState::setProgramFolder(const QString& folder) { setProgramFolder(folder, PackageLayout()); }

void StationState::setProgramFolder(const QString& folder, const InstalledLayout& layout) {
    ProgramFolder = NativePath(folder);
    while (ProgramFolder.size() > 1 && ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder.chop(1);
    // One look at the folder decides both, so they never disagree.
    const bool installed = IsInstalledProgramFolder(ProgramFolder, layout);
    const QString settingsFolder = installed ? NativePath(layout.ConfigFolder) : ProgramFolder;
    LanguageFile = ResolvePath(JoinPath(settingsFolder, QStringLiteral("lng.ini")));
    SettingsFile = ResolvePath(JoinPath(settingsFolder, QStringLiteral("calvex.ini")));
    LogoFile = JoinPath(settingsFolder, QStringLiteral("logo.bmp"));
    TestsFolder = installed ? NativePath(layout.TestsFolder) : JoinPath(ProgramFolder, QStringLiteral("tests"));
}

const TestInfo* StationState::selectedTest() const {
    if (SelectedTest < 1 || SelectedTest > TestCatalogue.size())
        return nullptr;
    return &TestCatalogue[SelectedTest - 1];
}

TestInfo* StationState::selectedTest() {
    if (SelectedTest < 1 || SelectedTest > TestCatalogue.size())
        return nullptr;
    return &TestCatalogue[SelectedTest - 1];
}

QString StationState::languageString(int key) const {
    return GetIniSetting(QStringLiteral("Language"), QString::number(key), LanguageFile);
}

QString StationState::setting(const QString& section, const QString& key) const {
    return GetIniSetting(section, key, SettingsFile);
}

}  // namespace calvex
