#pragma once
// Pure geometry of the image window: where the frame goes inside the
// window, how the view sits in the frame with its scroll bars, how the
// window fits a picture, and what the rulers show. Window sizes are twips,
// everything inside the frame is pixels.

#include <QString>

#include <vector>

namespace zuvov::layout {

// Sizes of the fixed parts, in twips and pixels.
constexpr int kTopRulerTwips = 375;   // 25 px
constexpr int kLeftRulerTwips = 495;  // 33 px
constexpr int kTopRulerPx = 25;
constexpr int kLeftRulerPx = 33;
constexpr int kScrollBarPx = 17;      // 255 twips
constexpr int kFrameAcrossTwips = 120; // an MDI child's outer width less its client width
constexpr int kFrameDownTwips = 420;

struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
};

// PicFrame's place in a window of the given outer size.
TwipsRect frameRect(double windowWidth, double windowHeight, bool rulers);

// A restored window fitted to a picture of w x h pixels: never grows.
struct WindowSize {
    double width = 0, height = 0;
};
WindowSize fitWindow(double windowWidth, double windowHeight, double viewWidth, double viewHeight,
                     double twipsPerPixelX, double twipsPerPixelY);
// Blankme: the window sized to the view exactly (normal state only).
WindowSize blankWindow(double viewWidth, double viewHeight, bool rulers, double twipsPerPixelX,
                       double twipsPerPixelY);

// The view in the frame and the scroll bars (pixels of the frame).
struct ScrollLayout {
    bool hsVisible = false, vsVisible = false, cornerVisible = false;
    double hsLeft = 0, hsTop = 0, hsWidth = 0;
    double vsLeft = 0, vsTop = 0, vsHeight = 0;
    double cornerLeft = 0, cornerTop = 0;
    int hsMax = 0, hsLargeChange = 0, vsMax = 0, vsLargeChange = 0;
    double viewLeft = 0, viewTop = 0; // PicBG's Left and Top
};
// frameW/H: PicFrame's scale size; viewW/H: PicBG's size; viewLeft/Top: its
// position now. Positions of a scrolled view are kept.
ScrollLayout picsize(double frameW, double frameH, double viewW, double viewH, double viewLeft,
                     double viewTop, int barPx = kScrollBarPx);

// One ruler: ticks and labels at view positions along it.
struct RulerTick {
    double pos = 0;     // along the ruler, view pixels from the picture's origin
    int from = 0;       // across the ruler, start (inclusive)
    int to = 0;         // across the ruler, end (exclusive)
    bool red = false;
    friend bool operator==(const RulerTick&, const RulerTick&) = default;
};
struct RulerLabel {
    QString text;       // " 5", " 50", " 100"
    double x = 0, y = 0; // top-left corner in the ruler's drawing
    friend bool operator==(const RulerLabel&, const RulerLabel&) = default;
};
struct RulerMarks {
    std::vector<RulerTick> ticks;
    std::vector<RulerLabel> labels;
};
enum class RulerSide { Top, Left };
// Marks of picture pixels 0..length (0 is the origin line) whose tick lies
// within [fromPos, toPos] view pixels; labels whose anchor tick lies there.
// Visiting only that range keeps a repaint proportional to the window.
RulerMarks rulerMarks(RulerSide side, int length, double factor, double fromPos, double toPos);

// Readout of a pointer at frame position x with the view at viewLeft:
// image pixels from the picture's origin, towards minus infinity.
int readout(double framePos, double viewPos, double factor);

} // namespace zuvov::layout
