// rtfpreview IN OUT.pdf [--landscape] [--pages DIR]: renders IN's print
// preview for a PDF printer's page (A4) and prints "preview pages: N", then
// prints all of IN with SelPrint to OUT.pdf; with --pages, the page pictures
// go to DIR/page1.png ... pageN.png.

#include "preview/frm_preview.h"

#include "printer/printer.h"
#include "richtext/rich_text_box.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QTextStream>

// Runs load, preview, optional page pictures and printing in that order, and returns 1 at the
// first step that fails. Messages go to stderr, so stdout carries just the page count.
int main(int argc, char** argv)
{
    // The platform must be chosen before QApplication is constructed, because it reads the
    // variable then. A value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments();
    args.removeFirst();
    bool landscape = false;
    QString pagesDir;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--landscape")) {
            landscape = true;
        } else if (args[i] == QLatin1String("--pages") && i + 1 < args.size()) {
            // Takes the next argument as the directory. A closing --pages with nothing after it
            // fails the test above and is refused as an unknown option.
            pagesDir = args[++i];
        } else if (args[i].startsWith(QLatin1String("--"))) {
            err << "rtfpreview: unknown option " << args[i] << "\n";
            return 1;
        } else {
            files << args[i];
        }
    }
    if (files.size() != 2) {
        err << "usage: rtfpreview IN OUT.pdf [--landscape] [--pages DIR]\n";
        return 1;
    }
    orv::richtext::RichTextBox box;
    QString error;
    if (!box.LoadFile(files[0], orv::richtext::RichTextBox::FileType::Rtf, &error)) {
        err << "rtfpreview: cannot read " << files[0] << ": " << error << "\n";
        return 1;
    }
    auto printer = orv::printer::Printer::pdf(files[1]);
    // RenderPreview lays out for the current printer, so this must come before it.
    orv::printer::setCurrent(printer.get());
    textorvane::SingleBoxHost host(box);
    textorvane::frmPreview* preview =
        textorvane::RenderPreview(host, box, 1400, 1400, 1400, 1400, landscape ? 2 : 1);
    if (!preview) {
        err << "rtfpreview: the preview could not be rendered\n";
        return 1;
    }
    out << "preview pages: " << preview->pageCount() << "\n";
    // Flushed now so that the count is out even when a later step fails.
    out.flush();
    if (!pagesDir.isEmpty()) {
        if (!QDir().mkpath(pagesDir)) {
            err << "rtfpreview: cannot make " << pagesDir << "\n";
            return 1;
        }
        for (int n = 1; n <= preview->pageCount(); ++n)
            if (!preview->pageImage(n, 100).save(QDir(pagesDir).filePath(QStringLiteral("page%1.png").arg(n)))) {
                err << "rtfpreview: cannot write the page pictures to " << pagesDir << "\n";
                return 1;
            }
    }
    // Prints on the same device that the preview was laid out for.
    if (!box.printPages(*printer->device(), false, 1400)) {
        err << "rtfpreview: cannot print to " << files[1] << "\n";
        return 1;
    }
    preview->close();
    // The current printer was set from a raw pointer, so it is cleared here while the object that
    // printer owns still exists.
    orv::printer::setCurrent(nullptr);
    return 0;
}
