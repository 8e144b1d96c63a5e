// orvanestudio: the launcher. The window shows first; the silent update
// check runs after it, off the window thread.

#include "forms/ui_services.h"
#include "launcher/form1.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    int qtArgc = 1; // it takes no command line
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("orvanestudio"));
    orv::forms::setProgramTitle(studio::kTitle);
    studio::Form1 window;
    window.show();
    QTimer::singleShot(0, &window, [&window] { window.checkForUpdate(false); });
    return app.exec();
}
