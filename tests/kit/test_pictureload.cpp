// SPDX-License-Identifier: GPL-3.0-or-later
// Loading pictures to show them: stretched to a frame, and refused without
// decoding when the file is no picture, damaged, or absurdly large.
#include "pictureload.h"

#include "testfolder.h"
#include "testpictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace calvex;

namespace {

void appendBE32(QByteArray& b, quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char(v >> shift));
}

// The CRC-32 a PNG chunk ends with.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendChunk(QByteArray& png, const QByteArray& typeAndData) {
    appendBE32(png, typeAndData.size() - 4);
    png += typeAndData;
    appendBE32(png, crc32(typeAndData));
}

// A PNG of width x height, truecolour 8 bit, whose chunks are sound but
// whose pixel data is empty.
QByteArray pngHeader(quint32 width, quint32 height) {
    QByteArray header("IHDR");
    appendBE32(header, width);
    appendBE32(header, height);
    header.append("\x08\x02\0\0\0", 5);
    QByteArray b("\x89PNG\r\n\x1a\n", 8);
    appendChunk(b, header);
    appendChunk(b, "IDAT");
    appendChunk(b, "IEND");
    return b;
}

// Start of image, a baseline frame header of width x height with three
// components and the scan header: all a reader needs to tell the size.
QByteArray jpegHeader(int width, int height) {
    QByteArray b("\xFF\xD8\xFF\xC0\x00\x11\x08", 7);
    for (int v : {height, width}) {
        b.append(char(v >> 8));
        b.append(char(v & 0xFF));
    }
    b.append("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    b.append("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14);
    return b;
}

TEST(LoadPicture, StretchesEveryFormatTheDialogOffersToTheFrame) {
    TestFolder dir;
    const QSize frame(60, 90);  // taller than wide: the pictures are wide
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"bmp", WriteTwoColourPicture(dir, "a.bmp", QSize(100, 10), "BMP")},
        {"jpg", WriteTwoColourPicture(dir, "a.jpg", QSize(100, 10), "JPG")},
        {"png", WriteTwoColourPicture(dir, "a.png", QSize(100, 10), "PNG")},
        {"gif", dir.write("a.gif", TinyGif())},
        // The name does not decide the format.
        {"bmp named jpg", [&] {
             const QString p = WriteTwoColourPicture(dir, "b.bmp", QSize(100, 10), "BMP");
             QFile::rename(p, dir.filePath("b.jpg"));
             return dir.filePath("b.jpg");
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        const QImage image = LoadPicture(c.path, frame, &why);
        ASSERT_FALSE(image.isNull()) << why.toStdString();
        EXPECT_EQ(image.size(), frame);
        // Filled to every edge, each half keeping its colour.
        for (int y : {0, frame.height() / 2, frame.height() - 1}) {
            EXPECT_TRUE(NearColour(image.pixel(5, y), Qt::red)) << y;
            EXPECT_TRUE(NearColour(image.pixel(frame.width() - 6, y), Qt::blue)) << y;
        }
    }
    // Without a frame, the picture as it is.
    EXPECT_EQ(LoadPicture(cases[0].path).size(), QSize(100, 10));
}

TEST(LoadPicture, RefusesWhatCannotBeShown) {
    TestFolder dir;
    const QByteArray fullBmp = [] {
        QByteArray b;
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        TwoColourImage(QSize(64, 64)).save(&buffer, "BMP");
        return b;
    }();
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"empty path", QString()},
        {"missing", dir.filePath("none.bmp")},
        {"folder", dir.path()},
        {"text", dir.write("notes.jpg", "not a picture at all")},
        {"empty file", dir.write("empty.bmp", QByteArray())},
        {"header without pixels", dir.write("cut.bmp", BmpHeader(640, 480, 24))},
        {"no size", dir.write("zero.bmp", BmpHeader(0, 0, 24))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_TRUE(LoadPicture(c.path, QSize(241, 193), &why).isNull());
        EXPECT_FALSE(why.isEmpty());
    }

    // Sizes no school picture has, from damaged or hostile headers: a few
    // bytes that would ask for gigabytes are refused on the size alone.
    const struct {
        const char* name;
        QString path;
    } huge[] = {
        {"png", dir.write("huge.png", pngHeader(100000, 100000))},
        {"jpeg", dir.write("huge.jpg", jpegHeader(65000, 65000))},
        {"just over the bound", dir.write("over.bmp", BmpHeader(8193, 8192, 24))},
    };
    for (const auto& c : huge) {
        SCOPED_TRACE(c.name);
        QString why;
        EXPECT_TRUE(LoadPicture(c.path, QSize(241, 193), &why).isNull());
        EXPECT_TRUE(why.contains("too large")) << why.toStdString();
    }
    // Sparse: as long as its header says, without taking the room.
    EXPECT_TRUE(LoadPicture(dir.writeSparse("huge.bmp", BmpHeader(60000, 60000, 24),
                                            qint64(12) << 30),
                            QSize(241, 193))
                    .isNull());

    // A picture cut short shows what there is of it, at the frame's size.
    const QImage half = LoadPicture(dir.write("half.bmp", fullBmp.left(fullBmp.size() / 2)),
                                    QSize(241, 193));
    EXPECT_TRUE(half.isNull() || half.size() == QSize(241, 193));
}

#ifdef Q_OS_UNIX
TEST(LoadPicture, FifoUnderAPictureNameDoesNotHang) {
    TestFolder dir;
    const QString path = dir.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_TRUE(LoadPicture(path, QSize(10, 10)).isNull());
}
#endif

}  // namespace
