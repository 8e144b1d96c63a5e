#pragma once
// The skin's pictures, drawn in code: title-bar ends and middle, its
// buttons, the default icon, and the scroll bars' resource pictures by
// number.

#include <QImage>

namespace orv::skin::art {

QImage titleBarLeft();   // 25 x 24
QImage titleBarMid();    // 46 x 24
QImage titleBarRight();  // 29 x 24
// look 0 normal, 1 hover, 2 pressed; 20 x 20.
QImage closeButton(int look);
QImage minButton(int look);
QImage defaultIcon();    // 16 x 16

// A scroll-bar picture by its resource number; a null image for a number
// that names none.
QImage resourcePicture(int id);

} // namespace orv::skin::art
