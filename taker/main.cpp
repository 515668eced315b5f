#include "station.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    return calvex::RunStation(QCoreApplication::applicationDirPath());
}
