#pragma once
// The tweak program's pictures, drawn here: the three dot balls, the
// window background and the top toolbar's three button pictures.

#include "tweaks/tweak_table.h"

#include <QImage>
#include <QSize>

namespace zuruv {

// A 16 x 16 ball in the dot's colour (a null image for Dot::None).
QImage dotBall(Dot dot);
// The background of the tweak windows, at `size` pixels.
QImage windowBackground(QSize size);

enum class ToolPicture { RegistryEditor, Help, About };
QImage toolPicture(ToolPicture which, int size = 22);

} // namespace zuruv
