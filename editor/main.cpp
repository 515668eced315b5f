#include "frmrudizmain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvedit"));
    calvex::frmRudizMain window;
    window.show();
    return app.exec();
}
