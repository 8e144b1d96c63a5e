/*
 * Builds the launcher's fixed-size window, turns clicks on its icons and toolbar into started
 * programs, opened files and settings look-ups, and runs the update check. The position of an icon
 * in icons_ is its row number, and that number decides what a click does. The check runs on
 * worker_ with copies of its inputs, then posts its outcome back to the window thread, where
 * applyOutcome shows it. running_ is read and set on the window thread, while cancel_ is shared
 * with the worker, so the thread must be joined before the window's members go.
 */
#include "launcher/form1.h"

#include "about.h"
#include "files/files.h"
#include "fonts.h"
#include "forms/ui_services.h"
#include "launcher/panels.h"
#include "settings/settings.h"
#include "shell_open.h"
#include "units/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

namespace studio {

using namespace orv::forms;
using orv::units::twipsToPixels;

namespace {

// An OLE colour keeps red in its lowest byte, so this is red 0xD0, green 0xD1, blue 0xD6.
const OleColor kBack = 0xD6D1D0u;

// Indexed by icon row: the order must match the first four entries of rows and pictures in the
// constructor. Uninstall, row 4, has no entry.
const char* const kPrograms[] = {"audioorvane", "paintorvane", "textorvane", "tweakorvane"};

QImage uninstallPicture()
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is painted on it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A box with a red cross: the suite taken away.
    p.setPen(QPen(QColor(120, 90, 40), 1.5));
    p.setBrush(QColor(220, 180, 110));
    p.drawRect(QRectF(5, 11, 22, 17));
    p.drawLine(QPointF(5, 11), QPointF(10, 5));
    p.drawLine(QPointF(27, 11), QPointF(22, 5));
    p.drawLine(QPointF(10, 5), QPointF(22, 5));
    p.setPen(QPen(QColor(200, 30, 30), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 14), QPointF(21, 25));
    p.drawLine(QPointF(21, 14), QPointF(11, 25));
    return img;
}

// The picture of toolbar button i, in the order of tips in the constructor. Values other than 0 to
// 2 give the About picture.
QImage toolPicture(int i)
{
    QImage img(20, 20, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    switch (i) {
    case 0: // Website: a globe
        p.setPen(QPen(QColor(30, 90, 160), 1.3));
        p.setBrush(QColor(120, 180, 240));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(6, 2, 8, 16));
        p.drawLine(QPointF(2, 10), QPointF(18, 10));
        break;
    case 1: // Update: a round arrow
        p.setPen(QPen(QColor(30, 130, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc runs from 30 to 310 degrees and leaves an 80 degree gap at the right; the arrow head
        // sits at the 30 degree end, near (16, 6.5).
        p.drawArc(QRectF(3, 3, 14, 14), 30 * 16, 280 * 16);
        p.setBrush(QColor(30, 130, 60));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(13, 1), QPointF(19, 5), QPointF(12, 8)}));
        break;
    // The braces end the life of the font f here; without them the jump to the default label would
    // cross its initialisation and not compile.
    case 2: { // Help
        p.setPen(QPen(QColor(30, 70, 150), 1.2));
        p.setBrush(QColor(70, 130, 220));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(2, 2, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default: // About
        p.setPen(QPen(QColor(30, 110, 60), 1.2));
        p.setBrush(QColor(60, 170, 100));
        p.drawEllipse(QRectF(2, 2, 16, 16));
        // A white dot above a rounded bar makes the letter i.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(8.7, 4.5, 2.6, 2.6));
        p.drawRoundedRect(QRectF(8.8, 8.2, 2.4, 7.5), 1, 1);
        break;
    }
    return img;
}

} // namespace

// Looks the name up without a range check, so the caller keeps row within 0 to 3.
QString Form1::programFile(int row)
{
    return orv::files::programFolder() + QLatin1Char('/') + QString::fromLatin1(kPrograms[row]);
}

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Launcher)));
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // 6600 x 5940 outside, less a fixed single frame.
    setFixedSize(twipsToPixels(QSize(6600 - 90, 5940 - 390)));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, orv::toQColor(kBack));
    setPalette(pal);
    // Run at the end of closeEvent. Whoever replaces it also takes away the quit.
    onUnload = [] { QCoreApplication::quit(); };

    // The toolbar: four picture buttons of 375 x 375.
    const char* tips[] = {"Website", "Update", "Help", "About..."};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(tips[i]));
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setIcon(QPixmap::fromImage(toolPicture(i)));
        b->setIconSize(QSize(20, 20));
        // Steps of 390 leave 15 twips between buttons 375 wide: they start at 45, 435, 825 and
        // 1215.
        b->setGeometry(twipsToPixels(QRect(45 + i * 390, 45, 375, 375)));
        tools_.append(b);
    }
    connect(tools_[0], &QToolButton::clicked, this, &Form1::website);
    // clicked carries a checked flag, which is false for these buttons. Connected directly it
    // would arrive as manual, and the user's own check would stay quiet; the lambda passes true
    // instead.
    connect(tools_[1], &QToolButton::clicked, this, [this] { checkForUpdate(true); });
    connect(tools_[2], &QToolButton::clicked, this,
            [] { orv::ShellOpen(orv::files::programFolder() + QStringLiteral("/orvanestudiohelpen.chm")); });
    connect(tools_[3], &QToolButton::clicked, this, [] { orv::frmAbout::showAbout(orv::Program::Launcher); });

    // Strip and panel start below the toolbar, whose buttons end at 45 + 375 = 420 twips. Both run
    // past the inner size of 6510 x 5550 and are cut off by the window: the panel ends at 120 +
    // 6810 = 6930 across, the strip at 480 + 5445 = 5925 down.
    strip_ = new UserControl3(this);
    strip_->setGeometry(twipsToPixels(QRect(0, 480, 120, 5445)));
    panel_ = new UserControl2(this);
    panel_->setGeometry(twipsToPixels(QRect(120, 480, 6810, 5055)));

    hint_ = new QLabel(QStringLiteral("If you wish to run a program, click the icon."), panel_);
    hint_->setObjectName(QStringLiteral("Label1"));
    hint_->move(twipsToPixels(QPoint(360, 120)));
    hint_->adjustSize();
    hint_->setAttribute(Qt::WA_TransparentForMouseEvents);

    const struct {
        int top;
        const char* icon;
        const char* label;
    } rows[] = {{600, "Picture2", "Audio Orvane 1.3"},
                {1200, "Picture4", "Zuvov Orvane 1.3"},
                {1800, "Picture5", "Text Orvane 1.3"},
                {2400, "Picture3", "Zuruv Orvane 1.3"},
                {3240, "Picture7", "Uninstall"}};
    const orv::Program pictures[] = {orv::Program::Audio, orv::Program::Paint, orv::Program::Text, orv::Program::Tweak};
    // The loop index becomes the row number that eventFilter gets back from icons_. The first four
    // rows take a program's icon; the fifth has no entry in pictures and gets the drawn one.
    for (int i = 0; i < 5; ++i) {
        auto* icon = new QLabel(panel_);
        icon->setObjectName(QString::fromLatin1(rows[i].icon));
        icon->setPixmap(QPixmap::fromImage(i < 4 ? orv::programIcon(pictures[i]) : uninstallPicture()));
        icon->setAlignment(Qt::AlignCenter);
        icon->setGeometry(twipsToPixels(QRect(360, rows[i].top, 485, 485)));
        icon->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the window watches its mouse events. The text label
        // beside it is not watched, and a click there does not reach eventFilter.
        icon->installEventFilter(this);
        icons_.append(icon);
        auto* label = new QLabel(QString::fromLatin1(rows[i].label), panel_);
        label->setFont(orv::classicFont(QStringLiteral("Arial"), 18, true));
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setGeometry(twipsToPixels(QRect(960, rows[i].top, 5000, 485)));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labels_.append(label);
    }

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    status_ = new QLabel(bar);
    bar->addWidget(status_, 1);
    // Placed by hand, as there is no layout. This works because setFixedSize has already given the
    // window its final size.
    bar->setGeometry(0, height() - 20, width(), 20);
    bar->setAutoFillBackground(true);
    bar->raise();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Form1::~Form1() { stopWorker(); }

// Sets the flag that the check received through both limits, then waits for the thread to return.
// The flag is lowered only after the join; lowered sooner, the worker could miss it. The
// destructor relies on this, since destroying a joinable std::thread ends the process.
void Form1::stopWorker()
{
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
    cancel_ = false;
}

bool Form1::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        const int row = static_cast<int>(icons_.indexOf(static_cast<QLabel*>(watched)));
        // Qt sends the release to the widget that was pressed, even when the pointer has left it.
        // Testing the position lets the user drag off an icon to call the click off.
        if (row >= 0 && static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
            if (row < 4)
                startProgram(row);
            else
                uninstall();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Returns quietly on success. A missing file and a failed start share the one message at the end,
// with error holding the reason.
void Form1::startProgram(int row)
{
    const QString program = programFile(row);
    QString error;
    if (!QFileInfo(program).isFile())
        error = QStringLiteral("the file does not exist");
    else if (starter_->start(program, orv::files::programFolder(), &error))
        return;
    msgBox(QStringLiteral("Could not start %1: %2").arg(program, error), MsgButtons::OK, MsgIcon::Critical, kTitle);
}

void Form1::uninstall()
{
    const QString setup = orv::files::programFolder() + QStringLiteral("/SETUP/SETUP.EXE");
    if (!QFileInfo(setup).isFile()) {
        msgBox(QStringLiteral("The setup program %1 was not found.").arg(setup), MsgButtons::OK, MsgIcon::Exclamation,
               kTitle);
        return;
    }
    // The launcher closes itself after this, and closeEvent ends the whole application. When the
    // setup program is missing, the window stays open instead.
    orv::ShellOpen(setup);
    close();
}

void Form1::website()
{
    const QString address = orv::settings::GetSetting(kSettingsApp, kSettingsSection, QStringLiteral("WebsiteAddress"));
    if (address.isEmpty()) {
        msgBox(QStringLiteral("No web site address is set."), MsgButtons::OK, MsgIcon::Information, kTitle);
        return;
    }
    orv::ShellOpen(address);
}

// Early returns start no thread and emit no checkDone. A missing address is reported only when the
// user asked for the check.
void Form1::checkForUpdate(bool manual)
{
    if (running_)
        return;
    const QString base = orv::settings::GetSetting(kSettingsApp, kSettingsSection, QStringLiteral("UpdateBaseAddress"));
    if (base.isEmpty()) {
        if (manual)
            msgBox(QStringLiteral("No update address is set."), MsgButtons::OK, MsgIcon::Information, kTitle);
        return;
    }
    // Assigning to a std::thread that is still joinable ends the process, so an earlier one is
    // joined first.
    if (worker_.joinable())
        worker_.join();
    running_ = true;
    UpdateLimits lim = limits;
    // The limits are copied, but both cancel pointers lead to the window's own flag, so stopWorker
    // can reach a running check.
    lim.app.cancel = &cancel_;
    lim.news.cancel = &cancel_;
    const Version mine = local;
    worker_ = std::thread([this, base, lim, mine, manual] {
        const UpdateOutcome outcome = runUpdateCheck(base, mine, lim);
        // Dropped by Qt when the window is gone by then.
        QMetaObject::invokeMethod(
            this, [this, outcome, manual, base] { applyOutcome(outcome, manual, base); }, Qt::QueuedConnection);
    });
}

void Form1::applyOutcome(const UpdateOutcome& outcome, bool manual, const QString& base)
{
    running_ = false;
    // Posting this call was the worker's last act, so the join hardly waits.
    if (worker_.joinable())
        worker_.join();
    switch (outcome.kind) {
    case UpdateOutcome::Silent:
        break;
    case UpdateOutcome::Update:
        // Form888 deletes itself on closing, which empties this QPointer, and the next update
        // makes a new window. One still open is reused, which is why the base is set again below.
        if (!form888_)
            form888_ = new Form888(base);
        form888_->setBase(base);
        form888_->setNotes(outcome.notes);
        form888_->show();
        status_->setText(QStringLiteral("There is a product update available"));
        break;
    case UpdateOutcome::NoUpdate:
        if (manual)
            msgBox(QStringLiteral("There is no product update available"), MsgButtons::OK, MsgIcon::Information, kTitle);
        status_->setText(QStringLiteral("There is no product update available"));
        break;
    }
    emit checkDone();
}

void Form1::closeEvent(QCloseEvent* e)
{
    // The whole launcher ends: the update window and the About box go too.
    e->accept();
    // topLevelWidgets returns a list of its own, so closing windows does not disturb the loop.
    // Leaving out this window keeps close from re-entering here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    if (onUnload)
        onUnload();
}

} // namespace studio
