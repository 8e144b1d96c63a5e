// textorvane: the rich-text editor. It starts with one empty document.

#include "mainwindow/frm_main.h"
#include "preview/frm_preview.h"
#include "tools/text_tools.h"

#include "forms/ui_services.h"
#include "printer/printer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("textorvane"));
    orv::forms::setProgramTitle(textorvane::kTitle);
    textorvane::frmMain frame;
    textorvane::registerTextTools(frame.toolWindows());
    // Print preview: the active box, 1400 twips all round, the printer's orientation.
    frame.toolWindows().registerPrintPreview([](textorvane::EditorHost& host, orv::richtext::RichTextBox& box) {
        textorvane::RenderPreview(host, box, 1400, 1400, 1400, 1400, orv::printer::current().Orientation());
    });
    frame.Load();
    return app.exec();
}
