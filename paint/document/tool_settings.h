#pragma once
// What the canvas reads live from the main window's tool panel and colour box
// at the moment it draws. The main window implements ToolSettings over its
// controls and installs it with setToolSettings(); the canvas never keeps a
// copy of any of these values. Without an installed one, a
// DefaultToolSettings with the panel's start values answers (tests set its
// fields directly).

#include "color/color.h"

namespace zuvov {

class ToolSettings {
public:
    virtual ~ToolSettings() = default;
    virtual int drawThickness() const = 0;   // Slider2, 1-50: pen width of every tool
    virtual int tipLength() const = 0;       // Slider1, 1-50: half length of a slash or bar tip
    virtual bool filled() const = 0;         // Option2 "Filled" (else Option1 "Outline")
    virtual int outlineWidth() const = 0;    // Slider3, 1-50: pen width of outlined shapes
    virtual bool cutAndDrag() const = 0;     // Option4 "Cut and drag" (else "Copy and drag")
    virtual int brushMode() const = 0;       // Combo2 index 0-5: Brighten, Darken, Red, Green, Blue, Current color
    virtual int brushRadius() const = 0;     // Slider5, 1-100
    virtual int brushIntensity() const = 0;  // Slider4, 1-10
    virtual int brushSteps() const = 0;      // Slider6, 10-50
    virtual int txtRed() const = 0;          // colour entry boxes, 0-255
    virtual int txtGreen() const = 0;
    virtual int txtBlue() const = 0;
    virtual orv::OleColor currentColor() const = 0; // TheColor's back colour
};

class DefaultToolSettings : public ToolSettings {
public:
    int drawThickness() const override { return thickness; }
    int tipLength() const override { return tip; }
    bool filled() const override { return isFilled; }
    int outlineWidth() const override { return outline; }
    bool cutAndDrag() const override { return cut; }
    int brushMode() const override { return mode; }
    int brushRadius() const override { return radius; }
    int brushIntensity() const override { return intensity; }
    int brushSteps() const override { return steps; }
    int txtRed() const override { return red; }
    int txtGreen() const override { return green; }
    int txtBlue() const override { return blue; }
    orv::OleColor currentColor() const override { return color; }

    int thickness = 1, tip = 1, outline = 1;
    bool isFilled = false, cut = false;
    int mode = 0, radius = 1, intensity = 1, steps = 10;
    int red = 0, green = 0, blue = 0;
    orv::OleColor color = 0;
};

// The installed settings (not owned); nullptr restores the default one.
ToolSettings& toolSettings();
void setToolSettings(ToolSettings* settings);

} // namespace zuvov
