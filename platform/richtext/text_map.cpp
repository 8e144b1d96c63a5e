/*
 * Turns a document into plain text and translates positions between the two. TextMap::rebuild
 * walks the blocks once and records where each starts in the document and in the text; textPos and
 * docPos then answer by binary search over those records, without the document. The records are a
 * snapshot, so rebuild must run before the first lookup and again after the document changes.
 */
#include "text_map.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace orv::richtext {

QString plainText(const QTextDocument& doc, int from, int to)
{
    const int end = qMax(0, doc.characterCount() - 1);
    if (to < 0 || to > end)
        to = end;
    from = qBound(0, from, to);
    QString out;
    out.reserve(to - from + 16);
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        if (b.position() > from) // the paragraph mark before this block is inside
            out += QLatin1String("\r\n");
        const QString t = b.text();
        const int s = qMax(0, from - b.position());
        const int e = qMin<int>(t.size(), to - b.position());
        for (int i = s; i < e; ++i) {
            const QChar c = t.at(i);
            if (c == QChar::ObjectReplacementCharacter)
                continue;
            out += c == QChar::LineSeparator ? QChar('\v') : c;
        }
    }
    return out;
}

void TextMap::rebuild(const QTextDocument& doc)
{
    blocks_.clear();
    images_.clear();
    int textPos = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // A paragraph mark is one position in the document but CR LF is two in the text: for
        // paragraphs "ab" and "cd", the second starts at 3 in the document and at 4 in the text.
        if (!blocks_.empty())
            textPos += 2;
        Block info{b.position(), textPos, 0, static_cast<int>(images_.size()), 0};
        const QString t = b.text();
        int images = 0;
        for (int i = 0; i < t.size(); ++i)
            if (t.at(i) == QChar::ObjectReplacementCharacter) {
                images_.push_back(i);
                ++images;
            }
        info.imageCount = images;
        info.textLen = static_cast<int>(t.size()) - images;
        textPos += info.textLen;
        blocks_.push_back(info);
    }
    if (blocks_.empty())
        blocks_.push_back(Block{0, 0, 0, 0, 0});
    length_ = textPos;
}

const TextMap::Block& TextMap::blockOfDoc(int docPos) const
{
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), docPos,
                               [](int p, const Block& b) { return p < b.docStart; });
    if (it != blocks_.begin())
        --it;
    return *it;
}

// Subtracts the pictures that stand before the offset: in "a", picture, "b", offsets 1 and 2 both
// give 1.
int TextMap::textPos(int docPos) const
{
    const Block& b = blockOfDoc(docPos);
    const int off = qMax(0, docPos - b.docStart);
    int before = 0;
    for (int k = 0; k < b.imageCount; ++k)
        if (images_[b.firstImage + k] < off)
            ++before;
    return qMin(b.textStart + qMin(off - before, b.textLen), length_);
}

int TextMap::docPos(int textPos, bool afterPictures) const
{
    textPos = qBound(0, textPos, length_);
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), textPos,
                               [](int p, const Block& b) { return p < b.textStart; });
    if (it != blocks_.begin())
        --it;
    const Block& b = *it;
    int t = textPos - b.textStart;
    if (t > b.textLen) // between CR and LF: the paragraph's end
        t = b.textLen;
    int d = t;
    // The offsets ascend, so each picture passed moves d right before the next is compared. In
    // "a", picture, "b", text position 1 gives 1, or 2 with afterPictures.
    for (int k = 0; k < b.imageCount; ++k) {
        const int o = images_[b.firstImage + k];
        if (o < d || (o == d && afterPictures))
            ++d;
        else
            break;
    }
    return b.docStart + d;
}

} // namespace orv::richtext
