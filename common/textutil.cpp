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
    // The common value, a short plain whole number ("1", "45"), directly.
    if (!text.isEmpty() && text.size() <= 9) {
        qint64 whole = 0;
        bool digits = true;
        for (QChar c : text) {
            if (!isAsciiDigit(c)) {
                digits = false;
                break;
            }
            whole = whole * 10 + (c.unicode() - '0');
        }
        if (digits)
            return double(whole);
    }

    // Blanks, tabs and line feeds do not count anywhere in the text.
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isSkipped(c))
            s.append(c);
    }

    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H'))
            return readRadix(s, 2, 16);
        if (kind == QLatin1Char('O'))
            return readRadix(s, 2, 8);
        return 0;
    }

    // Collect the number in plain ASCII ("D" exponent as "e") and convert it
    // without the process locale getting a say in the decimal point.
    std::string num;
    qsizetype pos = 0;
    bool negative = false;
    if (pos < s.size() && (s.at(pos) == QLatin1Char('+') || s.at(pos) == QLatin1Char('-'))) {
        negative = s.at(pos) == QLatin1Char('-');
        ++pos;
    }
    qsizetype firstNonZero = -1;  // index in num of the first significant digit
    qsizetype pointAt = -1;       // index in num where the decimal point stands
    bool anyDigit = false;
    for (; pos < s.size(); ++pos) {
        const QChar c = s.at(pos);
        if (isAsciiDigit(c)) {
            if (firstNonZero < 0 && c != QLatin1Char('0'))
                firstNonZero = static_cast<qsizetype>(num.size());
            num.push_back(static_cast<char>(c.unicode()));
            anyDigit = true;
        } else if (c == QLatin1Char('.') && pointAt < 0) {
            pointAt = static_cast<qsizetype>(num.size());
            num.push_back('.');
        } else {
            break;
        }
    }
    if (!anyDigit)
        return 0;
    if (firstNonZero < 0)
        return negative ? -0.0 : 0.0;

    // Exponent: the letter only counts when digits follow (an optional sign between).
    long long exponent = 0;  // saturated, only used to tell overflow from underflow
    std::string expText;
    if (pos < s.size()) {
        const QChar e = s.at(pos).toUpper();
        if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
            qsizetype q = pos + 1;
            bool expNegative = false;
            if (q < s.size() && (s.at(q) == QLatin1Char('+') || s.at(q) == QLatin1Char('-'))) {
                expNegative = s.at(q) == QLatin1Char('-');
                ++q;
            }
            std::string digits;
            for (; q < s.size() && isAsciiDigit(s.at(q)); ++q) {
                digits.push_back(static_cast<char>(s.at(q).unicode()));
                if (exponent < 1000000000LL)
                    exponent = exponent * 10 + (s.at(q).unicode() - u'0');
            }
            if (!digits.empty()) {
                expText = (expNegative ? "e-" : "e") + digits;
                if (expNegative)
                    exponent = -exponent;
            } else {
                exponent = 0;
            }
        }
    }

    const std::string full = num + expText;
    double value = 0;
    const auto res = std::from_chars(full.data(), full.data() + full.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the first significant digit decides the side.
        const qsizetype intDigitsEnd = pointAt < 0 ? static_cast<qsizetype>(num.size()) : pointAt;
        long long magnitude = static_cast<long long>(intDigitsEnd - firstNonZero);
        if (pointAt >= 0 && firstNonZero > pointAt)
            magnitude += 1;  // "0.001": the point takes no digit position
        magnitude += exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (res.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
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
