#pragma once
// The view's pointer pictures of the one-click tools, drawn here: FillPic
// (a paint bucket), EyePic (a dropper) and MagPic (a magnifying glass),
// 32 x 32 with the hot spot at (16, 16). The bucket's pouring tip lies 14
// pixels left of and 16 below the hot spot and the dropper's tip 16 left
// and 14 below, where the fill seeds and the picker samples.

#include <QCursor>
#include <QImage>

namespace zuvov {

QImage FillPic();
QImage EyePic();
QImage MagPic();

QCursor fillCursor();
QCursor eyeCursor();
QCursor magCursor();

} // namespace zuvov
