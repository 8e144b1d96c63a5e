// Shows the About box of every program and a panel of push buttons and check
// boxes, for looking at them on a desktop (or under Xvfb for a screenshot).
#include "about.h"
#include "check.h"
#include "xpbs.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

using namespace orv;

// Fills the panel first, then opens one About box per program to the right of it and runs the
// event loop until the application quits.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Declared after the application object, so the panel and its children are destroyed before
    // it.
    QWidget panel;
    panel.setWindowTitle(QStringLiteral("Controls"));
    panel.resize(420, 150);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, toQColor(RGB(236, 233, 216)));
    panel.setPalette(pal);
    const char* captions[] = {"&OK", "Cancel", "Zuruv", "16x16"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new XpBs(&panel, QStringLiteral("XpBs%1").arg(i + 1));
        b->setGeometry(10 + i * 100, 10, 90, 25);
        b->setButtonStyle(3);
        b->setBackColor(RGB(236, 233, 216));
        b->setCaption(QString::fromLatin1(captions[i]));
        // The last button shows the disabled look.
        if (i == 3)
            b->setEnabled(false);
    }
    for (int i = 0; i < 3; ++i) {
        auto* c = new Check(&panel, QStringLiteral("Check%1").arg(i + 1));
        c->setBackColor(RGB(236, 233, 216));
        c->setGeometry(10 + i * 100, 60, 90, 13);
        c->setCaption(QStringLiteral("Option %1").arg(i + 1));
        // Gives the three boxes the values 0, 1 and 2, one each.
        c->setValue(i);
    }
    panel.move(20, 20);
    panel.show();

    const Program all[] = {Program::Paint, Program::Text, Program::Audio, Program::Tweak, Program::Launcher};
    int x = 460, y = 20;
    for (Program p : all) {
        frmAbout* box = frmAbout::showAbout(p);
        box->move(x, y);
        x += box->frameGeometry().width() + 10;
        // Past 1200 pixels the next box starts a new row at x = 20, below the box just placed.
        if (x > 1200) {
            x = 20;
            y += box->frameGeometry().height() + 10;
        }
    }
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--quit-after")) {
        // Without a number the program quits after 3000 ms; text that is not a number converts to
        // 0 and quits as soon as the loop runs.
        const int ms = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3000;
        QTimer::singleShot(ms, &app, &QApplication::quit);
    }
    return app.exec();
}
