#include "codepage.h"

#include "cp1250.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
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
    std::array<std::pair<char16_t, unsigned char>, 128> fromUnicode{};  // sorted by char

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
            fromUnicode[b - 128] = {toUnicode[b], static_cast<unsigned char>(b)};
        std::sort(fromUnicode.begin(), fromUnicode.end());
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

QString DecodeText(const QByteArray& bytes) {
    if (HasUtf8Bom(bytes.constData(), bytes.size()))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    return DecodeCp1250(bytes.constData(), bytes.size());
}

bool AppendCp1250(QByteArray& out, QStringView text) {
    const auto& rev = tables().fromUnicode;
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            dst[i] = char(u);
            continue;
        }
        const auto it = std::lower_bound(rev.begin(), rev.end(), std::make_pair(u, static_cast<unsigned char>(0)));
        if (it == rev.end() || it->first != u)
            return false;
        dst[i] = char(it->second);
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
