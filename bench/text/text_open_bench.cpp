// text_open_bench FILE: the editor's start, File > Open of FILE and the
// document's first paint after it, then the end. Exits 1 when the file
// could not be opened.

#include "mainwindow/frm_main.h"

#include "forms/ui_services.h"

#include <QApplication>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

// Opens the file through the editor's own menu handler, then runs the event loop until the text
// area gets its first paint event. The scripted services hold the file name, so it must be queued
// before the handler runs.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // The exit is only posted above; passing the event on lets the viewport paint before the
        // loop ends.
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_open_bench FILE\n");
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("textorvane"));
    orv::forms::setProgramTitle(textorvane::kTitle);
    orv::forms::ScriptedUiServices ui;
    ui.queueFile(QString::fromLocal8Bit(argv[1]));
    orv::forms::ScopedUiServices scope(&ui);
    textorvane::frmMain frame;
    frame.Load();
    frame.mnuFileOpen_Click();
    // A message raised during loading or opening counts as failure.
    if (!ui.messages.empty()) {
        std::fprintf(stderr, "text_open_bench: %s\n", qPrintable(ui.messages.front().text));
        return 1;
    }
    FirstPaint watcher;
    // A QTextEdit draws on its viewport, so the filter sits there; update() then requests a paint.
    frame.activeBox()->editor()->viewport()->installEventFilter(&watcher);
    frame.activeBox()->editor()->viewport()->update();
    return app.exec();
}
