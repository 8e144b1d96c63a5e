#pragma once
// Mouse and keyboard arguments as the programs' handlers take them:
// buttons 1 left, 2 right, 4 middle; shift 1 Shift, 2 Ctrl, 4 Alt;
// positions in pixels of the widget, as single-precision numbers.

#include <QWidget>

namespace orv::forms {

int basicButton(Qt::MouseButton button);
int basicButtons(Qt::MouseButtons buttons);
int basicShift(Qt::KeyboardModifiers modifiers);

// A widget that reports its mouse input in those terms. The second press of
// a double click is reported as doubleClicked(), not as a second mouseDown.
class BasicMouseWidget : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

signals:
    void mouseDown(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseUp(int button, int shift, float x, float y);
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace orv::forms
