// SPDX-License-Identifier: GPL-3.0-or-later
#include "weblinks.h"

#include <QDesktopServices>

namespace calvex {

namespace {
bool g_testMode = false;
QList<QUrl> g_opened;
}  // namespace

void WebLinks::open(const QUrl& url) {
    if (g_testMode) {
        g_opened.append(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void WebLinks::setTestMode(bool on) {
    g_testMode = on;
    g_opened.clear();
}

const QList<QUrl>& WebLinks::opened() { return g_opened; }

}  // namespace calvex
