// paintorvane: the paint program. The whole text after the program's path is
// one picture path; with another instance running it is handed over there.

#include "mainwindow/frm_main.h"
#include "mainwindow/handoff.h"
#include "operations/paint_operations.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Taken before Qt sees the arguments: every word belongs to the path.
    const QString commandLine = zuvov::commandLineText(argc, argv);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("paintorvane"));

    auto lock = std::make_unique<zuvov::InstanceLock>();
    lock->tryAcquire();
    if (!commandLine.isEmpty() && !lock->held()) {
        if (!zuvov::writeHandOff(zuvov::handOffText(commandLine)))
            std::fprintf(stderr, "paintorvane: the path could not be handed to the running program\n");
        return 0;
    }
    zuvov::PaintOperations operations;
    zuvov::setImageOperations(&operations);
    zuvov::frmMain window(std::move(lock));
    window.setDeferFirstImage(true);
    if (!window.Load(commandLine))
        return 0;
    return app.exec();
}
