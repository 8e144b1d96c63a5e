// audioplay [--vis STYLE] FILE [SECONDS]: the real player window on the real
// engine; FILE is added to the list and played as a double click on it
// plays it; the program ends after SECONDS (default 10). STYLE 1..5 picks
// the visualisation.

#include "files/files.h"
#include "form1.h"
#include "settings_output.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int style = 1;
    if (args.size() >= 2 && args[0] == QLatin1String("--vis")) {
        style = args[1].toInt();
        args = args.mid(2);
    }
    if (args.isEmpty() || args.size() > 2 || style < 1 || style > 5) {
        std::fprintf(stderr, "usage: audioplay [--vis STYLE] FILE [SECONDS]\n");
        return 2;
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    const double seconds = args.size() > 1 ? args[1].toDouble() : 10.0;
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr, "audioplay: %s: no such file\n", qPrintable(args[0]));
        return 1;
    }
    QString ap = orv::files::userDataFolder(QStringLiteral("audioorvane"));
    auto engine = orv::audio::createRealEngine(orv::player::playerEngineConfig(ap));
    orv::player::Form1 form(*engine);
    form.vistype = style;
    form.show();
    form.lists.append(file, QStringLiteral("0"), file, QString());
    form.lists.select(form.lists.count());
    form.playlistDoubleClick();
    std::printf("%s\n", qPrintable(form.Titlelbl->text()));
    std::fflush(stdout);
    QTimer::singleShot(int(seconds * 1000), &app, [&] {
        form.StopPlay();
        app.quit();
    });
    return app.exec();
}
