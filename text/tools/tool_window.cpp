/*
 * Converts twips to pixels for the tool windows' layouts and sets up the title, flags, fixed size
 * and painted background they share. Derived classes pass their client size in twips and can lay
 * out their controls with twipsRect.
 */
#include "tool_window.h"

#include "about.h"

#include "units/units.h"

#include <QPainter>

namespace textorvane {

QRect twipsRect(int x, int y, int width, int height)
{
    using namespace orv::units;
    return QRect(twipsToPixelsX(x), twipsToPixelsY(y), twipsToPixelsX(width), twipsToPixelsY(height));
}

ToolWindowBase::ToolWindowBase(int clientWidthTwips, int clientHeightTwips, QWidget* owner) : QWidget(owner)
{
    setWindowTitle(QStringLiteral("Text Orvane 1.3"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsRect(0, 0, clientWidthTwips, clientHeightTwips).size());
}

void ToolWindowBase::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, orv::dialogBackground(size()));
}

} // namespace textorvane
