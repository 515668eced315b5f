#include "frmabout.h"
#include "frmrudizmain.h"
#include "help.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvedit"));
    calvex::frmRudizMain window;
    // The help file is looked for once, at start-up.
    const QString helpFile = calvex::HelpFileAtStartup(QCoreApplication::applicationDirPath());
    window.onHelp = [&window, helpFile] { calvex::ShowHelp(&window, helpFile); };
    window.onAbout = [&window] { calvex::ShowAboutBox(&window); };
    window.show();
    return app.exec();
}
