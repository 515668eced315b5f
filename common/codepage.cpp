// SPDX-License-Identifier: GPL-3.0-or-later
#include "codepage.h"

#include "cp1250.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace calvex {

namespace {

constexpr char Utf8Bom[] = "\xEF\xBB\xBF";

// One table for every decode and encode: large files are decoded value by
// value, and a table lookup per byte is far cheaper than a converter call.
// The table comes from the platform's converter, which maps the five bytes
// the code page leaves undefined to U+0081 and friends, so it is one to one.
struct Cp1250Tables {
    std::array<char16_t, 256> toUnicode{};
    // Byte of each character from U+0080 up; 0 where the code page has none.
    std::array<unsigned char, 0x10000> fromUnicode{};

    Cp1250Tables() {
        QStringDecoder probe("windows-1250");
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            char16_t u = char16_t(b);  // identity when the converter is missing
            if (probe.isValid()) {
                QStringDecoder dec("windows-1250");
                const QString s = dec.decode(QByteArrayView(&c, 1));
                if (s.size() == 1 && !dec.hasError())
                    u = s.at(0).unicode();
            }
            toUnicode[b] = u;
        }
        for (int b = 128; b < 256; ++b)
            if (toUnicode[b] >= 0x80)
                fromUnicode[toUnicode[b]] = static_cast<unsigned char>(b);
    }
};

const Cp1250Tables& tables() {
    static const Cp1250Tables t;
    return t;
}

}  // namespace

QString DecodeCp1250(const char* data, qsizetype size) {
    if (size <= 0)
        return QString();
    const auto& map = tables().toUnicode;
    QString out(size, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    const auto* src = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = map[src[i]];
    return out;
}

bool HasUtf8Bom(const char* data, qsizetype size) {
    return size >= 3 && data[0] == Utf8Bom[0] && data[1] == Utf8Bom[1] && data[2] == Utf8Bom[2];
}

QByteArray Utf16AsUtf8(const QByteArray& bytes) {
    if (bytes.size() < 2)
        return QByteArray();
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    QStringDecoder::Encoding encoding;
    if (b0 == 0xFF && b1 == 0xFE)
        encoding = QStringDecoder::Utf16LE;
    else if (b0 == 0xFE && b1 == 0xFF)
        encoding = QStringDecoder::Utf16BE;
    else
        return QByteArray();
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
    return QByteArray(Utf8Bom) + text.toUtf8();
}

QString DecodeText(const QByteArray& bytes) {
    if (const QByteArray utf8 = Utf16AsUtf8(bytes); !utf8.isNull())
        return QString::fromUtf8(utf8.constData() + 3, utf8.size() - 3);
    if (HasUtf8Bom(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return DecodeCp1250(bytes.constData(), bytes.size());
}

bool AppendCp1250(QByteArray& out, QStringView text) {
    static const auto& rev = tables().fromUnicode;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    const char16_t* src = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Most of a test is ASCII: four characters at a time where they are.
        if (i + 4 <= n) {
            quint64 four;
            std::memcpy(&four, src + i, sizeof four);
            if (!(four & 0xFF80FF80FF80FF80ull)) {
                dst[i] = char(src[i]);
                dst[i + 1] = char(src[i + 1]);
                dst[i + 2] = char(src[i + 2]);
                dst[i + 3] = char(src[i + 3]);
                i += 4;
                continue;
            }
        }
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[i++] = char(u);
            continue;
        }
        const unsigned char b = rev[u];
        if (b == 0)
            return false;
        dst[i++] = char(b);
    }
    return true;
}

QByteArray EncodeCp1250(const QString& text, bool* ok) {
    QByteArray out;
    const bool encoded = AppendCp1250(out, text);
    if (ok)
        *ok = encoded;
    return encoded ? out : QByteArray();
}

QByteArray EncodeForFile(const QString& text) {
    bool ok = false;
    QByteArray bytes = EncodeCp1250(text, &ok);
    if (ok)
        return bytes;
    return QByteArray(Utf8Bom) + text.toUtf8();
}

}  // namespace calvex
