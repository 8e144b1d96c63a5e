/*
 * Paints gradients and rows of coloured lines into a QImage that a control keeps, so that its
 * paint event has only to copy the image to the screen. Colours travel as OleColor, red in the
 * lowest byte, and become QRgb just before the line helpers write them. Showing a control, or
 * resizing it while visible, rebuilds its default picture, which replaces whatever a caller's
 * Gradient had drawn. TrackMouse works differently: it puts its picture in a child label and takes
 * that label's size.
 */
#include "launcher/panels.h"

#include "basic/basic.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace studio {

namespace {

// Clamps while the value is still a double, so the cast to int sees only 0 to 255. Halves go to
// the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int channel(double v)
{
    const double r = orv::basic::roundHalfEven(v);
    return r > 255 ? 255 : r < 0 ? 0 : static_cast<int>(r);
}

void hline(QImage& img, int x0, int y, int length, QRgb rgb)
{
    // Clipping happens here, so callers may pass lines that lie partly or wholly outside: x0 = -3
    // with length 10 paints pixels 0 to 6. The row is written as QRgb, so the image must have 32
    // bits per pixel, as those from whiteImage do.
    if (y < 0 || y >= img.height() || length <= 0)
        return;
    const int a = std::max(0, x0), b = std::min(img.width(), x0 + length);
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = a; x < b; ++x)
        row[x] = rgb;
}

void vline(QImage& img, int x, int y0, int length, QRgb rgb)
{
    if (x < 0 || x >= img.width())
        return;
    // A zero or negative length puts b at or below a, and the loop then paints nothing.
    const int a = std::max(0, y0), b = std::min(img.height(), y0 + length);
    for (int y = a; y < b; ++y)
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = rgb;
}

QImage whiteImage(QSize size)
{
    // At least one pixel each way, because a QImage with a zero side is null and has no rows to
    // write to.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

} // namespace

Components splitColor(std::int32_t c)
{
    Components k;
    // 0xD6D1D0 splits into blue 214, green 209 and red 208. Division and remainder both keep the
    // sign of c, so a negative colour has no positive part and ends as 0, 0, 0. A value of
    // 0x1000000 or more gives a blue above 255, which is not cut here.
    k.blue = c / 65536;
    c %= 65536;
    k.green = c / 256;
    c %= 256;
    k.red = c;
    k.red = std::max(0, k.red);
    k.green = std::max(0, k.green);
    k.blue = std::max(0, k.blue);
    return k;
}

std::vector<OleColor> gradientColors(OleColor s, OleColor e, int n)
{
    std::vector<OleColor> out;
    if (n <= 0)
        return out;
    const Components a = splitColor(static_cast<std::int32_t>(s));
    const Components b = splitColor(static_cast<std::int32_t>(e));
    const double sr = double(b.red - a.red) / n, sg = double(b.green - a.green) / n, sb = double(b.blue - a.blue) / n;
    double r = a.red, g = a.green, bl = a.blue;
    out.reserve(static_cast<size_t>(n) + 1);
    // The step is added before the colour is stored, so the plain start colour is not in the list.
    // Red from 0 to 100 with n = 4 gives 25, 50, 75, 100, 125: the end colour comes at i = n - 1
    // and the last entry is one step beyond it. Callers that pass their width or height as n have
    // that last line clipped away.
    for (int i = 0; i <= n; ++i) {
        r = std::max(0.0, r + sr);
        g = std::max(0.0, g + sg);
        bl = std::max(0.0, bl + sb);
        out.push_back(orv::RGB(channel(r), channel(g), channel(bl)));
    }
    return out;
}

void drawPattern(QImage& image, const QString& pattern, int x, int y, int length)
{
    const QStringList fields = pattern.split(QLatin1Char(','));
    if (fields.isEmpty())
        return;
    const int rows = static_cast<int>(orv::basic::Fix(orv::basic::Val(fields[0])));
    int row = 0, column = 0;
    for (qsizetype i = 1; i < fields.size(); ++i) {
        // Each line runs the full length, so a later column paints over the earlier one except for
        // its leftmost pixel. With "0,5,7" colour 5 stays at x alone, and 7 fills x + 1 to x +
        // length.
        if (row > rows) {
            row = 0;
            ++column;
        }
        const double v = orv::basic::Val(fields[i]);
        // A skipped entry still uses up its row, so the colours after it keep their places.
        if (v != -1)
            hline(image, x + column, y + row, length,
                  orv::toQRgb(static_cast<OleColor>(static_cast<std::int32_t>(v)) & 0xFFFFFFu));
        ++row;
    }
}

QImage bannerPicture()
{
    QImage img(22, 333, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 333);
    g.setColorAt(0, QColor(40, 60, 120));
    g.setColorAt(1, QColor(120, 150, 210));
    p.fillRect(img.rect(), g);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 230));
    // The origin moves first and the turn follows, so the text climbs from 8 pixels above the
    // bottom edge with its baseline at x = 16. In the other order the shift itself would be
    // turned.
    p.translate(16, 325);
    p.rotate(-90);
    p.drawText(0, 0, QStringLiteral("Orvane Studio 1.3"));
    return img;
}

// ---- UserControl3 -------------------------------------------------------

UserControl3::UserControl3(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserControl31"));
}

void UserControl3::Analyze(std::int32_t color) { c_ = splitColor(color); }

int UserControl3::Gradient(int orientation, OleColor start, OleColor end)
{
    // An unknown orientation leaves the image and the stored components as they were.
    if (orientation != 0 && orientation != 1)
        return 0;
    if (image_.size() != size())
        image_ = whiteImage(size());
    // Only components() reports this split; the drawing below takes its colours from
    // gradientColors.
    Analyze(static_cast<std::int32_t>(start));
    const int n = orientation == 0 ? height() : width();
    const std::vector<OleColor> colors = gradientColors(start, end, n);
    for (size_t i = 0; i < colors.size(); ++i) {
        const QRgb rgb = orv::toQRgb(colors[i]);
        if (orientation == 0)
            hline(image_, 0, static_cast<int>(i), width(), rgb);
        else
            vline(image_, static_cast<int>(i), 0, height(), rgb);
    }
    update();
    // One more than the height or width, so a control 40 pixels high returns 41. A zero extent
    // returns 0.
    return static_cast<int>(colors.size());
}

void UserControl3::paintDefault() { Gradient(0, 0xD6D1D0u, 0xFFFFFFu); }

void UserControl3::showEvent(QShowEvent*) { paintDefault(); }

void UserControl3::resizeEvent(QResizeEvent*)
{
    // A hidden control can wait, since showEvent paints it at the size it has by then.
    if (isVisible())
        paintDefault();
}

void UserControl3::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

// ---- UserControl2 -------------------------------------------------------

const QString UserControl2::kGroove = QStringLiteral("3,5723991,7828853,8421504,11316139");
const QString UserControl2::kHighlight = QStringLiteral("0,13158600");

UserControl2::UserControl2(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserControl21"));
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("Image1"));
    banner_->setPixmap(QPixmap::fromImage(bannerPicture()));
    banner_->setGeometry(0, 0, 22, 333);
}

// Must run before drawPatterns, because both pattern strings are empty until it has.
void UserControl2::LoadBMP()
{
    groove_ = kGroove;
    highlight_ = kHighlight;
}

void UserControl2::Analyze(std::int32_t color) { c_ = splitColor(color); }

// The banner label's geometry sets the heights. With its 333 pixels at y = 0, the groove's four
// rows fall on 329 to 332 and the highlight on row 0. Both start at x = 5, and the part beyond the
// right edge is clipped.
void UserControl2::drawPatterns()
{
    drawPattern(image_, groove_, 5, banner_->height() - 4, width());
    drawPattern(image_, highlight_, 5, banner_->y(), width());
}

void UserControl2::repaintPanel()
{
    // A new white image each time, even at an unchanged size, so no gradient from an earlier call
    // remains.
    image_ = whiteImage(size());
    LoadBMP();
    drawPatterns();
    update();
}

void UserControl2::Gradient(OleColor end)
{
    if (image_.size() != size())
        image_ = whiteImage(size());
    Analyze(static_cast<std::int32_t>(end));
    // At width 101 the gradient starts at column 50 and has 52 lines, the last at column 101 and
    // so clipped. The columns left of the middle keep what the image already held.
    const int mid = width() / 2;
    const std::vector<OleColor> colors = gradientColors(0xFFFFFFu, end, width() - mid);
    for (size_t i = 0; i < colors.size(); ++i)
        vline(image_, mid + static_cast<int>(i), 0, height(), orv::toQRgb(colors[i]));
    // The gradient has just covered the right half of the groove and highlight lines, so they are
    // drawn again on top.
    LoadBMP();
    drawPatterns();
    update();
}

void UserControl2::showEvent(QShowEvent*) { repaintPanel(); }

void UserControl2::resizeEvent(QResizeEvent*)
{
    if (isVisible())
        repaintPanel();
}

void UserControl2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
}

// ---- TrackMouse ---------------------------------------------------------

TrackMouse::TrackMouse(QWidget* parent)
    : QWidget(parent)
{
    // Without this a plain child widget does not fill itself with the palette's Window colour.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, orv::toQColor(0xC0E0FFu));
    setPalette(pal);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
}

void TrackMouse::setPicture(const QImage& picture)
{
    image_->setPixmap(QPixmap::fromImage(picture));
    image_->resize(picture.size());
    // Resizing the label sends this control no resize event, so the handler is called directly. It
    // does not read its event, so null will do.
    resizeEvent(nullptr);
}

void TrackMouse::resizeEvent(QResizeEvent*)
{
    // The control takes its picture's size, the picture at the top left.
    image_->move(0, 0);
    // The resize brings control back into this handler, and the test ends that round once the
    // sizes agree.
    if (size() != image_->size())
        resize(image_->size());
}

} // namespace studio
