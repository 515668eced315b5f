// SPDX-License-Identifier: GPL-3.0-or-later
#include "textutil.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace calvex {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// Characters the number reading skips wherever they stand.
bool isSkipped(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int v = -1;
    if (u >= u'0' && u <= u'9')
        v = u - u'0';
    else if (u >= u'a' && u <= u'f')
        v = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        v = u - u'A' + 10;
    return (v >= 0 && v < base) ? v : -1;
}

// Whole number in base 16 or 8; grows to infinity instead of wrapping.
double readRadix(const QString& s, qsizetype pos, int base) {
    double value = 0;
    for (; pos < s.size(); ++pos) {
        const int d = digitValue(s.at(pos), base);
        if (d < 0)
            break;
        value = value * base + d;
    }
    return value;
}

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// A short plain whole number ("1", "45"), the common value, read directly.
bool shortWholeNumber(const QString& text, double* value) {
    if (text.isEmpty() || text.size() > 9)
        return false;
    qint64 whole = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        whole = whole * 10 + (c.unicode() - '0');
    }
    *value = double(whole);
    return true;
}

// Blanks, tabs and line feeds do not count anywhere in the text.
QString withoutSkipped(const QString& text) {
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isSkipped(c))
            s.append(c);
    }
    return s;
}

// The sign and the digits with at most one decimal point, in plain ASCII.
struct Mantissa {
    std::string Text;
    bool Negative = false;
    bool AnyDigit = false;
    qsizetype FirstNonZero = -1;  // index in Text of the first significant digit
    qsizetype PointAt = -1;       // index in Text where the decimal point stands
};

Mantissa readMantissa(const QString& s, qsizetype* pos) {
    Mantissa m;
    if (*pos < s.size() && (s.at(*pos) == QLatin1Char('+') || s.at(*pos) == QLatin1Char('-'))) {
        m.Negative = s.at(*pos) == QLatin1Char('-');
        ++*pos;
    }
    for (; *pos < s.size(); ++*pos) {
        const QChar c = s.at(*pos);
        if (isAsciiDigit(c)) {
            if (m.FirstNonZero < 0 && c != QLatin1Char('0'))
                m.FirstNonZero = static_cast<qsizetype>(m.Text.size());
            m.Text.push_back(static_cast<char>(c.unicode()));
            m.AnyDigit = true;
        } else if (c == QLatin1Char('.') && m.PointAt < 0) {
            m.PointAt = static_cast<qsizetype>(m.Text.size());
            m.Text.push_back('.');
        } else {
            break;
        }
    }
    return m;
}

// The exponent at pos as from_chars reads it ("e-12"; "D" counts as "E"), or
// "" when the letter has no digits after it (an optional sign between).
// *exponent gets its value, saturated: it only tells overflow from underflow.
std::string readExponent(const QString& s, qsizetype pos, long long* exponent) {
    *exponent = 0;
    if (pos >= s.size())
        return std::string();
    const QChar e = s.at(pos).toUpper();
    if (e != QLatin1Char('E') && e != QLatin1Char('D'))
        return std::string();
    qsizetype q = pos + 1;
    bool negative = false;
    if (q < s.size() && (s.at(q) == QLatin1Char('+') || s.at(q) == QLatin1Char('-'))) {
        negative = s.at(q) == QLatin1Char('-');
        ++q;
    }
    std::string digits;
    long long value = 0;
    for (; q < s.size() && isAsciiDigit(s.at(q)); ++q) {
        digits.push_back(static_cast<char>(s.at(q).unicode()));
        if (value < 1000000000LL)
            value = value * 10 + (s.at(q).unicode() - u'0');
    }
    if (digits.empty())
        return std::string();
    *exponent = negative ? -value : value;
    return (negative ? "e-" : "e") + digits;
}

// The number's size without its sign, converted without the process locale
// getting a say in the decimal point; beyond double's range, infinity or 0
// by the decimal magnitude of the first significant digit.
double decimalValue(const Mantissa& m, const std::string& exponentText, long long exponent) {
    const std::string full = m.Text + exponentText;
    double value = 0;
    const auto res = std::from_chars(full.data(), full.data() + full.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        const qsizetype intDigitsEnd = m.PointAt < 0 ? static_cast<qsizetype>(m.Text.size()) : m.PointAt;
        long long magnitude = static_cast<long long>(intDigitsEnd - m.FirstNonZero);
        if (m.PointAt >= 0 && m.FirstNonZero > m.PointAt)
            magnitude += 1;  // "0.001": the point takes no digit position
        magnitude += exponent;
        return magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return res.ec == std::errc() ? value : 0;
}

}  // namespace

QString ExtractFileName(const QString& path) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isSeparator(path.at(i)))
            return path.mid(i + 1);
    }
    return path;
}

QString ExtractFilePath(const QString& path) {
    return path.left(path.size() - ExtractFileName(path).size());
}

QString CutExtension(const QString& fName) {
    const qsizetype p = fName.lastIndexOf(QLatin1Char('.'));
    return p < 0 ? QString() : fName.left(p);
}

QString parse(const QString& sString, int iReq, const QString& sDelim) {
    if (iReq < 1)
        return QString();
    const QString d = sDelim.isEmpty() ? QStringLiteral(",") : sDelim;
    const QString rest = sString + d;
    // The remaining text is rest.mid(start); positions avoid copying it.
    qsizetype start = 0;
    for (int i = 1; i <= iReq; ++i) {
        const qsizetype p = rest.indexOf(d, start);
        if (p < 0)
            return rest.mid(start);
        if (i == iReq)
            return rest.mid(start, p - start);
        if (p == rest.size() - 1)  // the delimiter starts at the last character
            return QString();
        start = p + d.size();
    }
    return QString();
}

double LeadingNumber(const QString& text) {
    double value = 0;
    if (shortWholeNumber(text, &value))
        return value;

    const QString s = withoutSkipped(text);
    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H'))
            return readRadix(s, 2, 16);
        if (kind == QLatin1Char('O'))
            return readRadix(s, 2, 8);
        return 0;
    }

    qsizetype pos = 0;
    const Mantissa m = readMantissa(s, &pos);
    if (!m.AnyDigit)
        return 0;
    if (m.FirstNonZero < 0)
        return m.Negative ? -0.0 : 0.0;
    long long exponent = 0;
    const std::string exponentText = readExponent(s, pos, &exponent);
    value = decimalValue(m, exponentText, exponent);
    return m.Negative ? -value : value;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value))
        return value;
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5)
        return lower + 1;
    if (diff < 0.5)
        return lower;
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

namespace {

template <typename Int>
std::optional<Int> toWhole(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = RoundHalfEven(value);
    if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
        r > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(r);
}

}  // namespace

std::optional<qint16> ToInt16(double value) {
    return toWhole<qint16>(value);
}

std::optional<qint32> ToInt32(double value) {
    return toWhole<qint32>(value);
}

QString LeftCharacters(const QString& text, qsizetype keep) {
    if (text.size() <= keep)
        return text;
    if (keep <= 0)
        return QString();
    if (text.at(keep - 1).isHighSurrogate() && text.at(keep).isLowSurrogate())
        --keep;
    return text.left(keep);
}

QStringView TrimmedBlanks(QStringView text) {
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

QString TrimBlanks(const QString& s) {
    const QStringView t = TrimmedBlanks(s);
    return t.size() == s.size() ? s : t.toString();
}

}  // namespace calvex
