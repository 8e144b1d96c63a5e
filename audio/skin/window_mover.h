#pragma once
// Moving a borderless window with the mouse, as a drag on its caption would.
// The system does it where it can (QWindow::startSystemMove, which asks the
// window manager); where it cannot (no window manager, as under a bare X
// server) the window follows the pointer until the button is released.
// Tests install a recording mover.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace orv::skin {

class WindowMover {
public:
    virtual ~WindowMover() = default;
    // Starts moving `window` (a top-level window) with the pointer.
    virtual void startMove(QWidget* window) = 0;
};

class SystemWindowMover : public QObject, public WindowMover {
public:
    void startMove(QWidget* window) override;
    // Whether the last move is carried out by following the pointer.
    bool following() const { return !window_.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void stop();
    QPointer<QWidget> window_;
    QPoint offset_;
};

class RecordingWindowMover : public WindowMover {
public:
    void startMove(QWidget* window) override { moves.push_back(window); }
    std::vector<QWidget*> moves;
};

WindowMover& windowMover();
// Installs `m` (not owned); nullptr goes back to the system mover.
void setWindowMover(WindowMover* m);

} // namespace orv::skin
