// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QList>
#include <QUrl>

namespace calvex {

// Opens a web page in the user's default browser. A failure is not reported:
// a machine without a browser simply shows nothing. In test mode nothing is
// started and the address is only recorded, so tests see what would open.
class WebLinks {
public:
    static void open(const QUrl& url);

    // ---- test seam ----
    static void setTestMode(bool on);  // also forgets what was recorded
    static const QList<QUrl>& opened();
};

}  // namespace calvex
