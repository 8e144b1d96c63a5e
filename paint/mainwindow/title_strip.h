#pragma once
// The panels' title strips: a dark blue strip with a title printed at
// (3, 3) and an "X" close button at its right.

#include <QString>

class QWidget;

namespace orv {
class XpBs;
namespace forms {
class PictureBox;
}
}

namespace zuvov {

struct TitleStrip {
    orv::forms::PictureBox* strip = nullptr;
    orv::XpBs* close = nullptr;
};

// A strip `widthTwips` wide and 285 high with its close button at
// (`closeLeftTwips`, 30), 210 x 210 twips.
TitleStrip makeTitleStrip(QWidget* parent, int widthTwips, int closeLeftTwips, const QString& closeName);
// Sets up `panel` (a side panel `widthTwips` wide on the button-face
// colour) and gives it its title strip.
TitleStrip makePanel(QWidget* panel, const QString& name, int widthTwips, int closeLeftTwips,
                     const QString& closeName);
void printTitle(orv::forms::PictureBox* strip, const QString& title);

} // namespace zuvov
