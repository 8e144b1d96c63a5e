#pragma once
// Device-context drawing on a persistent picture.
//
// A Surface is the picture (QImage, Format_RGB32, alpha always 0xFF); a DC is
// the drawing state on it (pen, brush, draw mode, current point, font, text
// colours, stretch mode). All pixel work is our own code: no antialiasing,
// and the box and line conventions of the classic device context:
//
//  - LineTo draws from the current point up to, but not including, its end.
//  - Rectangle / Ellipse / FillRect boxes are left/top inclusive and
//    right/bottom exclusive; a reversed box is normalised first.
//  - A pen wider than 1 is a round dot swept along the 1-pixel path: round
//    caps and joins, centred on the path, so a wide Rectangle grows by about
//    width/2 outwards and inwards and its outer corners are rounded. The dot of
//    width w covers a w x w square (for even w offset towards the bottom
//    right, pixel x - (w-1)/2 ... x + w/2) with the corners cut where a pixel
//    centre lies beyond w/2 from the dot's centre. Dash styles only apply to
//    pens of width 1; wider pens draw solid.
//  - Every figure is rasterised into a set of pixels first and the draw mode
//    applied once per pixel, so XOR and invert drawn twice restore the picture.
//  - Brush fills of Rectangle/Ellipse leave out the pixels the pen draws.
//
// The Basic picture-box verbs (PSet, Point, Line with B/BF, Circle, Print)
// take fractional pixel coordinates, rounded half to even. Unlike LineTo,
// Basic Line draws its end point, and Line B / BF cover both corners. So
// that a chain of 1-pixel Lines in an inverting or XOR mode (a lasso drawn
// move by move) does not cancel itself at the joints, a Line that starts on
// the pixel where the previous Line ended leaves that pixel out in the modes
// where painting a pixel twice differs from painting it once.
// Dash styles follow the path of lines and boxes; ellipses and circles are
// always drawn with a solid outline.
//
// Colours are OleColor (0x00BBGGRR); system colours (0x8000xxxx) are
// translated wherever they are drawn. GetPixel gives CLR_INVALID (-1 as a
// 32-bit value) outside the picture; drawing outside has no effect.

#include "color/color.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <cstdint>

namespace orv::gdi {

constexpr OleColor CLR_INVALID = 0xFFFFFFFFu;

// Binary raster operations (the pen and brush mix, DrawMode 1..16).
enum Rop2 : int {
    R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16
};

// Pen styles (DrawStyle 0..5).
enum PenStyle : int {
    PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5
};

// Brush styles (FillStyle 0 solid, 1 transparent).
enum BrushStyle : int { BS_SOLID = 0, BS_HOLLOW = 1 };

// Ternary raster operations of the block transfers (pattern = the DC's brush
// colour). Any other code is evaluated from its truth table too.
constexpr std::uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                        SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                        NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                        PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                        DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;

enum FloodFillType : int { FLOODFILLBORDER = 0, FLOODFILLSURFACE = 1 };

// How StretchBlt combines source pixels when it shrinks. Enlarging always
// repeats pixels. BLACKONWHITE (AND) is a fresh DC's mode. HALFTONE
// averages the source area under each destination pixel (each source pixel
// weighted by the part of it the destination pixel covers).
enum StretchMode : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };

// The picture: width x height pixels, RGB32 underneath.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height, OleColor fill = RGB(255, 255, 255));
    explicit Surface(const QImage& image); // converted to Format_RGB32

    int width() const { return img_.width(); }
    int height() const { return img_.height(); }
    QSize size() const { return img_.size(); }
    QRect rect() const { return img_.rect(); }
    bool isNull() const { return img_.isNull(); }

    // The image itself. Whoever paints on it with QPainter must keep it
    // Format_RGB32 and opaque; setImage() converts anything else.
    const QImage& image() const { return img_; }
    QImage& image() { return img_; }
    void setImage(const QImage& image);

    // New size; the overlapping top-left part is kept, the rest filled.
    void resize(int width, int height, OleColor fill);
    void fill(OleColor c);

    OleColor pixel(int x, int y) const
    {
        if (!contains(x, y))
            return CLR_INVALID;
        return fromNative(reinterpret_cast<const QRgb*>(img_.constScanLine(y))[x]);
    }
    // False outside the picture.
    bool setPixel(int x, int y, OleColor c);
    bool contains(int x, int y) const
    {
        return static_cast<unsigned>(x) < static_cast<unsigned>(img_.width())
            && static_cast<unsigned>(y) < static_cast<unsigned>(img_.height());
    }

    QRgb* scanLine(int y) { return reinterpret_cast<QRgb*>(img_.scanLine(y)); }
    const QRgb* constScanLine(int y) const { return reinterpret_cast<const QRgb*>(img_.constScanLine(y)); }

    // 0x00BBGGRR <-> the stored 0xFFRRGGBB (system colours translated).
    static QRgb toNative(OleColor c);
    static OleColor fromNative(QRgb p)
    {
        return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
    }

private:
    QImage img_;
};

struct Pen {
    PenStyle style = PS_SOLID;
    int width = 1;                 // below 1 counts as 1
    OleColor color = RGB(0, 0, 0);
};

struct Brush {
    BrushStyle style = BS_HOLLOW;
    OleColor color = RGB(0, 0, 0);
};

// Which figure a Basic Line draws.
enum class LineKind { Segment, Box, BoxFilled };

// Drawing state on a surface. The DC does not own the surface; a DC without
// one draws nothing and reads CLR_INVALID. A new DC has a picture box's
// defaults: copy-pen mode, a solid black pen 1 pixel wide, a hollow brush,
// current point (0, 0); and a device context's: BLACKONWHITE stretching,
// black text on an OPAQUE white background, the application font. Font
// sizes in points are converted at the screen's twips per pixel.
// ExtFloodFill fills with the brush colour (nothing with a hollow brush);
// fills, SetPixel and text ignore the draw mode.
class DC {
public:
    explicit DC(Surface* surface = nullptr) : surface_(surface) {}

    Surface* surface() const { return surface_; }
    void setSurface(Surface* s) { surface_ = s; }

    // ---- state
    const Pen& pen() const { return pen_; }
    void setPen(const Pen& p) { pen_ = p; }
    void setPenWidth(int w) { pen_.width = w; }
    void setPenStyle(PenStyle s) { pen_.style = s; }
    void setPenColor(OleColor c) { pen_.color = c; }

    const Brush& brush() const { return brush_; }
    void setBrush(const Brush& b) { brush_ = b; }
    void setBrushStyle(BrushStyle s) { brush_.style = s; }
    void setBrushColor(OleColor c) { brush_.color = c; }

    int rop2() const { return rop2_; }
    int SetROP2(int mode); // returns the previous mode; invalid modes are ignored (0)

    StretchMode stretchMode() const { return stretchMode_; }
    StretchMode SetStretchBltMode(StretchMode m);

    OleColor textColor() const { return textColor_; }
    void SetTextColor(OleColor c) { textColor_ = c; }
    OleColor bkColor() const { return bkColor_; }
    void SetBkColor(OleColor c) { bkColor_ = c; }
    BkMode bkMode() const { return bkMode_; }
    void SetBkMode(BkMode m) { bkMode_ = m; }
    const QFont& font() const { return font_; }
    void setFont(const QFont& f) { font_ = f; }

    // ---- device-context calls (integer pixels)
    QPoint currentPosition() const { return cur_; }
    QPoint MoveTo(int x, int y); // returns the previous point
    bool LineTo(int x, int y);   // end pixel excluded; the current point moves there
    OleColor GetPixel(int x, int y) const;
    OleColor SetPixel(int x, int y, OleColor c); // the colour set, or CLR_INVALID outside
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    bool FillRect(const QRect& r, OleColor c) const; // plain copy, ignores the draw mode
    bool FrameRect(const QRect& r, OleColor c) const; // 1-pixel outline inside r
    bool ExtFloodFill(int x, int y, OleColor color, FloodFillType type);
    bool PatBlt(int x, int y, int w, int h, std::uint32_t rop);
    // Text with its cell's top-left corner at (x, y), in the text colour; with
    // OPAQUE the cell is first filled with the background colour.
    bool TextOut(int x, int y, const QString& text);
    QSize GetTextExtent(const QString& text) const;

    // ---- Basic picture-box verbs (fractional pixels, rounded half to even)
    double currentX() const { return curX_; }
    double currentY() const { return curY_; }
    void setCurrentXY(double x, double y);
    // A dot of the pen's width.
    void PSet(double x, double y, OleColor c);
    void PSet(double x, double y) { PSet(x, y, pen_.color); }
    OleColor Point(double x, double y) const;
    // Segment: both end points drawn. Box: outline through both corners.
    // BoxFilled: the box with both corners, filled in c (not the brush), plus
    // the pen's outline. The current point moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, OleColor c, LineKind kind = LineKind::Segment);
    void Line(double x1, double y1, double x2, double y2, LineKind kind = LineKind::Segment)
    {
        Line(x1, y1, x2, y2, pen_.color, kind);
    }
    // Line -(x2, y2): from the current point.
    void LineFromCurrent(double x2, double y2, OleColor c) { Line(curX_, curY_, x2, y2, c); }
    // Circle of radius r around (cx, cy): outline in c and the pen's width,
    // inside with the brush; covers cx - r ... cx + r in both directions.
    void Circle(double cx, double cy, double r, OleColor c);
    // Text at the current point in the pen colour; each line of text (CR LF or
    // LF) goes below the previous. Afterwards the current point is at the
    // start of the next line.
    void Print(const QString& text);
    // Clears the picture to back and puts the current point at (0, 0).
    void Cls(OleColor back);

private:
    friend struct Raster;
    Surface* surface_ = nullptr;
    Pen pen_;
    Brush brush_;
    int rop2_ = R2_COPYPEN;
    StretchMode stretchMode_ = BLACKONWHITE;
    OleColor textColor_ = RGB(0, 0, 0);
    OleColor bkColor_ = RGB(255, 255, 255);
    BkMode bkMode_ = OPAQUE;
    QFont font_;
    QPoint cur_;
    double curX_ = 0, curY_ = 0;
    // End pixel of the last Basic Line segment, for chaining.
    bool chainable_ = false;
    QPoint chainEnd_;
};

// ---- block transfers (clipped to both surfaces; dst and src may be the same)

// Copies w x h from src (sx, sy) to dst (x, y) with a ternary raster op.
// Ops that read no source accept src == nullptr. brush is the pattern colour.
bool bitBlt(Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy,
            std::uint32_t rop, OleColor brush = RGB(0, 0, 0));
inline bool BitBlt(DC& dst, int x, int y, int w, int h, const DC* src, int sx, int sy, std::uint32_t rop)
{
    return dst.surface() && bitBlt(*dst.surface(), x, y, w, h, src ? src->surface() : nullptr, sx, sy, rop,
                                   dst.brush().color);
}

// Nearest-neighbour stretch. Mapping: destination column i of a rectangle of
// width dw takes source column sx + floor((i + 0.5) * sw / dw), i.e. the
// source pixel under the destination pixel's centre; rows likewise. A negative
// extent means the rectangle runs from its origin leftwards (upwards): source
// (W, 0, -W, H) is columns W-1 down to 0, so the copy comes out mirrored;
// mirroring source and destination cancels out. When shrinking in the
// BLACKONWHITE / WHITEONBLACK modes, all source pixels whose centres fall into
// a destination pixel are combined with AND / OR. Destination pixels whose
// source lies outside src are left alone.
bool stretchBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw,
                int sh, std::uint32_t rop, StretchMode mode = COLORONCOLOR);
// The same with a fractional source rectangle, for views that paint only
// their visible part of a zoomed picture.
bool stretchBltF(Surface& dst, int x, int y, int w, int h, const Surface& src, double sx, double sy,
                 double sw, double sh, std::uint32_t rop, StretchMode mode = COLORONCOLOR);
inline bool StretchBlt(DC& dst, int x, int y, int w, int h, const DC& src, int sx, int sy, int sw, int sh,
                       std::uint32_t rop)
{
    return dst.surface() && src.surface()
        && stretchBlt(*dst.surface(), x, y, w, h, *src.surface(), sx, sy, sw, sh, rop, dst.stretchMode());
}

// Stretch copy (nearest, as above) that leaves out source pixels of colour key.
bool transparentBlt(Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy, int sw,
                    int sh, OleColor key);
inline bool TransparentBlt(DC& dst, int x, int y, int w, int h, const DC& src, int sx, int sy, int sw, int sh,
                           OleColor key)
{
    return dst.surface() && src.surface()
        && transparentBlt(*dst.surface(), x, y, w, h, *src.surface(), sx, sy, sw, sh, key);
}

// The region of all pixels that are not of colour key (built from row runs).
QRegion regionWithoutColor(const Surface& s, OleColor key);

// Flood fill on a bare surface with a solid colour: surface mode fills the
// 4-connected area of `color` around (x, y); border mode fills the
// 4-connected area around (x, y) up to pixels of `color`. Scan-line, no
// recursion. False when nothing could be filled (seed outside, or the seed
// does not match).
bool floodFill(Surface& s, int x, int y, OleColor color, FloodFillType type, OleColor fill);

} // namespace orv::gdi
