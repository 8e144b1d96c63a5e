// textorvane: the rich-text editor. It starts with one empty document.

#include "mainwindow/frm_main.h"

#include "forms/ui_services.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("textorvane"));
    orv::forms::setProgramTitle(textorvane::kTitle);
    textorvane::frmMain frame;
    frame.Load();
    return app.exec();
}
