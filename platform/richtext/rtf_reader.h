#pragma once
// RTF reader: turns RTF as word processors write it into a QTextDocument.
//
// It reads the header and code pages (\ansicpg, \fcharset, \cpg, \uN with
// \ucN), escapes and special characters, bold, italic, underline (every
// styled variant reads as underline), strike, fonts, sizes, colours,
// \up/\dn and \super/\sub, paragraph alignment, indents and spacing,
// bullets and numbering in the \pn form and the list-table form, pictures
// (PNG, JPEG, DIB, device bitmaps, WMF, EMF), fields by their result and
// objects by their result picture. Every other destination is skipped.
//
// The input comes from other programs: group depth, \bin and hex data and
// declared picture sizes are bounded, and truncated or unbalanced input
// reads as far as it goes. Nothing linked is fetched, no embedded object is
// instantiated.

#include "richtext/document_format.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace orv::richtext {

// Bounds on what a file may ask for.
constexpr int kMaxGroupDepth = 512;
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;

// True when the bytes begin with "{\rtf" (leading blanks allowed).
bool looksLikeRtf(const QByteArray& bytes);

struct RtfReadResult {
    bool ok = false;
    QString error;
    int pictures = 0;        // pictures placed
    int droppedPictures = 0; // pictures that could not be decoded or were refused
};

// Replaces the document's content with the RTF. A document that is not RTF
// at all fails with a reason and leaves the document empty.
RtfReadResult readRtf(const QByteArray& bytes, QTextDocument& doc);

} // namespace orv::richtext
