// text_preview_bench FILE: the print preview of FILE as the editor makes it
// (every page laid out for an A4 PDF printer, page 1 shown), then the end.

#include "preview/frm_preview.h"

#include "printer/printer.h"
#include "richtext/rich_text_box.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_preview_bench FILE\n");
        return 2;
    }
    orv::richtext::RichTextBox box;
    if (!box.LoadFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "text_preview_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    auto printer = orv::printer::Printer::pdf(QDir::temp().filePath(QStringLiteral("text_preview_bench.pdf")));
    orv::printer::setCurrent(printer.get());
    textorvane::SingleBoxHost host(box);
    textorvane::frmPreview* preview = textorvane::RenderPreview(host, box, 1400, 1400, 1400, 1400, 1);
    if (!preview)
        return 1;
    preview->pageImage(1, 100);
    std::printf("pages %d\n", preview->pageCount());
    delete preview;
    orv::printer::setCurrent(nullptr);
    return 0;
}
