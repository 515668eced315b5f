// SPDX-License-Identifier: GPL-3.0-or-later
#include "station.h"
#ifdef CALVEX_TEST_DRIVER_HOOK
#include "testdriver.h"
#endif

#include <QApplication>

// Sets up Qt, then hands the run to RunStation, whose return value becomes the exit code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
#ifdef CALVEX_TEST_DRIVER_HOOK
    const auto testDriver = calvex::TestDriver::FromEnvironment();
#endif
    // applicationDirPath needs the application object built above.
    return calvex::RunStation(QCoreApplication::applicationDirPath());
}
