/*
 * Turns code page bytes into QString text and maps single characters to and from cp1252.
 * decodeCodePage picks the route: a table lookup for 0 and 1252, iconv for other numbers. The
 * cp1252 table is also the fallback, both for a page iconv does not know and for single bytes it
 * rejects.
 */
#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace orv::richtext {

namespace {

// 0x80..0x9F of cp1252; unassigned bytes stay their C1 code.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decode1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes)
        out.append(cp1252Char(static_cast<unsigned char>(ch)));
    return out;
}

QString decodeIconv(const QByteArray& bytes, int codePage)
{
    // Page 932 becomes "CP932"; 10000 needs a name of its own.
    const QByteArray name = codePage == 10000 ? QByteArray("MACINTOSH")
                                              : "CP" + QByteArray::number(codePage);
    // The byte order is spelled out so that no byte order mark is put before the text; fromUtf16
    // below then reads the units in the host's order.
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return decode1252(bytes);
    QString out;
    std::vector<char> buf(static_cast<size_t>(bytes.size()) * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        // iconv moves `in` and `inLeft` past what it converted, even when it stops early, so the
        // good part is appended before the error is looked at.
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(buf.data()),
                                      static_cast<qsizetype>((buf.size() - oLeft) / 2)));
        if (r == static_cast<size_t>(-1) && inLeft > 0) {
            // Each round starts with the whole buffer free again, so a full one only means another
            // round.
            if (errno == E2BIG)
                continue;
            // An invalid or incomplete byte: keep it as its cp1252 character.
            out.append(cp1252Char(static_cast<unsigned char>(*in)));
            // Stepping over one byte restarts the converter at the next and keeps the loop from
            // stalling.
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;
    case 2: return 1252; // symbol fonts: bytes pass through as cp1252 characters
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    // decodeCodePage reads 0 as 1252, so a caller that wants the document's page must put it in
    // first.
    default: return 0;
    }
}

QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHigh1252[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

// The inverse of cp1252Char: U+20AC is found at index 0 and gives 0x80. U+0081 gives 0x81 because
// the table holds it, but U+0080 is not in the table and gives -1.
int cp1252Byte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == u)
            return 0x80 + i;
    return -1;
}

QString decodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == 0 || codePage == 1252)
        return decode1252(bytes);
    return decodeIconv(bytes, codePage);
}

} // namespace orv::richtext
