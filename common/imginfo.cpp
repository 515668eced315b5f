// SPDX-License-Identifier: GPL-3.0-or-later
#include "imginfo.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cstring>
#include <memory>

namespace calvex {

namespace {

// Only this much of a file is looked at; the rest of the buffer stays zero.
constexpr int HeaderSize = 65536;
// The start-of-image search gives up past this index, the marker walk runs
// below the next one; both keep every index used under HeaderSize.
constexpr int LastSoiStart = 0xFFF4;   // reads up to i + 2 = 65526
constexpr int WalkLimit = 0xFFF5;      // reads up to j + 9 = 65533

using Header = std::array<uint8_t, HeaderSize>;

// Two bytes as an unsigned 16-bit value: low byte + 256 * high byte.
int32_t word(uint8_t low, uint8_t high) {
    return static_cast<int32_t>(low) + 256 * static_cast<int32_t>(high);
}

bool isStartOfFrame(uint8_t c) {
    return (c >= 0xC0 && c <= 0xC3) || (c >= 0xC5 && c <= 0xC7) || (c >= 0xC9 && c <= 0xCB) ||
           (c >= 0xCD && c <= 0xCF);
}

}  // namespace

void clsImgInfo::ReadImageInfo(const QString& sFileName) {
    depth_ = 0;
    imageType_ = 0;
    height_ = 0;
    width_ = 0;
    // Only regular files: opening a FIFO would wait for a writer forever.
    if (!QFileInfo(sFileName).isFile())
        return;
    QFile f(sFileName);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.read(HeaderSize);
    f.close();
    ReadImageInfoFromBytes(bytes);
}

void clsImgInfo::ReadImageInfoFromBytes(const QByteArray& header) {
    depth_ = 0;
    imageType_ = 0;
    height_ = 0;
    width_ = 0;

    auto buf = std::make_unique<Header>();
    buf->fill(0);
    const size_t n = std::min<size_t>(static_cast<size_t>(header.size()), HeaderSize);
    if (n > 0)
        std::memcpy(buf->data(), header.constData(), n);
    const Header& b = *buf;

    if (b[0] == 137 && b[1] == 80 && b[2] == 78) {
        imageType_ = 3;
        const int bits = b[24];
        int depth = 0;
        switch (b[25]) {
        case 0: depth = bits; break;
        case 2: depth = 3 * bits; break;
        case 3: depth = 8; break;
        case 4: depth = 2 * bits; break;
        case 6: depth = 4 * bits; break;
        default: imageType_ = 0; break;
        }
        if (imageType_ == 3) {
            // Depths above 255 come only from damaged headers; the low 8 bits are kept.
            depth_ = static_cast<uint8_t>(depth & 0xFF);
            width_ = word(b[19], b[18]);
            height_ = word(b[23], b[22]);
        }
    } else if (b[0] == 71 && b[1] == 73 && b[2] == 70) {
        imageType_ = 1;
        width_ = word(b[6], b[7]);
        height_ = word(b[8], b[9]);
        depth_ = static_cast<uint8_t>((b[10] & 7) + 1);
    } else if (b[0] == 66 && b[1] == 77) {
        imageType_ = 4;
        width_ = word(b[18], b[19]);
        height_ = word(b[22], b[23]);
        depth_ = b[28];
    }
    if (imageType_ != 0)
        return;

    // JPEG: find the start-of-image marker, then walk the segments to a frame header.
    int i = 0;
    while (i <= LastSoiStart && !(b[i] == 255 && b[i + 1] == 216 && b[i + 2] == 255))
        ++i;
    if (i > LastSoiStart)
        return;
    int j = i + 2;
    while (j < WalkLimit) {
        if (b[j] == 255 && b[j + 1] != 255) {
            const uint8_t c = b[j + 1];
            if (isStartOfFrame(c)) {
                imageType_ = 2;
                height_ = word(b[j + 6], b[j + 5]);
                width_ = word(b[j + 8], b[j + 7]);
                depth_ = static_cast<uint8_t>((8 * b[j + 9]) & 0xFF);
                return;
            }
            // Any other marker: skip its segment; j lands on the segment's last byte.
            j += 1 + word(b[j + 3], b[j + 2]);
        } else {
            ++j;
        }
    }
}

}  // namespace calvex
