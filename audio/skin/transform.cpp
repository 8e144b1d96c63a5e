/*
 * Cuts a widget to the outline of its picture. ShapeMe picks the picture and a base rectangle by
 * the kind of widget, scanRuns lists the key-coloured stretches, regionLessRuns takes them out of
 * the base, and the result becomes the widget's mask. The region can instead be read from a file,
 * or written to one after the scan; both happen before setMask, so a file error leaves the mask as
 * it was. regionData and regionFromData convert between the region and the file's bytes.
 */
#include "transform.h"

#include "files/files.h"
#include "forms/picture_box.h"
#include "window_mover.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace orv::skin {

std::vector<Run> scanRuns(const QImage& source, OleColor key)
{
    std::vector<Run> runs;
    // Both formats store a pixel as one 32-bit QRgb, which the row pointer below relies on; any
    // other format is converted first.
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    // Alpha is masked off here and in the comparisons, so a pixel matches on its red, green and
    // blue alone.
    const QRgb want = toQRgb(key) & 0xFFFFFFu;
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < w) {
            if ((row[x] & 0xFFFFFFu) != want) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < w && (row[x] & 0xFFFFFFu) == want)
                ++x;
            // The last column is inclusive: key pixels in columns 2 to 4 of row y give {y, 2, 4}.
            runs.push_back({y, first, x - 1});
        }
    }
    return runs;
}

// Walks the rows once with a single index into the runs, so the runs must be sorted by row and
// then by first column, as scanRuns delivers them. Each row yields the spans between its runs, and
// equal neighbouring rows merge into one band of rectangles.
QRegion regionLessRuns(const QRect& base, const std::vector<Run>& runs)
{
    if (base.isEmpty())
        return {};
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> spans, prevSpans; // [x0, x1)
    std::size_t prevStart = 0;                           // first rect of the previous band
    bool havePrev = false;
    std::size_t k = 0;
    const int l = base.left(), r = base.left() + base.width();
    for (int y = base.top(); y < base.top() + base.height(); ++y) {
        while (k < runs.size() && runs[k].row < y)
            ++k;
        spans.clear();
        int x = l;
        for (; k < runs.size() && runs[k].row == y; ++k) {
            // Clips the run to the base and makes its end exclusive. With a base of columns 0 to
            // 9, a run of 3 to 5 gives a = 3 and b = 6, leaving the spans [0, 3) and [6, 10).
            const int a = std::max(runs[k].first, l), b = std::min(runs[k].last + 1, r);
            if (b <= a)
                continue;
            if (a > x)
                spans.emplace_back(x, a);
            // The maximum keeps x from moving back if runs overlap.
            x = std::max(x, b);
        }
        if (x < r)
            spans.emplace_back(x, r);
        // A row with nothing left ends the band. Without this, an equal row below the gap would
        // stretch the old rectangles instead of starting new ones.
        if (spans.empty()) {
            havePrev = false;
            continue;
        }
        if (havePrev && spans == prevSpans) {
            // The same columns as the row above: the band grows.
            for (std::size_t i = prevStart; i < rects.size(); ++i)
                rects[i].setHeight(rects[i].height() + 1);
            continue;
        }
        prevStart = rects.size();
        for (const auto& [a, b] : spans)
            rects.emplace_back(a, y, b - a, 1);
        prevSpans = spans;
        havePrev = true;
    }
    QRegion region;
    // setRects takes the array as it is and needs it sorted in bands without overlap, which the
    // loop guarantees.
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

namespace {

void put32(QByteArray& out, int offset, qint32 v) { qToLittleEndian<qint32>(v, out.data() + offset); }
qint32 get32(const QByteArray& in, int offset) { return qFromLittleEndian<qint32>(in.constData() + offset); }

// The error source is built from the program's file name: skindemo.exe gives
// "skindemo.cDIBSectionRegion".
QString loadSource()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() +
           QStringLiteral(".cDIBSectionRegion");
}

} // namespace

// Two rectangles make 32 + 2 * 16 = 64 bytes. An empty region gives just the header, its bounding
// box left at zero.
QByteArray regionData(const QRegion& region)
{
    const int n = region.rectCount();
    QByteArray out(32 + 16 * n, '\0');
    put32(out, 0, 32);
    put32(out, 4, 1);
    put32(out, 8, n);
    put32(out, 12, 16 * n);
    if (n > 0) {
        const QRect b = region.boundingRect();
        put32(out, 16, b.left());
        put32(out, 20, b.top());
        // Left plus width gives the exclusive edge; QRect::right() would be one less.
        put32(out, 24, b.left() + b.width());
        put32(out, 28, b.top() + b.height());
    }
    int at = 32;
    for (const QRect& r : region) {
        put32(out, at, r.left());
        put32(out, at + 4, r.top());
        put32(out, at + 8, r.left() + r.width());
        put32(out, at + 12, r.top() + r.height());
        at += 16;
    }
    return out;
}

// Writes to *region only after every check has passed, so on false the caller's region is
// unchanged.
bool regionFromData(const QByteArray& data, QRegion* region)
{
    if (data.size() < 32 || get32(data, 0) != 32 || get32(data, 4) != 1)
        return false;
    // Held in 64 bits so that n * 16 can't overflow before the size comparison, whatever count the
    // file claims.
    const qint64 n = get32(data, 8);
    if (n < 0 || n > 1000000 || n * 16 != data.size() - 32)
        return false;
    std::vector<QRect> rects;
    rects.reserve(std::size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        const int at = int(32 + 16 * i);
        const qint64 l = get32(data, at), t = get32(data, at + 4), r = get32(data, at + 8), b = get32(data, at + 12);
        if (r <= l || b <= t)
            return false;
        rects.emplace_back(int(l), int(t), int(r - l), int(b - t));
    }
    // Rectangles from outside may come in any order: unite them.
    QRegion out;
    for (const QRect& r : rects)
        out += r;
    *region = out;
    return true;
}

void clsTransForm::SaveRegionDataToFile(const QString& path)
{
    const QByteArray data = regionData(region_);
    if (data.size() <= 0)
        throw SkinError(0x800409D2L, QStringLiteral("TransForm"),
                        QStringLiteral("Unable to determine size of region in SaveRegionDataToFile"));
    const files::WriteResult r = files::safeReplace(path, data);
    if (!r.ok)
        throw SkinError(75, QStringLiteral("TransForm"), r.error.isEmpty() ? QStringLiteral("Path/File access error") : r.error);
}

// Error 53 means the path doesn't exist, 75 that it isn't a file or can't be opened, 57 a read
// failure and 5 bad contents. region_ is replaced only at the end, so a throw keeps the previous
// region.
void clsTransForm::LoadRegionDataFromFile(const QString& path)
{
    QFile f(path);
    const QFileInfo info(path);
    if (!info.exists())
        throw SkinError(53, loadSource(), QStringLiteral("File not found"));
    if (!info.isFile() || !f.open(QIODevice::ReadOnly))
        throw SkinError(75, loadSource(), QStringLiteral("Path/File access error"));
    // The largest valid file: a million rectangles.
    if (f.size() > 32 + 16 * 1000000LL)
        throw SkinError(5, loadSource(), QStringLiteral("The region file is not valid"));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw SkinError(57, loadSource(), QStringLiteral("Device I/O error"));
    QRegion loaded;
    if (!regionFromData(data, &loaded))
        throw SkinError(5, loadSource(), QStringLiteral("The region file is not valid"));
    region_ = loaded;
}

void clsTransForm::ShapeMe(QObject* Name, OleColor Color, bool Load, const QString& FileName)
{
    runs_.clear();
    shaped_ = Name;
    // A name with Load reads the file; a name without Load scans and then saves. With an empty
    // name the picture is scanned whatever Load says.
    const bool fromFile = !FileName.isEmpty() && Load;
    auto* widget = qobject_cast<QWidget*>(Name);
    if (!widget)
        return;

    if (auto* box = qobject_cast<forms::PictureBox*>(widget)) {
        width_ = box->scaleWidth();
        height_ = box->scaleHeight();
        if (fromFile) {
            LoadRegionDataFromFile(FileName);
        } else {
            runs_ = scanRuns(box->image(), Color);
            region_ = regionLessRuns(QRect(0, 0, width_, height_), runs_);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QString caption = button->text();
        const QPalette look = button->palette();
        const bool autoFill = button->autoFillBackground();
        // The scan needs a face in the key colour without text, so the button's look is changed
        // first. It is put back only if something in this block throws; after success the button
        // keeps the blank caption and key-coloured face.
        try {
            button->setText(QString());
            QPalette p = look;
            for (auto role : {QPalette::Button, QPalette::Window, QPalette::Base})
                p.setColor(role, toQColor(Color));
            button->setPalette(p);
            button->setAutoFillBackground(true);
            button->repaint();
            width_ = button->width();
            height_ = button->height();
            if (fromFile) {
                LoadRegionDataFromFile(FileName);
            } else {
                runs_ = scanRuns(button->grab().toImage(), Color);
                // An 80 x 24 button has a base of 76 x 20 at (2, 2), so its border is never part
                // of the region.
                region_ = regionLessRuns(QRect(2, 2, width_ - 4, height_ - 4), runs_);
            }
        } catch (...) {
            button->setText(caption);
            button->setPalette(look);
            button->setAutoFillBackground(autoFill);
            throw;
        }
    } else if (widget->isWindow()) {
        width_ = widget->width();
        height_ = widget->height();
        if (fromFile) {
            LoadRegionDataFromFile(FileName);
        } else {
            runs_ = scanRuns(widget->grab().toImage(), Color);
            region_ = regionLessRuns(QRect(1, 1, width_ - 2, height_ - 2), runs_);
        }
    } else {
        return;
    }
    // Saved before the mask is set, so a failed write throws with the old mask still in place.
    if (!FileName.isEmpty() && !Load)
        SaveRegionDataToFile(FileName);
    widget->setMask(region_);
    widget->update();
}

void clsTransForm::DragForm(QWidget* hWnd, int intButton)
{
    if (intButton != 1 || !hWnd)
        return;
    windowMover().startMove(hWnd);
}

} // namespace orv::skin
