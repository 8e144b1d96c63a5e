#pragma once
// The paint program's toolbar pictures, drawn here in code.

#include <QIcon>
#include <QImage>

namespace zuvov::icons {

// Main toolbar button 1 to 23 (New ... About), 24 x 24.
QIcon mainToolbar(int button);
// The small toolbars' image list, picture 1 to 13 (round dot ... filled
// oval), 16 x 16 on the mask colour &HC0C0C0 made transparent.
QIcon imageList2(int picture);
QImage imageList2Image(int picture);

} // namespace zuvov::icons
