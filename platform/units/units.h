#pragma once
// Twips (1/1440 inch) and screen pixels. The factor is 1440 / the screen's
// logical DPI (15 at 96 DPI). Precedence: setTwipsPerPixel(), then the
// environment variable ORVANE_TWIPS_PER_PIXEL (tests pin it to 15), then the
// primary screen; without a QGuiApplication or a screen the factor is 15.
//
// Rounding: every conversion that yields a whole number rounds half to even
// (orv::basic::roundHalfEven); the *Exact functions do not round.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace orv::units {

double twipsPerPixelX();
double twipsPerPixelY();

// Fixes both factors (> 0) until resetTwipsPerPixel(); invalid values are ignored.
void setTwipsPerPixel(double x, double y);
inline void setTwipsPerPixel(double both) { setTwipsPerPixel(both, both); }
void resetTwipsPerPixel();

// Whole-number conversions, halves to even.
int pixelsToTwipsX(double px);
int pixelsToTwipsY(double px);
int twipsToPixelsX(double tw);
int twipsToPixelsY(double tw);
// Horizontal factor: for sizes that are not tied to an axis.
inline int pixelsToTwips(double px) { return pixelsToTwipsX(px); }
inline int twipsToPixels(double tw) { return twipsToPixelsX(tw); }

// Unrounded conversions.
double pixelsToTwipsExactX(double px);
double pixelsToTwipsExactY(double px);
double twipsToPixelsExactX(double tw);
double twipsToPixelsExactY(double tw);

// Per-component conversions (x/width with the X factor, y/height with Y).
// A rectangle converts its position and its size separately, so its size
// never depends on where it stands.
QPoint twipsToPixels(QPoint tw);
QSize twipsToPixels(QSize tw);
QRect twipsToPixels(const QRect& tw);
QPoint pixelsToTwips(QPoint px);
QSize pixelsToTwips(QSize px);
QRect pixelsToTwips(const QRect& px);

} // namespace orv::units
