/*
 * Builds the coloured strip with its close button, alone or as part of a side panel, and prints
 * the title into the strip's picture. makePanel prepares the panel's width and background and then
 * hands over to makeTitleStrip. Printing is a separate step that needs the finished strip.
 */
#include "mainwindow/title_strip.h"

#include "fonts.h"
#include "forms/picture_box.h"
#include "units/units.h"
#include "xpbs.h"

#include <QPainter>

namespace zuvov {

TitleStrip makeTitleStrip(QWidget* parent, int widthTwips, int closeLeftTwips, const QString& closeName)
{
    using namespace orv::units;
    TitleStrip t;
    t.strip = new orv::forms::PictureBox(parent);
    // The bytes run blue, green, red: 8D blue, 5F green and 07 red make the dark blue.
    t.strip->setBackColor(0x8D5F07);
    t.strip->setGeometry(0, 0, twipsToPixelsX(widthTwips), twipsToPixelsY(285));
    t.close = new orv::XpBs(t.strip, closeName);
    t.close->setButtonStyle(3);
    t.close->setCaption(QStringLiteral("X"));
    t.close->setFont(orv::classicFont(QStringLiteral("Small Fonts"), 6, true));
    t.close->setGeometry(twipsToPixelsX(closeLeftTwips), twipsToPixelsY(30), twipsToPixelsX(210),
                         twipsToPixelsY(210));
    return t;
}

TitleStrip makePanel(QWidget* panel, const QString& name, int widthTwips, int closeLeftTwips,
                     const QString& closeName)
{
    panel->setObjectName(name);
    panel->setFixedWidth(orv::units::twipsToPixelsX(widthTwips));
    // A child widget does not fill its own background by default; without this the Window colour
    // set below would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, orv::toQColor(orv::systemColor(orv::syscolor::ButtonFace)));
    panel->setPalette(pal);
    return makeTitleStrip(panel, widthTwips, closeLeftTwips, closeName);
}

void printTitle(orv::forms::PictureBox* strip, const QString& title)
{
    QPainter p(&strip->image());
    p.setPen(orv::toQColor(orv::systemColor(orv::syscolor::ButtonHighlight)));
    p.setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    p.drawText(QRect(3, 3, strip->width(), strip->height()), Qt::AlignLeft | Qt::AlignTop, title);
    // Painting on the image has to end before the strip is refreshed from it.
    p.end();
    strip->refresh();
}

} // namespace zuvov
