#include "frmabout.h"
#include "frmrudizmain.h"
#include "help.h"
#include "startfolder.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvedit"));
    // A file dialog opens in the current folder; from the menu that would be
    // the program folder, where no save succeeds.
    const QString start = calvex::DialogStartFolder(QCoreApplication::applicationDirPath(),
                                                    calvex::PackageLayout(), QDir::homePath());
    if (!start.isEmpty())
        QDir::setCurrent(start);
    calvex::frmRudizMain window;
    // The help file is looked for once, at start-up.
    const QString helpFile = calvex::HelpFileAtStartup(QCoreApplication::applicationDirPath());
    window.onHelp = [&window, helpFile] { calvex::ShowHelp(&window, helpFile); };
    window.onAbout = [&window] { calvex::ShowAboutBox(&window); };
    window.show();
    return app.exec();
}
