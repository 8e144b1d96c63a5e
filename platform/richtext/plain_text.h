#pragma once
// Plain-text files as the rich-text box reads and writes them: the encoding
// and line end a file uses are found on reading and can be written again,
// so that a plain-text file opened and saved comes back byte for byte.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace orv::richtext {

enum class TextEncoding { Utf8, Cp1252, Utf16LE, Utf16BE };
enum class LineEnd { CrLf, Lf };

struct PlainTextFormat {
    TextEncoding encoding = TextEncoding::Utf8;
    bool utf8Bom = false; // UTF-16 is always read and written with its byte-order mark
    LineEnd lineEnd = LineEnd::CrLf;
    bool operator==(const PlainTextFormat&) const = default;
};

// Decodes a file's bytes: a UTF-8 or UTF-16 byte-order mark decides, else
// valid UTF-8 is UTF-8 and anything else cp1252 (each byte one character,
// so nothing is lost). `found` gets the encoding and the first line end
// (LF when the file has none; a lone CR counts as CR LF).
QString decodePlainText(const QByteArray& bytes, PlainTextFormat* found = nullptr);

// The document as a plain-text file: paragraphs and line breaks end with
// the format's line end, pictures are left out, and characters cp1252 has
// no byte for become "?".
QByteArray encodePlainText(const QTextDocument& doc, const PlainTextFormat& format);

} // namespace orv::richtext
