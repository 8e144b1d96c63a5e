#pragma once
// The plain-text view of a document that the editor's code counts in:
// paragraphs end with CR LF (two positions), a line break inside a
// paragraph is one vertical tab, and pictures count as nothing. Positions
// found in that text are the box's selection positions.

#include <QString>

#include <vector>

class QTextDocument;

namespace orv::richtext {

// The plain text of document positions from..to (to < 0: the end).
QString plainText(const QTextDocument& doc, int from = 0, int to = -1);

class TextMap {
public:
    void rebuild(const QTextDocument& doc);

    int length() const { return length_; }
    // Plain-text position of a document position.
    int textPos(int docPos) const;
    // Document position of a plain-text position (clamped). Where pictures
    // stand at that place, `afterPictures` chooses the side.
    int docPos(int textPos, bool afterPictures) const;

private:
    struct Block {
        int docStart;
        int textStart;
        int textLen;
        int firstImage;
        int imageCount;
    };
    std::vector<Block> blocks_;
    std::vector<int> images_; // offsets within their block, ascending
    int length_ = 0;

    const Block& blockOfDoc(int docPos) const;
};

} // namespace orv::richtext
