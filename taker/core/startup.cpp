#include "startup.h"

#include "catalogue.h"
#include "paths.h"
#include "state.h"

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
    plan.backColor = BackColorFor(state.setting(QStringLiteral("General"), QStringLiteral("BackColor")));
    const QString logo = ResolvePath(JoinPath(state.ProgramFolder, QStringLiteral("logo.bmp")));
    if (QFileInfo(logo).isFile())
        plan.logoPath = logo;
    plan.testsPresent = HasTestFiles(state.ProgramFolder);
    return plan;
}

QString NoTestsMessage() {
    return QStringLiteral(
        "No tests available.\n"
        "Please copy test files (.TST) into folder Tests (eg. C:\\Program Files\\Calvex\\Tests).");
}

QString ProgramText() { return QStringLiteral("Calvex 1.2.005"); }

}  // namespace calvex
