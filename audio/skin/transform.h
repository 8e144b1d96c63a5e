#pragma once
// clsTransForm: gives a window the outline of its picture by leaving out
// every pixel of one key colour (a window mask), optionally through a region
// file, and drags a window by its body.
//
// Shaped kinds: a top-level window (its rendered picture, a one-pixel margin
// left out all round), a picture box (its persistent image, the full box), a
// push, radio or check button (caption blanked, face painted in the key
// colour, its two-pixel border left out). Anything else is left alone.
//
// Region files hold the bytes of the classic region data: a 32-byte header
// (header size 32, type 1, count n, n x 16, bounding box) and n rectangles
// (left, top, right, bottom; right and bottom exclusive), little-endian
// 32-bit integers, y-x banded. A file is checked before use; a bad one
// raises the load error and the window keeps its mask.

#include "color/color.h"

#include <QByteArray>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace orv::skin {

// A run-time error as the controls raise it: number, source and text.
class SkinError : public std::runtime_error {
public:
    SkinError(long number, QString source, QString description)
        : std::runtime_error(description.toStdString()), number(number), source(std::move(source)),
          description(std::move(description))
    {
    }
    long number;
    QString source;
    QString description;
};

// One horizontal run of key-colour pixels.
struct Run {
    int row, first, last;
    bool operator==(const Run&) const = default;
};

// The runs of `key` in `image`, top row first, left to right.
std::vector<Run> scanRuns(const QImage& image, OleColor key);
// `base` less every run, built in one pass (the same pixels as subtracting
// run by run).
QRegion regionLessRuns(const QRect& base, const std::vector<Run>& runs);

// The region file's bytes for `region`.
QByteArray regionData(const QRegion& region);
// The region in `data`; false when the data is not a valid region file
// (size at least 32, header 32, type 1, n x 16 = size - 32, every rectangle
// non-empty, n at most 1,000,000).
bool regionFromData(const QByteArray& data, QRegion* region);

class clsTransForm {
public:
    // Throws SkinError from the region-file steps; the window is then not
    // shaped by the call.
    void ShapeMe(QObject* Name, OleColor Color, bool Load, const QString& FileName);
    // Button 1 moves the window with the pointer; anything else does nothing.
    void DragForm(QWidget* hWnd, int intButton);

    const QRegion& region() const { return region_; }
    const std::vector<Run>& runs() const { return runs_; }
    QObject* shaped() const { return shaped_; }
    int shapedWidth() const { return width_; }
    int shapedHeight() const { return height_; }

private:
    void SaveRegionDataToFile(const QString& path);
    void LoadRegionDataFromFile(const QString& path);

    QRegion region_;
    std::vector<Run> runs_;
    QObject* shaped_ = nullptr;
    int width_ = 0, height_ = 0;
};

} // namespace orv::skin
