// SPDX-License-Identifier: GPL-3.0-or-later
// Picture headers: any bytes give a result without reading outside the
// 64 KiB window, and an unrecognised file gives all zeros.
#include "imginfo.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    calvex::clsImgInfo img;
    img.ReadImageInfoFromBytes(bytes);
    const bool known = img.ImageType() >= 1 && img.ImageType() <= 4;
    const bool zero = img.ImageType() == 0 && img.Width() == 0 && img.Height() == 0 && img.Depth() == 0;
    const bool sizes = img.Width() >= 0 && img.Width() <= 65535 && img.Height() >= 0 &&
                       img.Height() <= 65535;
    if (!(known || zero) || !sizes) {
        std::fprintf(stderr, "fuzz_imginfo: type %d %dx%d depth %d\n", img.ImageType(), img.Width(),
                     img.Height(), img.Depth());
        std::abort();
    }
    return 0;
}
