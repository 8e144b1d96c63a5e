/*
 * Builds the main tweak window from a table: two toolbars, two tab controls and one row of
 * controls per tweak. Ticking a box arms the buttons beside it; a row button then imports a file
 * into store_ through applyTweak, or opens a separate window for a row without a file stem. The
 * toolbars open the registry file, help and about box, refresh the shell or end the session. The
 * constructor must make the tabs before buildRows fills them, and closing the window closes the
 * other visible ones and calls onUnload.
 */
#include "tweaks/form123.h"

#include "about.h"
#include "color/color.h"
#include "files/files.h"
#include "fonts.h"
#include "forms/ui_services.h"
#include "shell/session.h"
#include "shell_open.h"
#include "tweaks/form1.h"
#include "tweaks/ice_cream.h"
#include "tweaks/info_forms.h"
#include "tweaks/module1.h"
#include "tweaks/pictures.h"
#include "tweaks/xtab.h"
#include "units/units.h"
#include "xpbs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

namespace zuruv {

using namespace orv::forms;
using orv::units::twipsToPixels;

namespace {

QWidget* toolbarStrip(QWidget* parent, int top)
{
    auto* bar = new QWidget(parent);
    bar->setGeometry(twipsToPixels(QRect(0, top, 9840, 390)));
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, orv::toQColor(orv::systemColor(15)));
    bar->setPalette(pal);
    return bar;
}

QToolButton* flatButton(QWidget* bar, const QString& name, int x, int width, const QString& tip)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    // 375 high, centred in the 390 of the strip.
    b->setGeometry(twipsToPixels(QRect(x, 0, width, 375)).translated(0, 0));
    return b;
}

QCheckBox* smallCheck(QWidget* bar, const QString& name, int x)
{
    auto* c = new QCheckBox(bar);
    c->setObjectName(name);
    // At 15 twips to the pixel, 200 twips are 13 pixels; the box grows to 15 and moves up one, so
    // it stays centred on its row.
    const QRect r = twipsToPixels(QRect(x, 95, 200, 200));
    // Room for the indicator, whatever the style draws.
    c->setGeometry(r.x(), r.y() - 1, std::max(r.width(), 15), std::max(r.height(), 15));
    return c;
}

} // namespace

Form123::Form123(orv::registry::Store store, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , store_(std::move(store))
{
    setObjectName(QStringLiteral("Form123"));
    setWindowTitle(kTitle);
    setWindowIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Tweak)));
    setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    setFixedSize(twipsToPixels(QSize(9840, 5595)));
    background_ = windowBackground(size());
    // refreshExplorer calls terminator and closeEvent calls onUnload, so a different callable
    // stored in either changes what those do.
    terminator = [](const QString& name) { TerminateByExeName(name); };
    onUnload = [] { QCoreApplication::quit(); };
    // What the shell opens belongs to the hidden Form1, loaded on first use.
    orv::setShellOwnerProvider([] { return static_cast<QWidget*>(Form1::instance()); });

    buildToolbars();
    tabs_[0] = new XTab({QStringLiteral("Display"), QStringLiteral("Explorer"), QStringLiteral("Internet Explorer"),
                         QStringLiteral("Start menu")},
                        this);
    tabs_[0]->setObjectName(QStringLiteral("XTab1"));
    tabs_[0]->setGeometry(twipsToPixels(QRect(0, 800, 9855, 2415)));
    tabs_[1] = new XTab({QStringLiteral("Desktop"), QStringLiteral("Taskbar"), QStringLiteral("Windows Task Manager")}, this);
    tabs_[1]->setObjectName(QStringLiteral("XTab2"));
    tabs_[1]->setGeometry(twipsToPixels(QRect(0, 3200, 9855, 2415)));
    buildRows();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Form123::~Form123() = default;

void Form123::buildToolbars()
{
    QWidget* top = toolbarStrip(this, 0);
    top->setObjectName(QStringLiteral("Toolbar1"));
    // The connections below pick these buttons by position, so a changed order needs them changed
    // too.
    const struct {
        const char* tip;
        ToolPicture picture;
        int x;
    } tools[] = {{"Registry Editor", ToolPicture::RegistryEditor, 40},
                 {"Help", ToolPicture::Help, 440},
                 {"About", ToolPicture::About, 840}};
    for (const auto& t : tools) {
        QToolButton* b = flatButton(top, QString::fromLatin1(t.tip), t.x, 375, QString::fromLatin1(t.tip));
        b->setIcon(QPixmap::fromImage(toolPicture(t.picture)));
        b->setIconSize(QSize(20, 20));
        toolButtons_.append(b);
    }
    connect(toolButtons_[0], &QToolButton::clicked, this, &Form123::registryEditor);
    connect(toolButtons_[1], &QToolButton::clicked, this,
            [] { orv::ShellOpen(orv::files::programFolder() + QStringLiteral("/tweakorvanehelpen.chm")); });
    connect(toolButtons_[2], &QToolButton::clicked, this, [] { orv::frmAbout::showAbout(orv::Program::Tweak); });

    QWidget* session = toolbarStrip(this, 405);
    session->setObjectName(QStringLiteral("Toolbar2"));
    // Position decides the action: entry 0 refreshes the shell, and 1 to 3 are passed to
    // endSession as log off, shut down and restart.
    const struct {
        const char* check;
        int checkX;
        const char* name;
        const char* caption;
        int x, width;
        const char* tip;
    } buttons[] = {
        {"Check21", 120, "vexp", "Refresh explorer.exe", 360, 2295,
         "Refresh explorer.exe to let the tweaks with a green dot work"},
        {"Check20", 2760, "afmelden", "Log off", 3000, 1815, "Log off to let the tweaks with a yellow dot work"},
        {"Check19", 4920, "afsluiten", "Shut down", 5160, 1935,
         "Shut down the computer to let the tweaks with a red dot work"},
        {"Check18", 7200, "opnieuwopstarten", "Restart", 7440, 2340,
         "Restart the computer to let the tweaks with a red dot work"},
    };
    for (int i = 0; i < 4; ++i) {
        const auto& d = buttons[i];
        QCheckBox* check = smallCheck(session, QString::fromLatin1(d.check), d.checkX);
        QToolButton* b = flatButton(session, QString::fromLatin1(d.name), d.x, d.width, QString::fromLatin1(d.tip));
        b->setText(QString::fromLatin1(d.caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Starts disabled to match the unticked box. The handler below flips the state instead of
        // copying the box's, so the two must begin in step.
        b->setEnabled(false);
        sessionChecks_.append(check);
        sessionButtons_.append(b);
        // Every change of the box arms or disarms its button.
        connect(check, &QCheckBox::toggled, b, [b] { b->setEnabled(!b->isEnabled()); });
    }
    connect(sessionButtons_[0], &QToolButton::clicked, this, &Form123::refreshExplorer);
    for (int i = 1; i < 4; ++i)
        connect(sessionButtons_[i], &QToolButton::clicked, this, [this, i] { endSession(i); });
}

void Form123::buildRows()
{
    const QColor rowBack = orv::toQColor(orv::systemColor(9)); // title-bar text: white
    // The first pass creates the controls of every row. The connections wait for the second pass,
    // because they copy the finished row with its button pointers.
    for (const TweakRow& def : tweakTable()) {
        XTab* tab = tabs_[def.control];
        QWidget* page = tab->page(def.tab);
        Row row;
        // Points into the table, which must therefore outlive this window and not move its
        // entries.
        row.def = &def;
        row.check = new QCheckBox(QString::fromUtf8(def.caption), page);
        row.check->setObjectName(QString::fromLatin1(def.check));
        row.check->setAutoFillBackground(true);
        QPalette pal = row.check->palette();
        pal.setColor(QPalette::Window, rowBack);
        pal.setColor(QPalette::Button, rowBack);
        row.check->setPalette(pal);
        row.check->setBackgroundRole(QPalette::Window);
        tab->place(def.tab, row.check, 120, def.top, 5535, 375);
        // The dot covers the right end of the check box (5400 to 5645 inside 120 to 5655) and is
        // created after it, so that it lies on top.
        if (def.dot != Dot::None) {
            row.dot = new QLabel(page);
            row.dot->setObjectName(QString::fromLatin1(def.check) + QStringLiteral("Dot"));
            row.dot->setPixmap(QPixmap::fromImage(dotBall(def.dot)));
            tab->place(def.tab, row.dot, 5400, def.top + 120, 245, 245);
        }
        auto makeButton = [&](const char* name, const QString& caption, int x) {
            auto* b = new orv::XpBs(page, QString::fromLatin1(name));
            b->setButtonStyle(3);
            b->setMousePointer(99);
            b->setCaption(caption);
            tab->place(def.tab, b, x, def.top, 1935, 375);
            // Disabled like the unticked box beside it; armRow flips from this state.
            b->setEnabled(false);
            return b;
        };
        row.zuruv = makeButton(def.zuruv, QStringLiteral("Zuruv"), 5760);
        if (def.undo)
            row.undo = makeButton(def.undo, QStringLiteral("Undo"), 7800);
        rows_.append(row);
    }
    for (const Row& row : rows_) {
        // The lambdas hold copies of the row, not references into rows_, so they stay valid if the
        // list moves its storage. The copies point to the same widgets.
        connect(row.check, &QCheckBox::toggled, this, [this, row] { armRow(row); });
        // Without a stem there is no file to import, so Zuruv opens a separate window instead, and
        // continue keeps applyTweak from being connected.
        if (!row.def->stem) {
            connect(row.zuruv, &orv::XpBs::Click, this, [this] {
                // While ie_ is set, the same window is shown again and not moved; it is centred
                // only when made.
                if (!ie_) {
                    ie_ = new frmIceCreamParlor(store_);
                    if (QScreen* screen = QGuiApplication::primaryScreen())
                        ie_->move(screen->availableGeometry().center() - ie_->rect().center());
                }
                ie_->show();
                ie_->raise();
                ie_->activateWindow();
            });
            continue;
        }
        connect(row.zuruv, &orv::XpBs::Click, this, [this, row] { applyTweak(row, false); });
        if (row.undo)
            connect(row.undo, &orv::XpBs::Click, this, [this, row] { applyTweak(row, true); });
    }

    // The two information labels under the logon-style rows.
    const orv::OleColor frame = orv::systemColor(6);
    auto makeLabel = [&](const char* name, int y) {
        auto* l = new QLabel(QStringLiteral("Click here for important information!"));
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25, true));
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, orv::toQColor(frame));
        l->setPalette(pal);
        l->setAttribute(Qt::WA_TranslucentBackground);
        tabs_[0]->place(0, l, 390, y, 4935, 255);
        // A QLabel sends no click signal; eventFilter recognises these two by comparing with file_
        // and label2_.
        l->installEventFilter(this);
        return l;
    };
    file_ = makeLabel("File", 1320);
    label2_ = makeLabel("Label2", 1920);
}

// Undo takes the new state of the Zuruv button and does not flip its own, so the pair leaves here
// in agreement. From the start, ticking the box enables both and clearing it disables both.
void Form123::armRow(const Row& row)
{
    // The Zuruv button's state decides; the box's value is never read.
    const bool arm = !row.zuruv->isEnabled();
    row.zuruv->setEnabled(arm);
    if (row.undo)
        row.undo->setEnabled(arm);
}

// Picks the file by the row's stem and the direction, imports it into store_ and reports the
// outcome. The box and the buttons stay as they are, so the same tweak can be applied or undone
// again at once.
void Form123::applyTweak(const Row& row, bool undo)
{
    const QString folder = orv::files::programFolder();
    const QString stem = QString::fromLatin1(row.def->stem);
    const QString file = undo ? undoFile(folder, stem) : zuruvFile(folder, stem);
    const orv::registry::ImportResult r = store_.importFile(file);
    if (!r.ok) {
        msgBox((undo ? QStringLiteral("The tweak could not be undone: ") : QStringLiteral("The tweak could not be applied: "))
                   + r.error,
               MsgButtons::OK, MsgIcon::Critical, kTitle);
        return;
    }
    // The dot chooses the text; by the toolbar tips, green needs an Explorer refresh, yellow a
    // log-off and red a restart or shutdown.
    msgBox(undo ? undoMessage(row.def->dot) : zuruvMessage(row.def->dot), MsgButtons::OK, MsgIcon::Information, kTitle);
}

void Form123::refreshExplorer()
{
    // terminator can be replaced by another callable, so exceptions of all types are caught; none
    // may escape into Qt's event handling, which does not support them.
    try {
        terminator(QStringLiteral("explorer.exe"));
    } catch (...) {
        msgBox(QStringLiteral("Unable to refresh explorer.exe. Try it with Windows Task Manager."), MsgButtons::OK,
               MsgIcon::Critical, kTitle);
    }
}

void Form123::endSession(int which)
{
    using orv::shell::SessionEnd;
    // 1 logs off, 2 shuts down and any other number restarts; the failure text below follows the
    // same order.
    const SessionEnd what = which == 1 ? SessionEnd::LogOff : which == 2 ? SessionEnd::ShutDown : SessionEnd::Restart;
    const QString failed = which == 1   ? QStringLiteral("Could not log off: ")
                           : which == 2 ? QStringLiteral("Could not shut down: ")
                                        : QStringLiteral("Could not restart: ");
    // If the callback runs after this window is gone, self is null and no message appears. Success
    // is silent too.
    QPointer<Form123> self(this);
    orv::shell::endSession(what, [self, failed](const orv::shell::SessionResult& r) {
        if (self && !r.ok)
            msgBox(failed + r.error, MsgButtons::OK, MsgIcon::Critical, kTitle);
    });
}

void Form123::registryEditor()
{
    const MsgAnswer a = msgBox(
        QStringLiteral("WARNING: With this button the Registry Editor will be opened. Changing the registry can have "
                       "nasty and sometimes even fatal concequences. It's only recommended to edit the registry with "
                       "Zuruv Orvane or another specialised program. If you still want to open the Registry Editor, "
                       "everything you do in it will be your own risk. Are you sure you want to continue?"),
        MsgButtons::YesNo, MsgIcon::Exclamation, kTitle);
    if (a == MsgAnswer::No)
        return;
    // The store is this suite's registry; it opens in the user's editor.
    store_.ensureExists();
    // ensureExists comes first, as the shell can only open a file that is there. The absolute path
    // keeps the call independent of the working directory.
    orv::ShellOpen(QFileInfo(store_.file()).absoluteFilePath());
}

void Form123::showInfo(int which)
{
    // A reference, so that a new form is stored in the right member. A QPointer clears itself when
    // its form is deleted, and the next call then builds another.
    QPointer<InfoForm>& form = which == 2 ? form2_ : form3_;
    if (!form) {
        form = new InfoForm(which);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            form->move(screen->availableGeometry().center() - form->rect().center());
    }
    form->show();
    form->raise();
}

bool Form123::eventFilter(QObject* watched, QEvent* e)
{
    // The type is tested before the cast, which is valid only for mouse events. For the two labels
    // the release ends here; everything else goes on to the base class.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == file_) {
            showInfo(2);
            return true;
        }
        if (watched == label2_) {
            showInfo(3);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Form123::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

void Form123::closeEvent(QCloseEvent* e)
{
    // This instance ends, with its other windows; other copies go on.
    e->accept();
    // The list is a copy, so windows that close do not change what the loop walks. Hidden ones are
    // passed over, as is this window, which is already closing.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    // Comes last, after the other windows have been asked to close; the callable set in the
    // constructor ends the event loop.
    if (onUnload)
        onUnload();
}

} // namespace zuruv
