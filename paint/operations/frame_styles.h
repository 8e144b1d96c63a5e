#pragma once
// The seven frame styles of the Add frames command, drawn along the inside
// edge of a picture by five routines (and their outline, inner line and
// inner bevel). Each takes the target picture first and the work picture
// second, draws on the work picture pixel by pixel, reports its columns on
// the progress bar and leaves the framed picture in both (in memory).

#include "operations/pixel_effects.h"

namespace zuvov {

// The styles in the wizard's order (BWizStyle).
inline constexpr int kFrameStyleCount = 7;
// "Square button 1", ... "BW Border (sunken)".
const char* frameStyleName(int index);

void FrameSquareButton1(Surface& target, Surface& work, int width, int highlight, int shadow, bool outline,
                        bool innerLine, ProgressBar& pb);
void FrameSquareButton2(Surface& target, Surface& work, int width, int highlight, int shadow, bool outline,
                        bool innerLine, ProgressBar& pb);
void FrameColoredBorder(Surface& target, Surface& work, int width, orv::OleColor colour, bool outline,
                        bool innerLine, ProgressBar& pb);
void FrameBWBorder(Surface& target, Surface& work, int width, int highlight, int shadow, bool outline,
                   bool innerLine, bool raised, ProgressBar& pb);
void FrameFlat(Surface& target, Surface& work, int width, int frameWidth, orv::OleColor colour, ProgressBar& pb);
void FrameInnerBevel(Surface& target, Surface& work, int bevelWidth, int frameWidth, ProgressBar& pb);
void FrameAddOutline(Surface& target, Surface& work, int a, int b, ProgressBar& pb, orv::OleColor colour);
void FrameAddInnerLine(Surface& target, Surface& work, int a, int inset, ProgressBar& pb, orv::OleColor colour);

// The settings of one frame, as the wizard and the command hand them over.
struct FrameSettings {
    int style = 0;
    int width = 0;
    int frameWidth = 0;
    int highlight = 0;
    int shadow = 0;
    orv::OleColor colour = 0;
    bool outline = false;
    bool innerLine = false;
};
// Draws style `s.style` by the dispatch table (no other value draws).
// The outline and inner-line flags are read from the tool state, as the
// routines do, after `s` has been written there by the caller.
void runFrameStyle(const FrameSettings& s, Surface& target, Surface& work, ProgressBar& pb);

} // namespace zuvov
