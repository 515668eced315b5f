#include "station.h"
#include "testdriver.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    const auto testDriver = calvex::TestDriver::FromEnvironment();
    return calvex::RunStation(QCoreApplication::applicationDirPath());
}
