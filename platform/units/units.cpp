/*
 * Converts between twips and pixels with one factor per axis, looked up afresh on every call. A
 * conversion asks factor(), which tries the stored override, then the environment, then the
 * screen. The Exact functions multiply or divide by the result, and the whole-number functions
 * pass theirs on through toWhole(). The only state kept here is the pair of overrides, each atomic
 * by itself.
 */
#include "units/units.h"

#include "basic/basic.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>
#include <limits>

namespace orv::units {

namespace {

constexpr double kDefaultTwipsPerPixel = 15.0;

// 0 means "not overridden".
std::atomic<double> overrideX{0.0};
std::atomic<double> overrideY{0.0};

bool usable(double v) { return std::isfinite(v) && v > 0.0; }

// Read on every call, so a test may pin or release the factor at run time.
double fromEnvironment()
{
    const QByteArray text = qgetenv("ORVANE_TWIPS_PER_PIXEL").trimmed();
    if (text.isEmpty())
        return 0.0;
    const double v = orv::basic::Val(QString::fromLatin1(text));
    // Zero, a negative number or a non-finite one counts as unset, so the lookup goes on to the
    // screen.
    return usable(v) ? v : 0.0;
}

double fromScreen(bool horizontal)
{
    // The cast gives null both without an application object and with a plain QCoreApplication.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return kDefaultTwipsPerPixel;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return kDefaultTwipsPerPixel;
    const double dpi = horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY();
    // 120 DPI gives 1440 / 120 = 12; the check keeps a DPI of zero from giving an infinite factor.
    return usable(dpi) ? 1440.0 / dpi : kDefaultTwipsPerPixel;
}

double factor(const std::atomic<double>& over, bool horizontal)
{
    const double o = over.load();
    if (o > 0.0)
        return o;
    const double env = fromEnvironment();
    if (env > 0.0)
        return env;
    return fromScreen(horizontal);
}

int toWhole(double v)
{
    if (!std::isfinite(v))
        return 0;
    return orv::basic::toIntClamped(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

} // namespace

double twipsPerPixelX() { return factor(overrideX, true); }
double twipsPerPixelY() { return factor(overrideY, false); }

void setTwipsPerPixel(double x, double y)
{
    // Both values are checked before either is stored, so one bad value leaves both axes as they
    // were.
    if (!usable(x) || !usable(y))
        return;
    overrideX.store(x);
    overrideY.store(y);
}

void resetTwipsPerPixel()
{
    overrideX.store(0.0);
    overrideY.store(0.0);
}

double pixelsToTwipsExactX(double px) { return px * twipsPerPixelX(); }
double pixelsToTwipsExactY(double px) { return px * twipsPerPixelY(); }
double twipsToPixelsExactX(double tw) { return tw / twipsPerPixelX(); }
double twipsToPixelsExactY(double tw) { return tw / twipsPerPixelY(); }

int pixelsToTwipsX(double px) { return toWhole(pixelsToTwipsExactX(px)); }
int pixelsToTwipsY(double px) { return toWhole(pixelsToTwipsExactY(px)); }
int twipsToPixelsX(double tw) { return toWhole(twipsToPixelsExactX(tw)); }
int twipsToPixelsY(double tw) { return toWhole(twipsToPixelsExactY(tw)); }

QPoint twipsToPixels(QPoint tw) { return {twipsToPixelsX(tw.x()), twipsToPixelsY(tw.y())}; }
QSize twipsToPixels(QSize tw) { return {twipsToPixelsX(tw.width()), twipsToPixelsY(tw.height())}; }
// At factor 15 a width of 100 twips is 6.67, so 7 pixels, for any left edge.
QRect twipsToPixels(const QRect& tw) { return {twipsToPixels(tw.topLeft()), twipsToPixels(tw.size())}; }
QPoint pixelsToTwips(QPoint px) { return {pixelsToTwipsX(px.x()), pixelsToTwipsY(px.y())}; }
QSize pixelsToTwips(QSize px) { return {pixelsToTwipsX(px.width()), pixelsToTwipsY(px.height())}; }
QRect pixelsToTwips(const QRect& px) { return {pixelsToTwips(px.topLeft()), pixelsToTwips(px.size())}; }

} // namespace orv::units
