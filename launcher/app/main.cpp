// orvanestudio: the launcher. The window shows first; the silent update
// check runs once it is on the screen, off the window thread.

#include "forms/ui_services.h"
#include "launcher/form1.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>

int main(int argc, char** argv)
{
    int qtArgc = 1; // it takes no command line
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvanestudio"));
    orv::forms::setProgramTitle(studio::kTitle);
    studio::Form1 window;
    window.show();
    // Waits (a second at most) for the window to be exposed, so the check's
    // start-up never competes with the window's first showing.
    int tries = 0;
    std::function<void()> startCheck = [&] {
        QWindow* handle = window.windowHandle();
        if (handle && !handle->isExposed() && ++tries < 100) {
            QTimer::singleShot(10, &window, startCheck);
            return;
        }
        window.checkForUpdate(false);
    };
    QTimer::singleShot(0, &window, startCheck);
    return app.exec();
}
