#pragma once
// Single- and double-byte Windows code pages, as RTF files name them
// (\ansicpg, \fcharset, \cpg). Code page 1252 is built in; the others go
// through the C library's converters. Bytes a converter rejects come out
// one for one as their cp1252 characters, so nothing read is dropped.

#include <QByteArray>
#include <QString>

namespace orv::richtext {

// The code page an RTF \fcharset number stands for; 0 when the number means
// "use the document's code page".
int codePageOfCharset(int charset);

// Decodes bytes of the given code page (0 or unknown: 1252).
QString decodeCodePage(const QByteArray& bytes, int codePage);

// The cp1252 character of one byte (0x80..0x9F map to the printed
// characters; the five unassigned bytes map to the C1 controls).
QChar cp1252Char(unsigned char byte);
// The cp1252 byte of a character, or -1 when cp1252 has none.
int cp1252Byte(QChar c);

} // namespace orv::richtext
