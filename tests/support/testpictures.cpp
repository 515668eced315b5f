// SPDX-License-Identifier: GPL-3.0-or-later
#include "testpictures.h"

#include <QPainter>

#include <cstdlib>

QImage TwoColourImage(const QSize& size) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    return image;
}

QString WriteTwoColourPicture(const TestFolder& dir, const QString& relative, const QSize& size,
                              const char* format) {
    const QString path = dir.write(relative, QByteArray());
    TwoColourImage(size).save(path, format);
    return path;
}

QByteArray BmpHeader(quint32 width, quint32 height, int bits) {
    QByteArray b("BM");
    b.resize(54, '\0');
    auto put = [&b](int at, quint32 v, int size) {
        for (int i = 0; i < size; ++i)
            b[at + i] = char(v >> (8 * i));
    };
    put(2, 54, 4);   // file size as far as the header goes
    put(10, 54, 4);  // pixel data right after the header
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    return b;
}

QByteArray TinyGif() {
    const unsigned char bytes[] = {
        'G', 'I', 'F', '8', '9', 'a',
        2, 0, 1, 0,           // 2 x 1
        0x80, 0, 0,           // a global table of two colours
        0xFF, 0, 0, 0, 0, 0xFF,
        ',', 0, 0, 0, 0, 2, 0, 1, 0, 0,  // the image, 2 x 1 at 0,0
        2,                    // LZW codes start at 2 bits (3 bits with clear and end)
        2, 0x44, 0x0A,        // clear, 0, 1, end
        0, ';'};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

bool NearColour(QRgb c, const QColor& wanted) {
    return std::abs(qRed(c) - wanted.red()) < 40 && std::abs(qGreen(c) - wanted.green()) < 40 &&
           std::abs(qBlue(c) - wanted.blue()) < 40;
}
