// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace calvex {

// Size, colour depth and format of a picture from its header only.
class clsImgInfo {
public:
    uint8_t Depth() const { return depth_; }
    int16_t ImageType() const { return imageType_; }  // 0 none, 1 GIF, 2 JPEG, 3 PNG, 4 BMP
    void ReadImageInfo(const QString& sFileName);
    int32_t Height() const { return height_; }
    int32_t Width() const { return width_; }

    // The same reading on bytes already in memory (at most 64 KiB are used).
    void ReadImageInfoFromBytes(const QByteArray& header);

private:
    uint8_t depth_ = 0;
    int16_t imageType_ = 0;
    int32_t height_ = 0;
    int32_t width_ = 0;
};

}  // namespace calvex
