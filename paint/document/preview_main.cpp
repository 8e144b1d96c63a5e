// Developer preview of the image window: two windows in an MDI area, one
// picture at 1:1 and one at 4:1, rulers on. Quits after the given number of
// seconds (default 30) so it can run unattended; a second argument "max"
// keeps them maximised.

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"
#include "document/zoom.h"

#include <QApplication>
#include <QMdiArea>
#include <QPainter>
#include <QTimer>

using namespace zuvov;

namespace {

class PreviewMain : public MdiHostedMainWindow {
public:
    using MdiHostedMainWindow::MdiHostedMainWindow;
    int savePrompt() override { return 1; }
};

QImage samplePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(255 * x / w, 255 * y / h, 160));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(10, 10, 50, 30);
    p.fillRect(100, 50, 40, 40, Qt::red);
    p.drawLine(0, h - 1, w - 1, 0);
    return img;
}

frmImage* open(PreviewMain& main, int zoomSteps)
{
    frmImage* form = NewImageWindowFor();
    form->PicMerge->setPicture(samplePicture(160, 100));
    FitToPicture(*form);
    form->Picsize();
    form->Backup();
    for (int i = 0; i < zoomSteps; ++i)
        ZoomStep(*form, true);
    form->drawrulers();
    (void)main;
    return form;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 30;
    // "max" keeps the windows maximised, as they open in the program.
    const bool maximised = argc > 2 && QByteArray(argv[2]) == "max";
    QMdiArea area;
    PreviewMain main(&area);
    setMainWindowServices(&main);
    toolState().RulersOn = true;
    area.resize(1200, 700);
    area.show();
    frmImage* a = open(main, 0);
    frmImage* b = open(main, 3);
    if (!maximised) {
        for (frmImage* f : {a, b}) {
            f->setWindowState(vbNormal);
            f->setWidth(560 * 15);
            f->setHeight(560 * 15);
        }
        a->parentWidget()->move(0, 0);
        b->parentWidget()->move(580, 0);
    }
    // Pointer marks as a move over each view would leave them.
    QTimer::singleShot(600, [a, b] {
        a->canvas().Image1_MouseMove(0, 0, 60, 40);
        b->canvas().Image1_MouseMove(0, 0, 200, 120);
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    setMainWindowServices(nullptr);
    return rc;
}
