// SPDX-License-Identifier: GPL-3.0-or-later
// Aiken and GIFT banks from elsewhere: nothing crashes, and every question
// imported is one the station can ask and judge right, and comes back the
// same through GIFT and Moodle XML.
#include "bankchecks.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using namespace calvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = DecodeBankText(bytes);
    fuzzcheck::checkImport(ReadAiken(text));
    fuzzcheck::checkImport(ReadGift(text));
    return 0;
}
