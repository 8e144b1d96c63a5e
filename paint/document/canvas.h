#pragma once
// The tool handlers of an image window. frmImage forwards the mouse events
// of its view (Image1) to its Canvas; the drawing and selection tools live
// in Canvas implementations in their own source files and are installed
// program-wide with setCanvasFactory(). Without one, every window gets a
// PointerCanvas, which only keeps the ruler marks and the readout in step
// with the pointer.
//
// Coordinates are those the view reports: pixels of Image1 (the Parts' twips
// divided by the twips per pixel), with fractions.

#include <functional>
#include <memory>

namespace zuvov {

class frmImage;

class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void Image1_MouseDown(int button, int shift, float x, float y) = 0;
    virtual void Image1_MouseMove(int button, int shift, float x, float y) = 0;
    virtual void Image1_MouseUp(int button, int shift, float x, float y) = 0;
    // The view's factor changed by `ratio` (new / old) without a commit:
    // what floats above the view follows it.
    virtual void viewScaled(double /*ratio*/) {}
};

class PointerCanvas : public Canvas {
public:
    explicit PointerCanvas(frmImage& form) : form_(form) {}
    void Image1_MouseDown(int, int, float, float) override {}
    void Image1_MouseMove(int button, int shift, float x, float y) override;
    void Image1_MouseUp(int, int, float, float) override {}

private:
    frmImage& form_;
};

using CanvasFactory = std::function<std::unique_ptr<Canvas>(frmImage&)>;
// Installs the factory used by every image window created afterwards
// (an empty one restores PointerCanvas).
void setCanvasFactory(CanvasFactory factory);
std::unique_ptr<Canvas> makeCanvas(frmImage& form);

} // namespace zuvov
