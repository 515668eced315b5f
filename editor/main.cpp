// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmabout.h"
#include "frmrudizmain.h"
#include "help.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

// calvedit [FILE]: a test file named on the command line (as the desktop
// passes one) is opened once the window is up.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvedit"));
    // A file named on the command line is named from the folder the editor
    // was started in. (The file dialogs start where dialogFolder says.)
    QStringList files;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        files << QFileInfo(argument).absoluteFilePath();
    calvex::frmRudizMain window;
    window.programFolder = QCoreApplication::applicationDirPath();
    // The help file is looked for once, at start-up.
    const QString helpFile = calvex::HelpFileAtStartup(window.programFolder);
    window.onHelp = [&window, helpFile] { calvex::ShowHelp(&window, helpFile); };
    window.onAbout = [&window] { calvex::ShowAboutBox(&window); };
    window.show();
    QTimer::singleShot(0, &window, [&window, files] { window.OpenArguments(files); });
    return app.exec();
}
