// SPDX-License-Identifier: GPL-3.0-or-later
// Moodle XML from elsewhere: nothing crashes, a refused file yields nothing,
// every question is one the station can ask, every picture belongs to one
// and has a name safe to make in a folder, within the size bound.
#include "bankchecks.h"

#include <QByteArray>

#include <cstdint>

using namespace calvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MoodleImport read = ReadMoodleXml(bytes);
    if (!read.error.isEmpty()) {
        fuzzcheck::check(read.bank.questions.isEmpty() && read.pictures.isEmpty(), "a refused file with questions");
        return 0;
    }
    for (const BankPicture& p : read.pictures) {
        fuzzcheck::check(p.question >= 0 && p.question < read.bank.questions.size(), "a picture of no question");
        fuzzcheck::check(!p.name.isEmpty() && !p.name.contains(QLatin1Char('/')) &&
                             !p.name.contains(QLatin1Char('\\')) && !p.name.startsWith(QLatin1Char('.')),
                         "a picture name that is no bare file name");
        fuzzcheck::check(p.bytes.size() <= MaxBankPictureBytes, "a picture beyond the bound");
    }
    fuzzcheck::checkImport(read.bank);
    return 0;
}
