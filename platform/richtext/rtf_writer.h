#pragma once
// RTF writer: pure ASCII output (everything else as \'hh in cp1252 or \uN),
// font and colour tables of what is used, every run's formatting, \upN/\dnN
// for character offsets, bulleted and numbered paragraphs as lists of a list
// table (\lsN, \ilvlN for nested levels) with their number as \listtext
// for readers without list tables, and pictures as PNG (or their original PNG or
// JPEG bytes). Every paragraph ends with \par.

#include <QByteArray>

class QTextDocument;

namespace orv::richtext {

// The document positions from..to (to < 0: the end) as an RTF document.
QByteArray writeRtf(const QTextDocument& doc, int from = 0, int to = -1);

} // namespace orv::richtext
