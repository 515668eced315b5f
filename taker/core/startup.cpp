// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "catalogue.h"
#include "codepage.h"
#include "ini.h"
#include "password.h"
#include "paths.h"
#include "state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>

namespace calvex {

namespace {
struct NamedColour {
    const char* name;
    QRgb rgb;
};

// The sixteen-colour palette in the order the names are tried. The odd
// spelling "fuchisia" is the one settings files use; "fuchsia" and "grey"
// are not colours here.
constexpr std::array<NamedColour, 16> Palette{{
    {"black", qRgb(0, 0, 0)},
    {"navy", qRgb(0, 0, 128)},
    {"green", qRgb(0, 128, 0)},
    {"teal", qRgb(0, 128, 128)},
    {"maroon", qRgb(128, 0, 0)},
    {"purple", qRgb(128, 0, 128)},
    {"olive", qRgb(128, 128, 0)},
    {"silver", qRgb(192, 192, 192)},
    {"gray", qRgb(128, 128, 128)},
    {"blue", qRgb(0, 0, 255)},
    {"lime", qRgb(0, 255, 0)},
    {"aqua", qRgb(0, 255, 255)},
    {"red", qRgb(255, 0, 0)},
    {"fuchisia", qRgb(255, 0, 255)},
    {"yellow", qRgb(255, 255, 0)},
    {"white", qRgb(255, 255, 255)},
}};
}  // namespace

std::optional<QColor> BackColorFor(const QString& value) {
    const QString name = value.toLower();
    if (name == QLatin1String("default"))
        return std::nullopt;
    for (const NamedColour& c : Palette) {
        if (name == QLatin1String(c.name))
            return QColor(c.rgb);
    }
    return std::nullopt;
}

StartupPlan PlanStartup(const StationState& state) {
    StartupPlan plan;
    plan.BackColor = BackColorFor(state.setting(QStringLiteral("General"), QStringLiteral("BackColor")));
    const QString logo = ResolvePath(state.LogoFile);
    if (!state.LogoFile.isEmpty() && QFileInfo(logo).isFile())
        plan.LogoPath = logo;
    plan.TestsPresent = HasTestFiles(state.TestsFolder);
    return plan;
}

namespace {

// The number (from 1) of the line the reader takes key of section from, as
// it takes it: the first section of the name, its first line of the key; 0
// when there is none.
int settingLine(const QString& file, const QString& section, const QString& key) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxIniFileBytes)
        return 0;
    const QStringList lines = DecodeText(f.read(MaxIniFileBytes)).split(QLatin1Char('\n'));
    bool inSection = false, seen = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            const bool named = end > 0 && line.mid(1, end - 1).trimmed().compare(
                                              section, Qt::CaseInsensitive) == 0;
            if (inSection)
                return 0;
            inSection = named && !seen;
            seen = seen || named;
            continue;
        }
        if (inSection && line.section(QLatin1Char('='), 0, 0).trimmed().compare(
                             key, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

}  // namespace

QString ExitPasswordProblem(const StationState& state) {
    const QString stored = state.setting(QStringLiteral("General"), QStringLiteral("Password"));
    const QString problem = PasswordSettingProblem(stored, true);
    if (problem.isEmpty())
        return QString();
    const int line = settingLine(state.SettingsFile, QStringLiteral("General"), QStringLiteral("Password"));
    const QString where = QDir::toNativeSeparators(state.SettingsFile) +
                          (line > 0 ? QStringLiteral(", red %1").arg(line) : QString());
    return QStringLiteral("Lozinka za izlaz u fajlu calvex.ini je zapisana kao heš, ali taj zapis "
                          "nije ispravan (%1), pa se program ne može zatvoriti lozinkom.\n\n"
                          "%2:\nPassword=%3\n\n"
                          "Ispravite ovaj red ili ga zamenite redom koji ispiše "
                          "„calvextool hash-password“. Program se sada zatvara.")
        .arg(problem, where, stored);
}

QString NoTestsMessage() {
    return QStringLiteral(
        "No tests available.\n"
        "Please copy test files (.TST) into folder Tests (eg. C:\\Program Files\\Calvex\\Tests).");
}

QString ProgramText() { return QStringLiteral("Calvex 1.2.005"); }

}  // namespace calvex
