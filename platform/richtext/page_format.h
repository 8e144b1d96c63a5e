#pragma once
// Page formatting: lays a document out for a target device's page and
// draws one page at a time, starting at a plain-text position and
// answering the first position that did not fit. A page always takes at
// least one line, so a picture taller than the page still moves on.

#include <QRect>

#include <memory>
#include <vector>

class QPageLayout;
class QPainter;
class QPaintDevice;
class QTextDocument;

namespace orv::richtext {

class TextMap;

struct FormatRange {
    QPainter* painter = nullptr;    // drawn on when rendering
    QPaintDevice* target = nullptr; // measured for; none: the painter's device
    QRect rc;                       // where the text goes on the page, twips
    QRect rcPage;                   // the whole page, twips
    int cpMin = 0;                  // plain-text positions
    int cpMax = -1;                 // -1: to the end
};

// The text rectangle of a page in device twips (whose origin is the
// printable area's corner): margins counted from the paper's edges, or the
// printable area's edge where that lies further in. Empty when the margins
// leave nothing.
QRect marginRect(const QPageLayout& layout, int left, int top, int right, int bottom);

class PageFormatter {
public:
    PageFormatter();
    ~PageFormatter();

    // `revision` changes whenever the document's content changes.
    int format(const QTextDocument& doc, quint64 revision, const TextMap& map,
               const FormatRange& range, bool render);
    // Frees the cached layout.
    void release();
    // The formatter's own laid-out copy of the document it last formatted,
    // which later calls may pass as their document (with the same revision)
    // to use the layout as it is, whatever became of the original. Null
    // before any layout.
    const QTextDocument* snapshot();
    // Whether the last format call reached the end of its range. Pictures
    // after the last character sit at the text's end position: a page that
    // could not take them answers that position but is not complete, and a
    // call starting at the answer goes on with them.
    bool complete() const { return complete_; }

private:
    struct Line {
        int docStart;
        double top;
        double bottom;
    };
    std::unique_ptr<QTextDocument> clone_;
    const QTextDocument* source_ = nullptr;
    quint64 revision_ = 0;
    QPaintDevice* device_ = nullptr;
    int dpiX_ = 0, dpiY_ = 0;
    int width_ = 0;
    std::vector<Line> lines_;
    // Where the last page stopped: its answer and the line that did not fit.
    int resumeAt_ = -1;
    size_t resumeLine_ = 0;
    bool complete_ = true;

    void layout(const QTextDocument& doc, quint64 revision, QPaintDevice* device, int widthPx);
};

} // namespace orv::richtext
