/*
 * Moves a window with the pointer, by the platform's own move if it starts, otherwise through an
 * application-wide event filter with the mouse grabbed until a button is released. windowMover()
 * hands out the installed mover or, without one, a shared default.
 */
#include "window_mover.h"

#include "pointer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace orv::skin {

namespace {
WindowMover* installed = nullptr;
}

void SystemWindowMover::startMove(QWidget* window)
{
    if (!window)
        return;
    window = window->window();
    // Ends a fallback drag still in progress, so its filter and grab don't linger.
    stop();
    if (QWindow* w = window->windowHandle(); w && w->startSystemMove())
        return;
    // Nobody moves windows for us: follow the pointer ourselves.
    window_ = window;
    // Keeping the distance from pointer to window corner stops the window jumping on the first
    // move.
    offset_ = pointer().pos() - window->pos();
    qApp->installEventFilter(this);
    window->grabMouse();
}

void SystemWindowMover::stop()
{
    if (window_.isNull())
        return;
    qApp->removeEventFilter(this);
    window_->releaseMouse();
    window_.clear();
}

bool SystemWindowMover::eventFilter(QObject*, QEvent* event)
{
    // The window was destroyed during the drag, so only the filter is left to remove.
    if (window_.isNull()) {
        qApp->removeEventFilter(this);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        window_->move(me->globalPosition().toPoint() - offset_);
        return true;
    }
    case QEvent::MouseButtonRelease:
        stop();
        return true;
    default:
        return false;
    }
}

WindowMover& windowMover()
{
    static SystemWindowMover real;
    return installed ? *installed : real;
}

void setWindowMover(WindowMover* m) { installed = m; }

} // namespace orv::skin
