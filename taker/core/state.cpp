#include "state.h"

#include "ini.h"
#include "paths.h"

namespace calvex {

void StationState::setProgramFolder(const QString& folder) {
    ProgramFolder = NativePath(folder);
    while (ProgramFolder.size() > 1 && ProgramFolder.endsWith(QLatin1Char('/')))
        ProgramFolder.chop(1);
    LanguageFile = ResolvePath(JoinPath(ProgramFolder, QStringLiteral("lng.ini")));
    SettingsFile = ResolvePath(JoinPath(ProgramFolder, QStringLiteral("calvex.ini")));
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
