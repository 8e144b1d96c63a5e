/*
 * Converts between a file's bytes and text, recording on reading the encoding and line end that
 * writing needs to reproduce the file. Decoding tries byte-order marks, then strict UTF-8, then
 * falls back to code page 1252. Encoding first settles the line ends in the text and then turns
 * its characters into bytes, so both steps depend on the same PlainTextFormat.
 */
#include "plain_text.h"

#include "richtext/codepage.h"
#include "richtext/text_map.h"

#include <QStringDecoder>

namespace orv::richtext {

namespace {

// The first CR or LF settles the answer for the whole text, so later line ends of another kind are
// not noticed.
LineEnd lineEndOf(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r'))
            return LineEnd::CrLf;
        if (text.at(i) == QLatin1Char('\n'))
            return LineEnd::Lf;
    }
    return LineEnd::Lf;
}

// Bytes 41 00 give U+0041 when little-endian. Surrogates are copied unit by unit without checking
// that they pair up.
QString decodeUtf16(QByteArrayView data, bool bigEndian)
{
    QString out;
    out.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const auto a = static_cast<unsigned char>(data[i]);
        const auto b = static_cast<unsigned char>(data[i + 1]);
        out += QChar(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    if (data.size() % 2) // a cut-off last unit
        out += QChar(QChar::ReplacementCharacter);
    return out;
}

} // namespace

QString decodePlainText(const QByteArray& bytes, PlainTextFormat* found)
{
    PlainTextFormat f;
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        f.encoding = TextEncoding::Utf16LE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), false);
    } else if (bytes.startsWith("\xFE\xFF")) {
        f.encoding = TextEncoding::Utf16BE;
        text = decodeUtf16(QByteArrayView(bytes).sliced(2), true);
    } else {
        QByteArrayView data(bytes);
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            f.utf8Bom = true;
            data = data.sliced(3);
        }
        // Stateless makes a sequence cut off at the end of the data an error instead of keeping it
        // for a next call, so such a file takes the fallback too.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8(data);
        if (utf8.hasError()) {
            f.encoding = TextEncoding::Cp1252;
            f.utf8Bom = false;
            // Decodes bytes, not data: a UTF-8 mark in front of invalid UTF-8 stays in the text as
            // three characters and is written back as such.
            text = decodeCodePage(bytes, 1252);
        }
    }
    f.lineEnd = lineEndOf(text);
    if (found)
        *found = f;
    return text;
}

QByteArray encodePlainText(const QTextDocument& doc, const PlainTextFormat& format)
{
    QString text = plainText(doc);
    const QString eol = format.lineEnd == LineEnd::Lf ? QStringLiteral("\n") : QStringLiteral("\r\n");
    // The text arrives with CR LF for paragraph marks, so only the LF format needs them replaced.
    if (format.lineEnd == LineEnd::Lf)
        text.replace(QLatin1String("\r\n"), eol);
    // A line break inside a paragraph ends a line of the file too.
    text.replace(QLatin1Char('\v'), eol);

    QByteArray out;
    switch (format.encoding) {
    case TextEncoding::Utf8:
        if (format.utf8Bom)
            out = "\xEF\xBB\xBF";
        out += text.toUtf8();
        break;
    case TextEncoding::Cp1252:
        out.reserve(text.size());
        for (const QChar c : text) {
            const int b = cp1252Byte(c);
            out.append(b >= 0 ? static_cast<char>(b) : '?');
        }
        break;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const bool big = format.encoding == TextEncoding::Utf16BE;
        out.reserve(text.size() * 2 + 2);
        out = big ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
        // Works on UTF-16 units, so a surrogate pair is written as two units in order. U+20AC
        // comes out as 20 AC big-endian and AC 20 little-endian.
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out.append(big ? hi : lo);
            out.append(big ? lo : hi);
        }
        break;
    }
    }
    return out;
}

} // namespace orv::richtext
