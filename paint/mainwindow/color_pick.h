#pragma once
// The colour box's spectrum picture Image1 with its pointer, and the screen
// pick: the colour of the pixel under the pointer as our own widgets draw
// it. Other programs' windows cannot be read on every Linux desktop; every
// pick starts on the spectrum, the blow-up or the colour box anyway.

#include "document/tool_state.h"

#include "color/color.h"
#include "forms/mouse_args.h"

#include <QCursor>
#include <QImage>

#include <optional>

namespace zuvov {

// The spectrum: the hues from left to right, white at the top through the
// full colours to black at the bottom.
QImage spectrumPicture(QSize size);
// The spectrum's pointer: a cross with an open centre.
QCursor spectrumCursor();

// Image1: the spectrum picture stretched over the control.
class SpectrumImage : public orv::forms::BasicMouseWidget {
public:
    explicit SpectrumImage(QWidget* parent = nullptr);
    // The picture as shown, one pixel per control pixel.
    const QImage& shown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable QImage shown_;
};

// The colour widget `w` shows at its point `local`; nothing when it cannot
// be read.
std::optional<orv::OleColor> widgetPixel(QWidget* w, QPoint local);

// One screen-pick handler with its own LastPickPos.
class ScreenPick {
public:
    // Reads the pointer into CursorPos; nothing when it stands where this
    // handler's last pick was. An unreadable pixel gives the colour the
    // last pick of any handler read.
    std::optional<orv::OleColor> pick();
    PointAPI LastPickPos;
};

} // namespace zuvov
