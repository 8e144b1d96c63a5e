/*
 * Prints a document by laying out a private clone for the target device, flattening it into a list
 * of text lines and cutting that list into pages by height. format() turns twips into device
 * pixels, lets layout() rebuild or reuse the clone, finds the line for cpMin, takes lines while
 * they fit and answers where the rest begins. Lines hold document positions, while callers speak
 * plain-text positions, so a TextMap matching the document must come with it. The stopping line is
 * remembered between calls, so a run of pages works by passing each answer as the next cpMin.
 */
#include "page_format.h"

#include "richtext/document_format.h"
#include "richtext/text_map.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace orv::richtext {

// The device's origin is the printable corner, so the paper offsets are subtracted from the
// margins. With 12240 twips of paper, a printable area 360 in from each side and margins of 1440,
// left is 1440 - 360 = 1080, right is 12240 - 1440 - 360 = 10440, and the width is 9360.
QRect marginRect(const QPageLayout& layout, int left, int top, int right, int bottom)
{
    // In millimetres: Qt keeps paper sizes in points as whole numbers.
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    const auto tw = [](double mm) { return static_cast<int>(mm * 1440 / 25.4 + 0.5); };
    const int offX = tw(paint.left() - paper.left()), offY = tw(paint.top() - paper.top());
    const int paintW = tw(paint.width()), paintH = tw(paint.height());
    const int l = qMax(left - offX, 0), t = qMax(top - offY, 0);
    const int r = qMin(tw(paper.width()) - right - offX, paintW);
    const int b = qMin(tw(paper.height()) - bottom - offY, paintH);
    if (r <= l || b <= t)
        return {};
    return QRect(l, t, r - l, b - t);
}

PageFormatter::PageFormatter() = default;
PageFormatter::~PageFormatter() = default;

void PageFormatter::release()
{
    clone_.reset();
    source_ = nullptr;
    device_ = nullptr;
    lines_.clear();
    resumeAt_ = -1;
    complete_ = true;
}

// Naming the clone as the source lets the test at the top of layout() match when the clone is
// passed back. Without it the clone would be cloned again and its margins scaled a second time.
const QTextDocument* PageFormatter::snapshot()
{
    if (clone_)
        source_ = clone_.get();
    return clone_.get();
}

void PageFormatter::layout(const QTextDocument& doc, quint64 revision, QPaintDevice* device, int widthPx)
{
    // The resolution is compared as well as the pointer, since a device can change its resolution
    // and keep its address. A hit also leaves resumeAt_ alone, which lets the next page go on from
    // the stored line.
    if (clone_ && source_ == &doc && revision_ == revision && device_ == device &&
        dpiX_ == device->logicalDpiX() && dpiY_ == device->logicalDpiY() && width_ == widthPx)
        return;
    clone_.reset(doc.clone());
    addPictureResources(*clone_, pictureResources(doc));
    // The caller's rectangle already leaves room for page margins, so the document must add none.
    clone_->setDocumentMargin(0);
    // Qt scales fonts, pictures, list indents and paragraph spacing to the
    // device but takes left and right margins as device pixels: scale those
    // from 96 DPI here.
    const double fx = device->logicalDpiX() / 96.0;
    // At 600 DPI fx is 6.25, so a left margin of 48 becomes 300 device pixels. Only the clone is
    // changed.
    if (fx != 1.0) {
        QTextCursor c(clone_.get());
        for (QTextBlock b = clone_->begin(); b.isValid(); b = b.next()) {
            QTextBlockFormat bf = b.blockFormat();
            if (bf.leftMargin() == 0 && bf.rightMargin() == 0 && bf.textIndent() == 0)
                continue;
            bf.setLeftMargin(bf.leftMargin() * fx);
            bf.setRightMargin(bf.rightMargin() * fx);
            bf.setTextIndent(bf.textIndent() * fx);
            c.setPosition(b.position());
            c.setBlockFormat(bf);
        }
    }
    clone_->documentLayout()->setPaintDevice(device);
    clone_->setTextWidth(widthPx);
    source_ = &doc;
    revision_ = revision;
    device_ = device;
    dpiX_ = device->logicalDpiX();
    dpiY_ = device->logicalDpiY();
    width_ = widthPx;
    // resumeLine_ is an index into lines_, so the resume point must go when the list is rebuilt.
    lines_.clear();
    resumeAt_ = -1;
    QAbstractTextDocumentLayout* lay = clone_->documentLayout();
    lay->documentSize(); // lays the whole document out
    for (QTextBlock b = clone_->begin(); b.isValid(); b = b.next()) {
        const QRectF br = lay->blockBoundingRect(b);
        const QTextLayout* tl = b.layout();
        const int n = tl ? tl->lineCount() : 0;
        // A block without laid-out lines still gets an entry, so that its position can be found
        // and its height counts.
        if (n == 0) {
            lines_.push_back({b.position(), br.top(), br.bottom()});
            continue;
        }
        for (int i = 0; i < n; ++i) {
            const QTextLine line = tl->lineAt(i);
            // A line's y is relative to its block; adding the block's top gives document
            // coordinates, which can be compared across blocks.
            const double top = br.top() + line.y();
            lines_.push_back({b.position() + line.textStart(), top, top + line.height()});
        }
    }
}

int PageFormatter::format(const QTextDocument& doc, quint64 revision, const TextMap& map,
                          const FormatRange& range, bool render)
{
    QPaintDevice* device = range.target ? range.target
                                        : (range.painter ? range.painter->device() : nullptr);
    const int textEnd = range.cpMax < 0 ? map.length() : qMin(range.cpMax, map.length());
    complete_ = true;
    // With nothing to measure for, the range counts as finished, so a caller looping until
    // complete() stops.
    if (!device || device->logicalDpiX() <= 0 || device->logicalDpiY() <= 0)
        return textEnd;
    const int cpMin = qBound(0, range.cpMin, map.length());
    const double dpiX = device->logicalDpiX();
    const double dpiY = device->logicalDpiY();
    const int widthPx = qMax(1, static_cast<int>(range.rc.width() * dpiX / 1440.0));
    const double heightPx = qMax(1.0, range.rc.height() * dpiY / 1440.0);
    layout(doc, revision, device, widthPx);
    // The true flag takes the position behind pictures that share this text position, so pictures
    // at the end belong to the range.
    const int endDoc = map.docPos(textEnd, true);
    // Going on where the last page stopped: its answer names a position
    // that lines of pictures may share with lines already drawn.
    const bool resuming = resumeAt_ >= 0 && cpMin == resumeAt_ && resumeLine_ < lines_.size() &&
                          lines_[resumeLine_].docStart < endDoc;
    // A resume point serves one call; it is set again below if this page stops early too.
    resumeAt_ = -1;
    if (lines_.empty() || (cpMin >= textEnd && !resuming))
        return textEnd;

    size_t first = resumeLine_;
    if (!resuming) {
        const int startDoc = map.docPos(cpMin, false);
        auto it = std::upper_bound(lines_.begin(), lines_.end(), startDoc,
                                   [](int p, const Line& l) { return p < l.docStart; });
        first = it == lines_.begin() ? 0 : static_cast<size_t>(it - lines_.begin()) - 1;
    }
    const double y0 = lines_[first].top;

    // Lines that fit below the page's first line; the first line always goes.
    size_t next = first + 1;
    while (next < lines_.size() && lines_[next].docStart < endDoc &&
           lines_[next].bottom - y0 <= heightPx)
        ++next;
    // Lines that begin at the same plain-text position (pictures only) go
    // with this page, so that every page moves the position on.
    while (next < lines_.size() && lines_[next].docStart < endDoc &&
           map.textPos(lines_[next].docStart) <= cpMin)
        ++next;
    const bool atEnd = next >= lines_.size() || lines_[next].docStart >= endDoc;
    const int result = atEnd ? textEnd : map.textPos(lines_[next].docStart);
    complete_ = atEnd;
    if (!atEnd) {
        resumeAt_ = result;
        resumeLine_ = next;
    }

    if (render && range.painter) {
        QPainter* p = range.painter;
        QPaintDevice* surface = p->device();
        // The surface may differ in resolution from the measured device: a layout for 600 DPI
        // drawn on a 96 DPI surface is scaled by 0.16, keeping the line breaks of the target.
        const double sx = surface && surface->logicalDpiX() > 0 ? surface->logicalDpiX() / dpiX : 1.0;
        const double sy = surface && surface->logicalDpiY() > 0 ? surface->logicalDpiY() / dpiY : 1.0;
        const double yEnd = atEnd ? lines_[next - 1].bottom : lines_[next].top;
        p->save();
        // The corner is moved in surface pixels before scaling; the shift by y0 comes after it
        // because y0 is in layout pixels.
        p->translate(range.rc.left() * dpiX / 1440.0 * sx, range.rc.top() * dpiY / 1440.0 * sy);
        p->scale(sx, sy);
        p->translate(0, -y0);
        // draw() is given the whole document, so the clip is what holds back lines of the pages
        // before and after.
        const QRectF clip(0, y0, widthPx, qMax(0.0, yEnd - y0));
        p->setClipRect(clip, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = clip;
        ctx.palette.setColor(QPalette::Text, Qt::black);
        clone_->documentLayout()->draw(p, ctx);
        p->restore();
    }
    return result;
}

} // namespace orv::richtext
