// SPDX-License-Identifier: GPL-3.0-or-later
#include "imginfo.h"

#include "testfolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <initializer_list>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using calvex::clsImgInfo;

namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

void putBE32(QByteArray& b, int at, quint32 v) {
    b[at] = char(v >> 24);
    b[at + 1] = char(v >> 16);
    b[at + 2] = char(v >> 8);
    b[at + 3] = char(v);
}

void putLE(QByteArray& b, int at, quint32 v, int size) {
    for (int i = 0; i < size; ++i)
        b[at + i] = char(v >> (8 * i));
}

// Signature, IHDR length and type, then width, height, bit depth, colour type.
QByteArray png(quint32 width, quint32 height, int bitDepth, int colourType) {
    QByteArray b = bytes({137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    b.resize(33, '\0');
    putBE32(b, 16, width);
    putBE32(b, 20, height);
    b[24] = char(bitDepth);
    b[25] = char(colourType);
    return b;
}

QByteArray gif(int width, int height, int flags) {
    QByteArray b("GIF89a");
    b.resize(13, '\0');
    putLE(b, 6, width, 2);
    putLE(b, 8, height, 2);
    b[10] = char(flags);
    return b;
}

QByteArray bmp(quint32 width, quint32 height, int bits) {
    QByteArray b("BM");
    b.resize(54, '\0');
    putLE(b, 14, 40, 4);
    putLE(b, 18, width, 4);
    putLE(b, 22, height, 4);
    putLE(b, 26, 1, 2);
    putLE(b, 28, bits, 2);
    return b;
}

QByteArray jpegSegment(int marker, const QByteArray& payload) {
    QByteArray s = bytes({0xFF, marker});
    const int length = payload.size() + 2;
    s.append(char(length >> 8));
    s.append(char(length & 0xFF));
    return s + payload;
}

QByteArray frameHeader(int marker, int width, int height, int components) {
    QByteArray p = bytes({8, height >> 8, height & 0xFF, width >> 8, width & 0xFF, components});
    for (int c = 0; c < components; ++c)
        p += bytes({c + 1, 0x11, 0});
    return jpegSegment(marker, p);
}

QByteArray jfifApp0() {
    return jpegSegment(0xE0, QByteArray("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
}

QByteArray jpeg(int width, int height, int components, int frameMarker = 0xC0) {
    return bytes({0xFF, 0xD8}) + jfifApp0() + frameHeader(frameMarker, width, height, components) +
           bytes({0xFF, 0xD9});
}

struct Info {
    int type, width, height, depth;
    bool operator==(const Info&) const = default;
};

void PrintTo(const Info& i, std::ostream* os) {
    *os << "type " << i.type << " " << i.width << "x" << i.height << " depth " << i.depth;
}

Info read(const QByteArray& header) {
    clsImgInfo img;
    img.ReadImageInfoFromBytes(header);
    return {img.ImageType(), img.Width(), img.Height(), img.Depth()};
}

TEST(ImgInfo, ZeroBeforeReadingAndForUnknownData) {
    clsImgInfo fresh;
    EXPECT_EQ(fresh.ImageType(), 0);
    EXPECT_EQ(fresh.Width(), 0);
    EXPECT_EQ(fresh.Height(), 0);
    EXPECT_EQ(fresh.Depth(), 0);
    EXPECT_EQ(read(QByteArray()), (Info{0, 0, 0, 0}));
    EXPECT_EQ(read("plain text, no picture"), (Info{0, 0, 0, 0}));
    EXPECT_EQ(read(QByteArray(70000, '\xFF')), (Info{0, 0, 0, 0}));
}

TEST(ImgInfo, PngColourTypes) {
    const struct {
        int bitDepth, colourType;
        Info expected;
    } cases[] = {
        {8, 6, {3, 640, 480, 32}},  {4, 3, {3, 640, 480, 8}},   {16, 0, {3, 640, 480, 16}},
        {8, 2, {3, 640, 480, 24}},  {16, 2, {3, 640, 480, 48}}, {8, 4, {3, 640, 480, 16}},
        {1, 0, {3, 640, 480, 1}},   {16, 6, {3, 640, 480, 64}},
        // Damaged headers: depths past 255 keep their low 8 bits.
        {100, 2, {3, 640, 480, 300 & 0xFF}}, {200, 6, {3, 640, 480, 800 & 0xFF}},
        // Unknown colour type: not a PNG, and no JPEG either.
        {8, 5, {0, 0, 0, 0}}, {8, 7, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(png(640, 480, c.bitDepth, c.colourType)), c.expected)
            << "bit depth " << c.bitDepth << " colour type " << c.colourType;
}

TEST(ImgInfo, SizesKeepTheirLow16Bits) {
    EXPECT_EQ(read(png(70000, 65535, 8, 2)), (Info{3, 70000 & 0xFFFF, 65535, 24}));
    EXPECT_EQ(read(bmp(70000, 480, 24)), (Info{4, 70000 & 0xFFFF, 480, 24}));
    EXPECT_EQ(read(gif(65535, 40000, 0)), (Info{1, 65535, 40000, 1}));
    EXPECT_EQ(read(jpeg(65535, 50000, 3)), (Info{2, 65535, 50000, 24}));
}

TEST(ImgInfo, GifAndBmp) {
    EXPECT_EQ(read(gif(320, 200, 0xF7)), (Info{1, 320, 200, 8}));
    EXPECT_EQ(read(gif(320, 200, 0xF0)), (Info{1, 320, 200, 1}));
    EXPECT_EQ(read(gif(1, 1, 0x03)), (Info{1, 1, 1, 4}));
    EXPECT_EQ(read(QByteArray("GIF")), (Info{1, 0, 0, 1}));  // short file: zeros behind
    EXPECT_EQ(read(bmp(640, 480, 24)), (Info{4, 640, 480, 24}));
    EXPECT_EQ(read(bmp(16, 16, 1)), (Info{4, 16, 16, 1}));
    EXPECT_EQ(read(bmp(16, 0xFFFFFFF0u, 32)), (Info{4, 16, 0xFFF0, 32}));  // top-down height
}

TEST(ImgInfo, JpegFrames) {
    EXPECT_EQ(read(jpeg(800, 600, 3)), (Info{2, 800, 600, 24}));
    EXPECT_EQ(read(jpeg(800, 600, 1)), (Info{2, 800, 600, 8}));
    EXPECT_EQ(read(jpeg(10, 20, 4, 0xC2)), (Info{2, 10, 20, 32}));  // progressive, CMYK
    for (int marker : {0xC1, 0xC3, 0xC5, 0xC6, 0xC7, 0xC9, 0xCA, 0xCB, 0xCD, 0xCE, 0xCF})
        EXPECT_EQ(read(jpeg(5, 6, 3, marker)).type, 2) << marker;
    // Not frame headers: DHT, JPG extension, DAC are skipped as segments.
    for (int marker : {0xC4, 0xC8, 0xCC})
        EXPECT_EQ(read(jpeg(5, 6, 3, marker)).type, 0) << marker;
    // 32 components make a depth of 256: only its low 8 bits remain.
    EXPECT_EQ(read(jpeg(5, 6, 32)), (Info{2, 5, 6, 0}));
}

TEST(ImgInfo, JpegMarkerWalk) {
    const QByteArray frame = frameHeader(0xC0, 1024, 768, 3);
    // Several segments before the frame, a long comment among them.
    QByteArray withSegments = bytes({0xFF, 0xD8}) + jfifApp0() +
                              jpegSegment(0xFE, QByteArray(3000, '\xFF')) +
                              jpegSegment(0xDB, QByteArray(64, '\1')) + frame;
    EXPECT_EQ(read(withSegments), (Info{2, 1024, 768, 24}));

    // A few hundred bytes of something else in front.
    QByteArray junk(300, 'j');
    junk[100] = char(0xFF);
    EXPECT_EQ(read(junk + jpeg(1024, 768, 1)), (Info{2, 1024, 768, 8}));

    // Fill bytes (FF FF ...) before a marker are stepped over.
    EXPECT_EQ(read(bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xFF}) + frame.mid(1)), (Info{2, 1024, 768, 24}));

    // A frame hidden inside a segment is not seen: the walk jumps over it.
    QByteArray hidden = bytes({0xFF, 0xD8}) + jpegSegment(0xE1, frame) + bytes({0xFF, 0xD9});
    EXPECT_EQ(read(hidden), (Info{0, 0, 0, 0}));

    // Start of image but no frame at all.
    EXPECT_EQ(read(bytes({0xFF, 0xD8, 0xFF, 0xD9})), (Info{0, 0, 0, 0}));
}

TEST(ImgInfo, SixtyFourKilobyteWindow) {
    const QByteArray pic = jpeg(33, 44, 3);
    // Found while the frame marker stands below index 65525, even when the
    // file goes on past the window.
    const struct {
        int at, type;
    } places[] = {{65000, 2}, {65500, 2}, {65504, 2}, {65505, 0}, {65510, 0}};
    for (const auto& p : places) {
        QByteArray data(p.at, 'x');
        data += pic;
        EXPECT_EQ(read(data).type, p.type) << p.at;
    }
    QByteArray lastStart(65524, 'x');
    lastStart += bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 9, 0, 7, 3});
    EXPECT_EQ(read(lastStart), (Info{0, 0, 0, 0}));  // j = 65526 is past the walk's end
    QByteArray tooLate(65525, 'x');
    tooLate += jpeg(1, 1, 1);
    EXPECT_EQ(read(tooLate).type, 0);

    // A frame at the walk's last position: its fields lie in the window.
    QByteArray edge(65520, 'x');
    edge += bytes({0xFF, 0xD8, 0xFF, 0xC0, 0, 17, 8, 0, 9, 0, 7, 3});
    EXPECT_EQ(read(edge), (Info{2, 7, 9, 24}));
    // The rest of the frame lies beyond the file: the buffer's zeros are read.
    EXPECT_EQ(read(edge.left(65530)), (Info{2, 0, 9, 0}));

    // Segment lengths that jump out of the window end the walk.
    QByteArray longJump = bytes({0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF}) + QByteArray(70000, '\0');
    EXPECT_EQ(read(longJump), (Info{0, 0, 0, 0}));
}

TEST(ImgInfo, ReadsFilesAndResetsBetweenReads) {
    TestFolder dir;
    clsImgInfo img;
    img.ReadImageInfo(dir.write("a.png", png(12, 34, 8, 6)));
    EXPECT_EQ(img.ImageType(), 3);
    EXPECT_EQ(img.Width(), 12);
    EXPECT_EQ(img.Height(), 34);
    EXPECT_EQ(img.Depth(), 32);

    img.ReadImageInfo(dir.filePath("missing.jpg"));
    EXPECT_EQ(img.ImageType(), 0);
    EXPECT_EQ(img.Width(), 0);
    EXPECT_EQ(img.Height(), 0);
    EXPECT_EQ(img.Depth(), 0);

    img.ReadImageInfo(dir.write("b.jpg", QByteArray(100000, 'x') + jpeg(5, 5, 3)));
    EXPECT_EQ(img.ImageType(), 0);  // beyond the first 64 KiB
    img.ReadImageInfo(dir.write("c.jpg", jpeg(5, 6, 3) + QByteArray(100000, 'x')));
    EXPECT_EQ(img.ImageType(), 2);
    img.ReadImageInfo(dir.path());  // a folder reads as nothing
    EXPECT_EQ(img.ImageType(), 0);
}

#ifdef Q_OS_UNIX
TEST(ImgInfo, FifoUnderAPictureNameDoesNotHang) {
    TestFolder dir;
    const QString path = dir.filePath("pipe.jpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    clsImgInfo img;
    img.ReadImageInfo(path);
    EXPECT_EQ(img.ImageType(), 0);
    EXPECT_EQ(img.Width(), 0);
}
#endif

}  // namespace
