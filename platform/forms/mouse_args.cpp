/*
 * Turns Qt mouse events into signals that carry bit masks for buttons and modifier keys, and float
 * positions. A press or release names the single button that changed, while a move sends the set
 * of buttons held, so left and right together give 1 | 2 = 3.
 */
#include "forms/mouse_args.h"

namespace orv::forms {

int basicButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    // Other buttons give 0, yet their press and release are still emitted.
    default: return 0;
    }
}

int basicButtons(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

int basicShift(Qt::KeyboardModifiers modifiers)
{
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

} // namespace orv::forms

#include <QMouseEvent>

namespace orv::forms {

namespace {
float fx(const QMouseEvent* e) { return static_cast<float>(e->position().x()); }
float fy(const QMouseEvent* e) { return static_cast<float>(e->position().y()); }
} // namespace

void BasicMouseWidget::mousePressEvent(QMouseEvent* e)
{
    emit mouseDown(basicButton(e->button()), basicShift(e->modifiers()), fx(e), fy(e));
}

void BasicMouseWidget::mouseMoveEvent(QMouseEvent* e)
{
    emit mouseMove(basicButtons(e->buttons()), basicShift(e->modifiers()), fx(e), fy(e));
}

void BasicMouseWidget::mouseReleaseEvent(QMouseEvent* e)
{
    emit mouseUp(basicButton(e->button()), basicShift(e->modifiers()), fx(e), fy(e));
}

// QWidget's own version calls mousePressEvent, which would add a mouseDown, so it is not called.
void BasicMouseWidget::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}

} // namespace orv::forms
