// skindemo [--seconds N] [--tray-cycle]: every skin control on one borderless
// window, for a look by eye. Prints "tray: shown" or "tray: none". With
// --tray-cycle the notification-area icon is shown, then deleted, then its
// object destroyed, about a second apart, each step printed (with the X
// window of the embedded icon) so that a script can watch the tray.

#include "forms/picture_box.h"
#include "line3d.h"
#include "progressbar.h"
#include "scrollbar.h"
#include "titlebar.h"
#include "transform.h"
#include "tray.h"
#include "art.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <memory>

namespace {

// The magenta frame is the colour main passes to ShapeMe as the key, so those pixels fall out of
// the window mask, while the white area and whatever the child controls paint over the frame stay.
class DemoWindow : public QWidget {
public:
    DemoWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setWindowTitle(QStringLiteral("Skin demo"));
        resize(600, 400);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(255, 0, 255));
        p.fillRect(rect().adjusted(4, 4, -4, -4), Qt::white);
    }
};

// Finds Qt's own tray window by class name, because that class is private to Qt and can't be named
// in a cast. Null when no such top-level widget exists, and the callers then print 0x0.
QWidget* trayWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return w;
    return nullptr;
}

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    // Flushed line by line, so a script reading through a pipe sees each step when it happens and
    // not at exit.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int seconds = 0;
    bool trayCycle = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        // A trailing --seconds without a number fails this test and ends in the usage message with
        // exit code 2. A value that isn't a number becomes 0, which sets no time limit.
        if (a == QLatin1String("--seconds") && i + 1 < argc)
            seconds = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == QLatin1String("--tray-cycle"))
            trayCycle = true;
        else {
            std::fprintf(stderr, "usage: skindemo [--seconds N] [--tray-cycle]\n");
            return 2;
        }
    }
    using namespace orv::skin;
    app.setQuitOnLastWindowClosed(true);

    DemoWindow form;
    auto* bar = new WMTitleBar(&form);
    bar->setGeometry(0, 0, 600, 24);
    bar->setCaption(QStringLiteral("Skin demo"));
    bar->setHasClose(true);
    bar->setHasMin(true);
    bar->SizeIt();
    QObject::connect(bar, &WMTitleBar::ClickClose, &app, &QApplication::quit);
    QObject::connect(bar, &WMTitleBar::ClickMin, &form, &QWidget::showMinimized);

    for (int style = 0; style <= 9; ++style) {
        auto* pb = new XP_ProgressBar(&form);
        // Two columns of five: style 7 goes to x 232 and row 2, so y = 40 + 2 * 26 = 92.
        pb->setGeometry(style < 5 ? 16 : 232, 40 + (style % 5) * 26, 200, 20);
        pb->setScrolling(style);
        pb->setShowText(true);
        pb->setValue(50);
    }
    for (int scheme = 0; scheme <= 2; ++scheme) {
        auto* h = new WendroXPHScrollBar(&form);
        h->setGeometry(16, 190 + scheme * 30, 200, 17);
        h->setColorScheme(scheme);
        auto* v = new WendroXPVScrollBar(&form);
        v->setGeometry(250 + scheme * 30, 180, 17, 200);
        v->setColorScheme(scheme);
    }
    auto* line = new ucVertical3DLine(&form);
    line->setGeometry(370, 180, 6, 200);

    clsTransForm shaper;
    // Called after the controls are placed, since the mask comes from a grab of the form, which
    // renders its children too. A control added later would be cut by the old outline.
    shaper.ShapeMe(&form, orv::RGB(255, 0, 255), false, QString());

    auto* iconbox = new orv::forms::PictureBox(&form);
    // The box only supplies the picture for the tray icon, so it stays hidden.
    iconbox->hide();
    iconbox->setPicture(art::defaultIcon());
    auto tray = std::make_unique<CTray>();
    tray->setPicbox(iconbox);
    tray->setTipText(QStringLiteral("Skin demo"));
    const bool shown = tray->ShowIcon();
    say(shown ? QStringLiteral("tray: shown") : QStringLiteral("tray: none"));

    form.show();

    if (trayCycle) {
        // The steps capture main's locals by reference, which is sound because app.exec() runs
        // inside main and the locals outlive the timers.
        QTimer::singleShot(1500, [&] {
            QWidget* w = trayWindow();
            say(QStringLiteral("tray window: 0x%1").arg(w ? w->winId() : 0, 0, 16));
            say(QStringLiteral("tray tooltip: %1").arg(w ? w->toolTip() : QString()));
        });
        QTimer::singleShot(3000, [&] {
            tray->DeleteIcon();
            say(QStringLiteral("tray: deleted"));
        });
        QTimer::singleShot(4000, [&] {
            tray->ShowIcon();
            say(QStringLiteral("tray: shown again"));
        });
        // Looks 800 ms after the second ShowIcon, leaving the icon time to be embedded again.
        QTimer::singleShot(4800, [&] {
            QWidget* w = trayWindow();
            say(QStringLiteral("tray window again: 0x%1").arg(w ? w->winId() : 0, 0, 16));
        });
        // Destroys an icon that is showing, so this covers removal by the destructor as opposed to
        // the explicit DeleteIcon above.
        QTimer::singleShot(5500, [&] {
            tray.reset();
            say(QStringLiteral("tray: destroyed"));
        });
        // The cycle sets its own end, so --seconds has no effect together with --tray-cycle.
        QTimer::singleShot(7000, &app, &QApplication::quit);
    } else if (seconds > 0) {
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    }
    return app.exec();
}
