#pragma once
// What the editor's tool windows share: the caption "Text Orvane 1.3", a
// fixed single border without minimise and maximise buttons, a client area
// given in twips and the suite's dialog background.

#include <QRect>
#include <QWidget>

namespace textorvane {

// A rectangle given in twips, in pixels.
QRect twipsRect(int x, int y, int width, int height);

class ToolWindowBase : public QWidget {
public:
    ToolWindowBase(int clientWidthTwips, int clientHeightTwips, QWidget* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace textorvane
