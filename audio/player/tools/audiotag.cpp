// audiotag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C]:
// without options prints the file's tag as the editor shows it (exit 1: no
// tag); with options sets those fields through the editor's Save (exit 1
// with the refusal).

#include "tags_form.h"
#include "xx.h"
#include "forms/ui_services.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 == 0) {
        std::fprintf(stderr, "usage: audiotag FILE [--title T] [--artist A] [--album B] [--year Y] [--comment C]\n");
        return 2;
    }
    using namespace orv::player;
    Form4 editor(true);
    editor.LoadTags(args[0]);
    if (args.size() == 1) {
        if (!xx::FileExists(args[0])) {
            std::fprintf(stderr, "audiotag: %s: no such file\n", qPrintable(args[0]));
            return 1;
        }
        if (!xx::HasTag())
            return 1;
        const QLineEdit* boxes[5] = {editor.Text1, editor.Text2, editor.Text3, editor.Text4, editor.Text5};
        const char* names[5] = {"Title", "Artist", "Album", "Year", "Comment"};
        for (int i = 0; i < 5; ++i)
            std::printf("%s: %s\n", names[i], boxes[i]->text().toUtf8().constData());
        return 0;
    }
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& opt = args[i];
        QLineEdit* box = opt == QLatin1String("--title")     ? editor.Text1
                         : opt == QLatin1String("--artist")  ? editor.Text2
                         : opt == QLatin1String("--album")   ? editor.Text3
                         : opt == QLatin1String("--year")    ? editor.Text4
                         : opt == QLatin1String("--comment") ? editor.Text5
                                                             : nullptr;
        if (!box) {
            std::fprintf(stderr, "audiotag: unknown option %s\n", qPrintable(opt));
            return 2;
        }
        box->setText(args[i + 1]);
    }
    orv::forms::ScriptedUiServices quiet; // the refusal goes to stderr, not a box
    orv::forms::ScopedUiServices scope(&quiet);
    const QString refused = editor.SaveTags();
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "audiotag: %s\n", refused.toUtf8().constData());
        return 1;
    }
    return 0;
}
