/*
 * Converts between doubles, integers and text by the rules of Basic. Every integer conversion goes
 * through roundHalfEven and convertRounded, and IntDiv and toIntClamped build on CLng. NumText
 * makes the plain number text that Str then adjusts, while Val reads text back and also serves
 * TextToBool. Formatting and parsing rest on to_chars and from_chars, which ignore the locale; the
 * one fallback to strtod names the C locale itself.
 */
#include "basic/basic.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace orv::basic {

double roundHalfEven(double v)
{
    if (!std::isfinite(v))
        return v;
    const double fl = std::floor(v);
    // The difference from the floor lies in [0, 1) for negative values too, so one set of tests
    // serves both signs. A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 has
    // floor -3, which is odd, so it gives -2.
    const double diff = v - fl;
    if (diff < 0.5)
        return fl;
    if (diff > 0.5)
        return fl + 1.0;
    return std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
}

namespace {
template <typename T>
T convertRounded(double v, bool* ok)
{
    // NaN is caught first because it would pass both range tests below and reach a cast that is
    // undefined for it.
    if (std::isnan(v)) {
        if (ok) *ok = false;
        return 0;
    }
    // The range is tested after rounding, so for 16 bits 32767.4 fits, while 32767.5 rounds to
    // 32768 and is clamped to 32767 with `ok` false. Infinities pass through the rounding and are
    // clamped the same way.
    const double r = roundHalfEven(v);
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
    if (r < lo) {
        if (ok) *ok = false;
        return std::numeric_limits<T>::min();
    }
    if (r > hi) {
        if (ok) *ok = false;
        return std::numeric_limits<T>::max();
    }
    if (ok) *ok = true;
    return static_cast<T>(r);
}
} // namespace

std::int16_t CInt(double v, bool* ok) { return convertRounded<std::int16_t>(v, ok); }
std::int32_t CLng(double v, bool* ok) { return convertRounded<std::int32_t>(v, ok); }

std::int32_t toIntClamped(double v, std::int32_t lo, std::int32_t hi)
{
    // NaN becomes 0 here and is then moved into the range like any other value, so with `lo` at 1
    // the result is 1.
    const std::int32_t r = CLng(v);
    return r < lo ? lo : (r > hi ? hi : r);
}

double Int(double v) { return std::floor(v); }
double Fix(double v) { return std::trunc(v); }

std::int32_t IntDiv(double a, double b, bool* ok)
{
    // Both operands are rounded before dividing: 7.5 and 2.5 become 8 and 2, giving 4. The zero
    // test therefore looks at the rounded divisor, and 0.4 counts as zero.
    const std::int32_t ia = CLng(a);
    const std::int32_t ib = CLng(b);
    if (ib == 0) {
        if (ok) *ok = false;
        return 0;
    }
    if (ok) *ok = true;
    // The true quotient, 2147483648, does not fit in 32 bits and the division would be undefined,
    // so the largest value is returned, with `ok` still true.
    if (ia == std::numeric_limits<std::int32_t>::min() && ib == -1)
        return std::numeric_limits<std::int32_t>::max();
    return ia / ib;
}

QString NumText(long long v) { return QString::number(v); }

QString NumText(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    // Also catches negative zero, which would otherwise print as "-0".
    if (v == 0.0)
        return QStringLiteral("0");
    // Basic prints at most 15 significant digits for a Double.
    char buf[64];
    // Fifteen digits hide binary noise: 0.1 + 0.2 prints as "0.3". The buffer is larger than the
    // longest such text, so the error code need not be looked at.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, res.ptr);
    // Trim trailing zeros of a fraction ("2.50000" cannot come from %g, but
    // "1e+20" style exponents are rewritten the Basic way: "1E+20").
    auto epos = s.find('e');
    std::string mant = epos == std::string::npos ? s : s.substr(0, epos);
    std::string expo = epos == std::string::npos ? std::string() : s.substr(epos + 1);
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0')
            mant.pop_back();
        if (!mant.empty() && mant.back() == '.')
            mant.pop_back();
    }
    if (!expo.empty()) {
        char sign = '+';
        if (expo[0] == '+' || expo[0] == '-') {
            sign = expo[0];
            expo.erase(0, 1);
        }
        // Keeps the exponent at two digits or more: "1e-05" becomes "1E-05" and "1e+100" becomes
        // "1E+100".
        while (expo.size() > 2 && expo[0] == '0')
            expo.erase(0, 1);
        if (expo.size() < 2)
            expo.insert(0, "0");
        mant += 'E';
        mant += sign;
        mant += expo;
    }
    return QString::fromLatin1(mant.c_str());
}

QString Str(long long v)
{
    QString t = NumText(v);
    return v >= 0 ? QLatin1Char(' ') + t : t;
}

QString Str(double v)
{
    QString t = NumText(v);
    // Str leaves out the zero before the point (" .5", "-.25"); CStr keeps it.
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return (v >= 0 || std::isnan(v)) ? QLatin1Char(' ') + t : t;
}

namespace {
// Returns -1 for anything that is not a digit of the given base, so "9" ends an octal number.
int digitIn(QChar c, int base)
{
    int d = -1;
    if (c >= u'0' && c <= u'9')
        d = c.unicode() - u'0';
    else if (c.toUpper() >= u'A' && c.toUpper() <= u'F')
        d = c.toUpper().unicode() - u'A' + 10;
    return d < base ? d : -1;
}
} // namespace

// Tries the "&" forms first, then gathers a cleaned copy of the decimal number in `num` and has
// from_chars convert that. An "&" that starts no known form falls through, finds no digits and
// gives 0.
double Val(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skipBlanks = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
            ++i;
    };
    skipBlanks();
    if (i + 1 < n && text[i] == u'&') {
        const QChar k = text[i + 1].toUpper();
        int base = 0;
        qsizetype j = i + 2;
        if (k == u'H')
            base = 16;
        else if (k == u'O')
            base = 8;
        else if (k.isDigit()) {
            base = 8;
            j = i + 1;
        }
        if (base) {
            unsigned long long acc = 0;
            bool any = false;
            for (; j < n; ++j) {
                const int d = digitIn(text[j], base);
                if (d < 0)
                    break;
                acc = acc * base + static_cast<unsigned>(d);
                any = true;
                if (acc > 0xFFFFFFFFull)
                    break;
            }
            if (!any)
                return 0;
            // Hex and octal literals of up to 16 bits are Integers, longer
            // ones Longs; both are two's complement as Basic reads them.
            if (acc <= 0xFFFF)
                return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint16_t>(acc)));
            return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(acc)));
        }
    }
    std::string num;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        num += static_cast<char>(text[i].unicode());
        ++i;
    }
    // Only the first point is taken, so "1.2.3" reads as 1.2.
    bool digits = false, point = false;
    // Basic also skips blanks inside a number ("1 2" is 12).
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            num += static_cast<char>(c.unicode());
            digits = true;
        } else if (c == u'.' && !point) {
            num += '.';
            point = true;
        } else if (c == u' ' || c == u'\t') {
            continue;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
        qsizetype j = i + 1;
        // from_chars knows no "d" exponent, so either letter is stored as "e". The exponent is
        // added only when it has digits: "1e+" reads as 1, and "2d3" as 2000.
        std::string ex = "e";
        if (j < n && (text[j] == u'+' || text[j] == u'-')) {
            ex += static_cast<char>(text[j].unicode());
            ++j;
        }
        bool expDigits = false;
        while (j < n && text[j] >= u'0' && text[j] <= u'9') {
            ex += static_cast<char>(text[j].unicode());
            ++j;
            expDigits = true;
        }
        if (expDigits)
            num += ex;
    }
    double out = 0;
    const char* b = num.c_str();
    // from_chars accepts a leading minus but not a plus.
    if (*b == '+')
        ++b;
    auto res = std::from_chars(b, num.c_str() + num.size(), out);
    if (res.ec == std::errc::result_out_of_range) {
        // Out of range either way: too small to hold reads as 0 (or the
        // nearest denormal), too large as the largest Double. strtod in the
        // C locale tells the two apart.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
        const double v = cLocale ? strtod_l(num.c_str(), nullptr, cLocale) : HUGE_VAL;
        if (!std::isinf(v))
            return v;
        // The sign is still in `num`, so "-1e999" gives the most negative Double rather than an
        // infinity.
        return num[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
    }
    return out;
}

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

bool TextToBool(QStringView text, bool defaultValue)
{
    const QString t = text.trimmed().toString();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Only text that begins like a number goes to Val, so "-1" is true and "0" false. Other words
    // give the default instead of the 0 that Val would return.
    if (!t.isEmpty() && (t[0].isDigit() || t[0] == u'-' || t[0] == u'+' || t[0] == u'.'))
        return Val(t) != 0;
    return defaultValue;
}

} // namespace orv::basic
