// canvasdemo: the paint program with the drawing tools on its canvas, for a
// look by eye (and for driving with xdotool). Arguments are a picture path,
// as for the program itself.

#include "canvas/canvas_tool.h"
#include "mainwindow/frm_main.h"
#include "mainwindow/handoff.h"

#include <QApplication>

int main(int argc, char** argv)
{
    const QString commandLine = zuvov::commandLineText(argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    zuvov::installToolCanvas();
    zuvov::frmMain window;
    if (!window.Load(commandLine))
        return 0;
    return app.exec();
}
