/*
 * Runs the editor's main window: it builds the menus, the button strip, a second toolbar that
 * stays hidden and the status bar, and turns their triggers into actions on the active document.
 * The three command sources mostly end in the same _Click methods, which look up the active box at
 * the moment of the click. Selection changes travel the other way, from a document to the hidden
 * toolbar's pressed states, while a timer keeps the status bar current. Load belongs after
 * construction, since it opens the first document and the recent-file store and shows the frame.
 * closeEvent saves the frame's position and ends the program.
 */
#include "frm_main.h"

#include "mainwindow/editing_commands.h"
#include "mainwindow/icons.h"

#include "about.h"
#include "basic/basic.h"
#include "color/color.h"
#include "files/files.h"
#include "printer/printer.h"
#include "settings/settings.h"
#include "shell_open.h"
#include "units/units.h"
#include "window_arrange.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace textorvane {

using orv::forms::MsgAnswer;
using orv::forms::MsgButtons;
using orv::forms::MsgIcon;
using orv::richtext::RichTextBox;

namespace {

// Caption and pattern alternate between the bars. The Open and the Save dialog are both given this
// list.
const QString kFilter = QStringLiteral(
    "RTF|*.rtf|TXT|*.txt|LOG|*.log|INI|*.ini|HTML|*.html|HTM|*.htm|ASP|*.asp|WRI|*.wri|DIZ|*.diz|"
    "NFO|*.nfo|SCC|*.scc|MF|*.mf|NB|*.nb|CLS|*.cls|BAS|*.bas|CTL|*.ctl|");
const QString kWelcome = QStringLiteral("Welcome to Text Orvane 1.3");

// The client area's background: the workspace colour with a faint pattern of pages.
QBrush workspaceBrush()
{
    // The tile repeats over the whole area, so its two page outlines stay within a few percent of
    // the base colour, one a little lighter and one a little darker.
    const QColor base = orv::toQColor(orv::systemColor(orv::syscolor::AppWorkspace));
    QPixmap tile(32, 32);
    tile.fill(base);
    QPainter p(&tile);
    p.setPen(base.lighter(107));
    p.drawRect(4, 3, 10, 13);
    p.drawLine(6, 7, 12, 7);
    p.drawLine(6, 10, 12, 10);
    p.setPen(base.darker(105));
    p.drawRect(20, 18, 8, 10);
    return QBrush(tile);
}

// A single & in a menu caption marks the shortcut letter and is not drawn, so a folder named "R&D"
// would show as "RD". Doubled, it is drawn as one &.
QString menuText(QString s)
{
    s.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return s;
}

// ".rtf" in any case, or no extension at all, is written as RTF.
bool isRtfName(const QString& path)
{
    // Only the last dot counts: "a.rtf.txt" gives ".txt" and is not RTF, while "a.RTF" is. A dot
    // in first place is no extension, so ".notes" counts as RTF; the folder part is cut off first
    // because its dots must not matter.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 || name.mid(dot).compare(QLatin1String(".rtf"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The tooltip is also the command's key: buildStrip picks the icon by it and stripButton_Click
// looks up the action by it, so a text changed here has to change there too. The two flags say
// whether the button needs a document and whether a gap comes before it. The order here is the
// order on screen and the index passed to stripButton_Click.
const std::array<StripButton, 32>& stripButtons()
{
    static const std::array<StripButton, 32> table = {{
        {"New", false, false}, {"Open", false, false}, {"Save", true, false},
        {"Print", true, true}, {"Print preview", true, false},
        {"Cut", true, true}, {"Copy", true, false}, {"Paste", true, false},
        {"Find/Replace/Go to...", true, true}, {"Font color", true, false},
        {"Upper case", true, false}, {"Lower case", true, false},
        {"Bold", true, true}, {"Italic", true, false}, {"Underline", true, false}, {"Strikethru", true, false},
        {"Align left", true, true}, {"Align center", true, false}, {"Align right", true, false},
        {"Time and date", true, true}, {"Picture", true, false}, {"Symbols", true, false},
        {"Enumeration sign", true, false},
        {"SubScript", true, true}, {"SuperScript", true, false},
        {"Sticky note", false, true}, {"Encrypt/Decrypt text", true, false},
        {"Cascade", false, true}, {"Tile horizontal", false, false}, {"Tile vertical", false, false},
        {"Help", false, true}, {"About", false, false},
    }};
    return table;
}

// Each button is 23 pixels wide and a gap adds 8 before it. New sits at x 4, Open at 27 and Save
// at 50; Print would follow at 73 but has a gap, so it starts at 81.
std::array<QRect, 32> stripButtonRects()
{
    std::array<QRect, 32> rects;
    int x = 4;
    for (size_t k = 0; k < rects.size(); ++k) {
        if (stripButtons()[k].gapBefore)
            x += 8;
        rects[k] = QRect(x, 2, 23, 22);
        x += 23;
    }
    return rects;
}

// These keys are compared exactly, case included, by tbToolBar_ButtonClick and syncHiddenToolbar.
// They are not the strip's tooltips: here it is "Align Left" and "Symbol", there "Align left" and
// "Symbols".
const std::array<const char*, 27>& hiddenToolbarKeys()
{
    static const std::array<const char*, 27> keys = {
        "New", "Open", "Save", "Print", "Cut", "Copy", "Paste", "Delete", "Find", "Select all",
        "Background color", "Upper case", "Lower case", "Bold", "Italic", "Underline", "Align Left",
        "Center", "Align Right", "Time and date", "Picture", "Symbol", "SuperScript", "SubScript",
        "Cascade", "Tile horizontal", "Tile vertical"};
    return keys;
}

// ---- the frame ------------------------------------------------------------------

frmMain::frmMain(Services services)
    : services_(std::move(services)), toolWindows_(std::make_unique<ToolWindows>(*this)),
      recent_(services_.databasePath.isEmpty()
                  ? orv::files::userDataFolder(QStringLiteral("textorvane")) + QStringLiteral("/editor.mdb")
                  : services_.databasePath)
{
    setWindowTitle(kTitle);
    setWindowIcon(QIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Text))));
    // The strip keeps a fixed height at the top, and the stretch factor of 1 hands the remaining
    // height to the MDI area. Hiding Picture1 therefore gives its space to the documents.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Picture1 = new QWidget(central);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFixedHeight(orv::units::twipsToPixelsY(375));
    mdi = new QMdiArea(central);
    mdi->setBackground(workspaceBrush());
    column->addWidget(Picture1);
    column->addWidget(mdi, 1);
    setCentralWidget(central);
    // mdi has to exist before these calls, because buildStatusBar ends with a refreshStatus that
    // asks it for the current sub-window.
    buildMenus();
    buildStrip();
    buildHiddenToolbar();
    buildStatusBar();
    // Connected after the panels are made, since refreshStatus writes to them. A change of
    // document then updates the INS panel at once instead of at the next timer tick.
    connect(mdi, &QMdiArea::subWindowActivated, this, [this] { refreshStatus(); });
}

// The frame's own members are destroyed before the base class deletes the child widgets. A signal
// arriving in between would run a lambda on members that are already gone, so the connections are
// cut here first.
frmMain::~frmMain()
{
    // The children's last signals (sub-windows closing as they go) find no frame.
    statusTimer_->stop();
    mdi->disconnect(this);
    // The box is disconnected apart from its document, because insertModeChanged comes from the
    // box itself and SelChange from the document.
    for (frmDocument* doc : documents()) {
        doc->disconnect(this);
        doc->rtfText->disconnect(this);
    }
}

// A supplied clock takes the place of the system's, both for the status bar and for the time and
// date command, so the two agree.
QDateTime frmMain::now() const { return services_.clock ? services_.clock() : QDateTime::currentDateTime(); }

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // The menu entries of this method are made by this helper. Null keys mean no shortcut, and the
    // name becomes the object name. The command is moved into a connection tied to the frame, so
    // it lives as long as that connection does.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, const char* keys,
                             std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        if (keys)
            a->setShortcut(QKeySequence(QLatin1String(keys)));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
        return a;
    };
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNew = item(mnuFile, "mnuFileNew", QStringLiteral("New"), "Ctrl+N", [this] { NewDocumentWindow(); });
    mnuFileOpen = item(mnuFile, "mnuFileOpen", QStringLiteral("Open"), "Ctrl+O", [this] { mnuFileOpen_Click(); });
    mnuFileClose = item(mnuFile, "mnuFileClose", QStringLiteral("Close"), "Ctrl+U", [this] { mnuFileClose_Click(); });
    mnuFile->addSeparator();
    mnuFileSaveAs = item(mnuFile, "mnuFileSaveAs", QStringLiteral("Save"), "Ctrl+S", [this] { mnuFileSaveAs_Click(); });
    mnuFile->addSeparator();
    mnuFilePrint = item(mnuFile, "mnuFilePrint", QStringLiteral("Print"), "Ctrl+P", [this] { mnuFilePrint_Click(); });
    afdrukv = item(mnuFile, "afdrukv", QStringLiteral("Print preview"), "Ctrl+Q", [this] { afdrukv_Click(); });
    mnuFile->addSeparator();
    // The three recent-file slots exist from the start, hidden and without text, and refreshRecent
    // only fills, shows or hides them. The captured k is the index into recentPaths_ when the
    // entry is chosen.
    for (int k = 0; k < 3; ++k) {
        mnuRecent[k] = item(mnuFile, "mnuRecent", QString(), nullptr, [this, k] { openRecent(k); });
        mnuRecent[k]->setVisible(false);
    }
    mnuRecentBar = mnuFile->addSeparator();
    mnuRecentBar->setVisible(false);
    mnuFileExit = item(mnuFile, "mnuFileExit", QStringLiteral("Exit"), nullptr, [this] { close(); });

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEditCut = item(mnuEdit, "mnuEditCut", QStringLiteral("Cut"), "Ctrl+X", [this] { mnuEditCut_Click(); });
    mnuEditCopy = item(mnuEdit, "mnuEditCopy", QStringLiteral("Copy"), "Ctrl+C", [this] { mnuEditCopy_Click(); });
    mnuEditPaste = item(mnuEdit, "mnuEditPaste", QStringLiteral("Paste"), "Ctrl+V", [this] { mnuEditPaste_Click(); });
    mnuEdit->addSeparator();
    mnuEditFont = item(mnuEdit, "mnuEditFont", QStringLiteral("Font"), "Ctrl+L", [this] { mnuEditFont_Click(); });
    backcolor = item(mnuEdit, "backcolor", QStringLiteral("Font color"), "Ctrl+W", [this] { backcolor_Click(); });
    mnuEdit->addSeparator();
    b = item(mnuEdit, "b", QStringLiteral("Bold"), nullptr, [this] { b_Click(); });
    i = item(mnuEdit, "i", QStringLiteral("Italic"), nullptr, [this] { i_Click(); });
    ond = item(mnuEdit, "ond", QStringLiteral("Underline"), nullptr, [this] { ond_Click(); });
    mnuStrikeThru = item(mnuEdit, "mnuStrikeThru", QStringLiteral("Strikethru"), nullptr, [this] { mnuStrikeThru_Click(); });
    mnuStrikeThru->setCheckable(true);
    mnuEdit->addSeparator();
    lowercase = item(mnuEdit, "lowercase", QStringLiteral("Lower case"), nullptr, [this] { lowercase_Click(); });
    uppercase = item(mnuEdit, "uppercase", QStringLiteral("Upper case"), nullptr, [this] { uppercase_Click(); });
    mnuEdit->addSeparator();
    sa = item(mnuEdit, "sa", QStringLiteral("Select all"), "Ctrl+A", [this] { sa_Click(); });
    find = item(mnuEdit, "find", QStringLiteral("Find/Replace/Go to..."), "Ctrl+F", [this] { find_Click(); });

    mnuInsert = bar->addMenu(QStringLiteral("&Insert"));
    tend = item(mnuInsert, "tend", QStringLiteral("Time and date"), nullptr, [this] { tend_Click(); });
    pic = item(mnuInsert, "pic", QStringLiteral("Picture"), nullptr, [this] { pic_Click(); });
    symbol = item(mnuInsert, "symbol", QStringLiteral("Symbols"), nullptr, [this] { symbol_Click(); });
    opsommingsteken = item(mnuInsert, "opsommingsteken", QStringLiteral("Enumeration sign"), nullptr,
                           [this] { opsommingsteken_Click(); });
    opsommingsteken->setCheckable(true);

    mnuExtra = bar->addMenu(QStringLiteral("E&xtra"));
    // Ctrl+B opens the sticky note; Bold has no shortcut in this menu. eventFilter has to list
    // these actions too, or the focused text box could claim their keys first.
    ssn = item(mnuExtra, "ssn", QStringLiteral("Sticky note"), "Ctrl+B", [this] { ssn_Click(); });
    encdec = item(mnuExtra, "encdec", QStringLiteral("Encrypt/Decrypt text"), "Ctrl+E", [this] { encdec_Click(); });

    mnuView = bar->addMenu(QStringLiteral("&View"));
    mnuViewToolbar = item(mnuView, "mnuViewToolbar", QStringLiteral("Toolbar"), nullptr, [this] { mnuViewToolbar_Click(); });
    mnuViewStatusBar = item(mnuView, "mnuViewStatusBar", QStringLiteral("Statusbar"), nullptr,
                            [this] { mnuViewStatusBar_Click(); });
    // Both bars start out visible, so both marks start checked. setChecked does not emit
    // triggered, so no handler runs while the frame is still being built.
    for (QAction* a : {mnuViewToolbar, mnuViewStatusBar}) {
        a->setCheckable(true);
        a->setChecked(true);
    }

    mnuWindow = bar->addMenu(QStringLiteral("&Window"));
    mnuWindowCascade = item(mnuWindow, "mnuWindowCascade", QStringLiteral("Cascade"), nullptr, [this] { arrange(0); });
    mnuWindowTileHorizontal = item(mnuWindow, "mnuWindowTileHorizontal", QStringLiteral("Tile horizontal"), nullptr,
                                   [this] { arrange(1); });
    mnuWindowTileVertical = item(mnuWindow, "mnuWindowTileVertical", QStringLiteral("Tile vertical"), nullptr,
                                 [this] { arrange(2); });
    // The window list is filled each time the menu is about to open, so documents opened or closed
    // in the meantime need no upkeep of their own.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::fillWindowList);

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    help1 = item(mnuHelp, "help1", QStringLiteral("Help"), "F1", [this] { help1_Click(); });
    about = item(mnuHelp, "about", QStringLiteral("About"), nullptr, [this] { about_Click(); });
}

void frmMain::buildStrip()
{
    // Rectangles, table entries and stripButton share one index, and the captured k carries that
    // index to stripButton_Click.
    const auto rects = stripButtonRects();
    for (size_t k = 0; k < stripButton.size(); ++k) {
        auto* button = new QToolButton(Picture1);
        const QString tip = QLatin1String(stripButtons()[k].tooltip);
        button->setToolTip(tip);
        button->setIcon(icons::toolbarIcon(tip));
        button->setAutoRaise(true);
        // Without this a click could take the keyboard focus away from the document, and typing
        // would no longer go to the text just formatted.
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(rects[k]);
        connect(button, &QToolButton::clicked, this, [this, k] { stripButton_Click(static_cast<int>(k)); });
        stripButton[k] = button;
    }
}

void frmMain::buildHiddenToolbar()
{
    // Never shown: the frame's second command table, by key.
    tbToolBar = new QToolBar(this);
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->hide();
    for (size_t k = 0; k < tbButton.size(); ++k) {
        const QString key = QLatin1String(hiddenToolbarKeys()[k]);
        QAction* a = tbToolBar->addAction(key);
        a->setObjectName(key);
        a->setData(key);
        // Only these six commands have a state to show. A checkable action flips itself when
        // triggered, so for Bold, Italic and Underline tbToolBar_ButtonClick afterwards sets the
        // mark from the box's real state.
        static const QStringList pressable = {"Bold", "Italic", "Underline", "Align Left", "Center", "Align Right"};
        a->setCheckable(pressable.contains(key));
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        tbButton[k] = a;
    }
}

void frmMain::buildStatusBar()
{
    sbStatusBar = statusBar();
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(true);
    // refreshStatus addresses the panels by number: 0 holds the message, 1 to 3 the key states, 4
    // the date and 5 the time. A new panel in the middle would shift those numbers.
    const char* texts[] = {"", "CAPS", "NUM", "INS", "", ""};
    for (int k = 0; k < 6; ++k) {
        panel[k] = new QLabel(QLatin1String(texts[k]), sbStatusBar);
        panel[k]->setFrameShape(QFrame::Panel);
        panel[k]->setFrameShadow(QFrame::Sunken);
        panel[k]->setContentsMargins(3, 0, 3, 0);
        // Panel 0 takes the spare width. The others are permanent widgets, which Qt keeps at the
        // right end and does not cover with temporary messages.
        if (k == 0)
            sbStatusBar->addWidget(panel[k], 1);
        else
            sbStatusBar->addPermanentWidget(panel[k]);
    }
    panel[0]->setText(kWelcome);
    for (int k = 1; k <= 3; ++k)
        panel[k]->setAlignment(Qt::AlignCenter);
    statusTimer_ = new QTimer(this);
    // Caps Lock and Num Lock are polled rather than signalled, so a change shows within about half
    // a second. The same tick moves the clock on.
    statusTimer_->setInterval(500);
    connect(statusTimer_, &QTimer::timeout, this, &frmMain::refreshStatus);
    statusTimer_->start();
    // Fills the panels now; otherwise date and time would stay blank until the first tick.
    refreshStatus();
}

void frmMain::refreshStatus()
{
    // A supplied key reader goes before the system's, in the same way as the clock in now().
    const KeyIndicators keys = services_.keys ? services_.keys() : readKeyIndicators();
    // Greyed when off, or when the state cannot be known.
    panel[1]->setEnabled(keys.caps.value_or(false));
    panel[2]->setEnabled(keys.num.value_or(false));
    RichTextBox* box = activeBox();
    // INS is lit only while an active document is in insert mode. Without a document it is greyed,
    // just as in overwrite mode.
    panel[3]->setEnabled(box && box->insertMode());
    // One reading serves both panels. With two, a refresh at midnight could show the old date
    // beside the new time.
    const QDateTime t = now();
    const QLocale locale = QLocale::system();
    panel[4]->setText(locale.toString(t.date(), QLocale::ShortFormat));
    panel[5]->setText(locale.toString(t.time(), QLocale::ShortFormat));
}

// ---- start-up and shutdown ------------------------------------------------------

void frmMain::Load()
{
    // Where no window manager maximises, the frame still fills the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // The first document is made before the recent-file store is tried, so the editor starts with
    // a window whatever the store answers.
    NewDocumentWindow();
    // A store that cannot be used leaves the editor without recent files.
    if (recent_.open())
        refreshRecent();
    orv::setShellOwnerProvider([] { return orv::frmAbout::instance(orv::Program::Text, true); });
    showMaximized();
    // The first document has the focus, also where no window manager hands it over.
    activateWindow();
    if (frmDocument* doc = ActiveForm())
        doc->rtfText->SetFocus();
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // quit() at the end can itself ask the open windows to close and so bring a second close event
    // here. The flag lets that one through without saving the position or closing the tool windows
    // again.
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    mdi->closeAllSubWindows();
    // A minimised frame has no useful position, so nothing is written and the values of an earlier
    // session stay in the settings.
    if (!isMinimized()) {
        const QRect g = frameGeometry();
        using namespace orv::units;
        // Pixels are stored as twips. The value is narrowed to single precision before it becomes
        // text, so the setting holds no more digits than a float can carry.
        const auto write = [](const char* key, double twips) {
            orv::settings::SaveSetting(kTitle, QStringLiteral("Settings"), QLatin1String(key),
                                       orv::basic::NumText(static_cast<double>(static_cast<float>(twips))));
        };
        write("MainLeft", pixelsToTwipsExactX(g.x()));
        write("MainTop", pixelsToTwipsExactY(g.y()));
        write("MainWidth", pixelsToTwipsExactX(g.width()));
        write("MainHeight", pixelsToTwipsExactY(g.height()));
    }
    toolWindows_->closeAll();
    if (orv::frmAbout* box = orv::frmAbout::instance(orv::Program::Text))
        box->close();
    // Stopped before the event is accepted, so that no tick refreshes the status bar while the
    // program is ending.
    statusTimer_->stop();
    event->accept();
    // Every window still open goes with the program.
    QCoreApplication::quit();
}

// ---- documents ------------------------------------------------------------------

RichTextBox* frmMain::activeBox()
{
    frmDocument* doc = ActiveForm();
    return doc ? doc->rtfText : nullptr;
}

// The cast yields null for a sub-window that holds something other than a document, so callers
// test one pointer for both "no window" and "not a document".
frmDocument* frmMain::ActiveForm() const
{
    // The current sub-window stays current while a tool window has the focus.
    QMdiSubWindow* s = mdi->currentSubWindow();
    return s ? qobject_cast<frmDocument*>(s->widget()) : nullptr;
}

QList<frmDocument*> frmMain::documents() const
{
    QList<frmDocument*> out;
    for (QMdiSubWindow* s : mdi->subWindowList())
        if (auto* d = qobject_cast<frmDocument*>(s->widget()))
            out.append(d);
    return out;
}

frmDocument* frmMain::NewDocumentWindow()
{
    auto* doc = new frmDocument;
    // Document and sub-window both delete themselves on close. Any pointer to a document kept
    // across a dialog can therefore go stale, which is why the commands hold a QPointer there.
    doc->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = mdi->addSubWindow(doc);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(kTitle);
    // The sub-window's own Close key (Ctrl+W on X11) is the menu's Font color.
    if (QMenu* system = sub->systemMenu())
        for (QAction* a : system->actions())
            a->setShortcut(QKeySequence());
    // These two connections update the frame from the document, and they are the ones the
    // destructor cuts again. The filter goes on the inner editor, as that is the widget receiving
    // the key events.
    connect(doc, &frmDocument::SelChange, this, [this](frmDocument* d) { syncHiddenToolbar(*d->rtfText); });
    connect(doc->rtfText, &RichTextBox::insertModeChanged, this, [this] { refreshStatus(); });
    doc->rtfText->editor()->installEventFilter(this);
    sub->showMaximized();
    mdi->setActiveSubWindow(sub);
    doc->Form_Resize();
    doc->rtfText->SetFocus();
    return doc;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride to the focused widget before it fires a shortcut, and a widget
    // that accepts it gets the key as ordinary input. A text editor does so for its own editing
    // keys, which would keep the menu command from running.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keys are read from the actions rather than repeated here, so a shortcut changed in
        // buildMenus is followed. An action added there needs its place in the list below if the
        // editor may claim its key.
        const QKeySequence pressed(key->keyCombination());
        // Copy, cut, paste and select all stay the box's own: they do the same.
        for (QAction* a : {mnuFileNew, mnuFileOpen, mnuFileClose, mnuFileSaveAs, mnuFilePrint, afdrukv, mnuEditFont,
                           backcolor, find, ssn, encdec, help1})
            if (a->shortcut() == pressed) {
                // Both steps are needed: true keeps the event from the editor, and ignore leaves
                // it unaccepted, so Qt goes on to fire the menu's shortcut.
                event->ignore();
                return true;
            }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::loadInto(frmDocument& doc, const QString& path)
{
    QString error;
    RichTextBox::LoadedAs loaded;
    // The file is requested as RTF whatever its extension; loaded then tells whether it was read
    // as plain text after all.
    if (!doc.rtfText->LoadFile(path, RichTextBox::FileType::Rtf, &error, &loaded)) {
        orv::forms::msgBox(QStringLiteral("An error occured by opening the file: ") + path, MsgButtons::OK,
                           MsgIcon::Critical, kTitle);
        return false;
    }
    // Cleared first, so that an RTF file loaded after a text file does not inherit the text file's
    // encoding. A failed load has returned above and leaves the earlier format in place.
    doc.plainFormat.reset();
    if (loaded.plainText)
        doc.plainFormat = loaded.format;
    remember(path);
    return true;
}

// The path is made absolute so that the entry still finds its file when the program later runs
// from another folder. The menu is rebuilt only if the store reports success.
void frmMain::remember(const QString& path)
{
    if (recent_.add(QFileInfo(path).absoluteFilePath()))
        refreshRecent();
}

void frmMain::refreshRecent()
{
    recentPaths_ = recent_.newest(3);
    // With two stored paths, entries 0 and 1 read "&1. path" and "&2. path", and entry 2 is
    // emptied and hidden. The path is inserted last, so a "%1" inside it is not taken for a
    // placeholder.
    for (int k = 0; k < 3; ++k) {
        const bool shown = k < recentPaths_.size() && !recentPaths_[k].isEmpty();
        mnuRecent[k]->setText(shown ? QStringLiteral("&%1. %2").arg(k + 1).arg(menuText(recentPaths_[k])) : QString());
        mnuRecent[k]->setVisible(shown);
    }
    mnuRecentBar->setVisible(!recentPaths_.isEmpty());
}

void frmMain::openRecent(int entry)
{
    if (entry < 0 || entry >= recentPaths_.size() || recentPaths_[entry].isEmpty())
        return;
    // A copy is needed: a successful load calls remember, which can replace recentPaths_ while the
    // path is still in use.
    const QString path = recentPaths_[entry];
    // The file goes into the active document; a new window is made only when there is none.
    frmDocument* doc = ActiveForm();
    if (!doc)
        doc = NewDocumentWindow();
    loadInto(*doc, path);
}

void frmMain::mnuFileOpen_Click()
{
    frmDocument* doc = ActiveForm();
    const bool made = !doc;
    // The window is made before the dialog opens, so the frame has to remember that it did this: a
    // cancel closes a window made here but leaves one that was already open.
    if (made)
        doc = NewDocumentWindow();
    // The document may be closed while the dialog is up, and it is deleted when that happens. The
    // guard then turns null and the command ends.
    QPointer<frmDocument> guard(doc);
    orv::forms::FileDialogRequest request;
    request.kind = orv::forms::FileDialogRequest::Open;
    request.title = QStringLiteral("Open");
    request.filter = kFilter;
    const orv::forms::FileDialogResult r = orv::forms::ui().fileDialog(request);
    if (!guard)
        return;
    if (!r.accepted || r.fileName.isEmpty()) {
        // Only a window this Open made goes again.
        if (made)
            if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(guard->parentWidget()))
                sub->close();
        return;
    }
    // A load that fails after this leaves a newly made window open; only the cancel path above
    // closes it.
    loadInto(*guard, r.fileName);
}

void frmMain::mnuFileSaveAs_Click()
{
    frmDocument* doc = ActiveForm();
    if (!doc)
        return;
    QPointer<frmDocument> guard(doc);
    orv::forms::FileDialogRequest request;
    request.kind = orv::forms::FileDialogRequest::Save;
    request.title = QStringLiteral("Save");
    request.filter = kFilter;
    const orv::forms::FileDialogResult r = orv::forms::ui().fileDialog(request);
    if (!guard)
        return;
    const QString name = r.accepted ? r.fileName : QString();
    const auto failed = [&name] {
        orv::forms::msgBox(name.isEmpty() ? QStringLiteral("An error occured by saving the file")
                                          : QStringLiteral("An error occured by saving the file: ") + name,
                           MsgButtons::OK, MsgIcon::Critical, kTitle);
    };
    if (name.isEmpty()) {
        failed();
        return;
    }
    // RTF is the default. Another extension leads to the question below: Yes writes plain text, No
    // keeps RTF under the chosen name, and Cancel writes nothing.
    RichTextBox::FileType type = RichTextBox::FileType::Rtf;
    orv::richtext::PlainTextFormat plain;
    if (!isRtfName(name)) {
        const MsgAnswer answer = orv::forms::msgBox(
            QFileInfo(name).fileName() +
                QStringLiteral(" is not an RTF file. Save it as plain text? Formatting and pictures are not "
                               "kept in plain text."),
            MsgButtons::YesNoCancel, MsgIcon::Question, kTitle);
        // The guard is tested again because this second dialog gives the document another chance
        // to be closed.
        if (answer == MsgAnswer::Cancel || !guard)
            return;
        if (answer == MsgAnswer::Yes) {
            type = RichTextBox::FileType::Text;
            // A document that came from a text file is written back in that file's format. One
            // that did not takes the default format with LF line ends.
            if (guard->plainFormat) {
                plain = *guard->plainFormat;
            } else {
                plain.lineEnd = orv::richtext::LineEnd::Lf;
            }
        }
    }
    if (!guard->rtfText->SaveFile(name, type, plain).ok) {
        failed();
        return;
    }
    // Reached only after a successful save, so a file that could not be written is not offered
    // among the recent ones.
    remember(name);
}

void frmMain::mnuFileClose_Click()
{
    if (QMdiSubWindow* s = mdi->currentSubWindow())
        s->close();
}

void frmMain::mnuFilePrint_Click()
{
    if (RichTextBox* box = activeBox())
        printWithDialog(*box);
}

void frmMain::afdrukv_Click()
{
    if (RichTextBox* box = activeBox())
        toolWindows_->showPrintPreview(*box);
}

// ---- editing commands -----------------------------------------------------------

void frmMain::mnuEditCut_Click()
{
    // The short commands below share this shape: the box is looked up on each call, and without
    // one the command does nothing. Menu shortcuts work with no document open, so the test cannot
    // be left to the caller.
    if (RichTextBox* box = activeBox())
        cutSelection(*box);
}

void frmMain::mnuEditCopy_Click()
{
    if (RichTextBox* box = activeBox())
        copySelection(*box);
}

void frmMain::mnuEditPaste_Click()
{
    if (RichTextBox* box = activeBox())
        pasteClipboard(*box);
}

void frmMain::mnuEditFont_Click()
{
    RichTextBox* box = activeBox();
    if (!box)
        return;
    QPointer<RichTextBox> guard(box);
    orv::forms::FontRequest request;
    request.title = QStringLiteral("Font");
    request.effects = true;
    // The dialog starts from the last accepted choice, not from the selection's font. That choice
    // belongs to the frame and so carries over from one document to the next; a cancel leaves it
    // unchanged.
    request.initial = lastFont_;
    const orv::forms::FontDialogResult r = orv::forms::ui().fontDialog(request);
    if (!r.accepted || !guard)
        return;
    lastFont_ = r.font;
    const orv::forms::FontChoice& f = r.font;
    // Each attribute is set outright to On or Off, so a selection with mixed formatting comes out
    // uniform.
    guard->setSelBold(f.bold ? Tri::On : Tri::Off);
    guard->setSelItalic(f.italic ? Tri::On : Tri::Off);
    guard->setSelFontName(f.name);
    guard->setSelFontSize(f.size);
    guard->setSelUnderline(f.underline ? Tri::On : Tri::Off);
    guard->setSelColor(f.color);
    guard->setSelStrikeThru(f.strikethrough ? Tri::On : Tri::Off);
}

// Sets the colour of the selected text, despite the name. The background colour is handled by
// "Background color" in tbToolBar_ButtonClick, with a remembered colour of its own.
void frmMain::backcolor_Click()
{
    RichTextBox* box = activeBox();
    if (!box)
        return;
    QPointer<RichTextBox> guard(box);
    orv::forms::ColorRequest request;
    request.useInitial = true;
    request.initial = lastColor_;
    const std::int32_t c = orv::forms::pickColor(request);
    // Negative means that no colour was picked. Zero has to pass, because it is black.
    if (c < 0 || !guard)
        return;
    lastColor_ = static_cast<orv::OleColor>(c);
    guard->setSelColor(lastColor_);
}

void frmMain::b_Click()
{
    if (RichTextBox* box = activeBox())
        toggleBold(*box);
}

void frmMain::i_Click()
{
    if (RichTextBox* box = activeBox())
        toggleItalic(*box);
}

void frmMain::ond_Click()
{
    if (RichTextBox* box = activeBox())
        toggleUnderline(*box);
}

void frmMain::mnuStrikeThru_Click()
{
    // The menu item toggles its own check mark as it is triggered; the strip
    // button's click toggles it here.
    RichTextBox* box = activeBox();
    if (!box) {
        // With no document there is nothing to strike through, so the mark is flipped back and the
        // click leaves no trace.
        mnuStrikeThru->setChecked(!mnuStrikeThru->isChecked());
        return;
    }
    // The check mark decides the new value, not the selection. A mixed selection thus becomes
    // wholly On or Off, whereas the bold, italic and underline toggles leave it alone.
    box->setSelStrikeThru(mnuStrikeThru->isChecked() ? Tri::On : Tri::Off);
}

void frmMain::lowercase_Click()
{
    if (RichTextBox* box = activeBox())
        changeCase(*box, false);
}

void frmMain::uppercase_Click()
{
    if (RichTextBox* box = activeBox())
        changeCase(*box, true);
}

void frmMain::sa_Click()
{
    if (RichTextBox* box = activeBox())
        selectAll(*box);
}

void frmMain::find_Click()
{
    if (activeBox())
        toolWindows_->show(ToolWindow::FindReplace);
}

void frmMain::tend_Click()
{
    if (RichTextBox* box = activeBox())
        insertTimeAndDate(*box, now(), QLocale::system());
}

void frmMain::pic_Click()
{
    if (activeBox())
        toolWindows_->show(ToolWindow::Picture);
}

void frmMain::symbol_Click()
{
    if (activeBox())
        toolWindows_->show(ToolWindow::Symbols);
}

void frmMain::opsommingsteken_Click()
{
    RichTextBox* box = activeBox();
    const bool before = !opsommingsteken->isChecked(); // the trigger already toggled it
    if (!box) {
        opsommingsteken->setChecked(before);
        return;
    }
    const Tri now = toggleBullets(*box);
    // Mixed means nothing was changed, so the mark returns to its earlier state. If it was off,
    // the trigger turned it on and before is false: Mixed puts it back to off, while On leaves it
    // on.
    opsommingsteken->setChecked(now == Tri::Mixed ? before : now == Tri::On);
}

// Opens without a document too, unlike the other tool windows; the strip's table agrees by not
// requiring one for this button.
void frmMain::ssn_Click() { toolWindows_->show(ToolWindow::StickyNote); }

void frmMain::encdec_Click()
{
    if (activeBox())
        toolWindows_->show(ToolWindow::EncryptDecrypt);
}

// The codes are 0 for left, 1 for right and 2 for centre, so they do not follow the order of the
// buttons. syncHiddenToolbar reads them back with the same meaning.
void frmMain::alignment_Click(int alignment)
{
    if (RichTextBox* box = activeBox())
        box->setSelAlignment(alignment);
}

void frmMain::superscript_Click()
{
    if (RichTextBox* box = activeBox())
        toggleSuperscript(*box);
}

void frmMain::subscript_Click()
{
    if (RichTextBox* box = activeBox())
        toggleSubscript(*box);
}

// ---- view, window, help ---------------------------------------------------------

void frmMain::mnuViewToolbar_Click() { Picture1->setVisible(mnuViewToolbar->isChecked()); }

// The action has already flipped its mark when this runs, so the mark is the visibility now
// wanted.
void frmMain::mnuViewStatusBar_Click() { sbStatusBar->setVisible(mnuViewStatusBar->isChecked()); }

// Code 0 cascades, 1 tiles horizontally and 2 vertically; other codes do nothing. Menu, strip and
// hidden toolbar all pass these numbers.
void frmMain::arrange(int code)
{
    if (mdi->subWindowList().isEmpty())
        return;
    switch (code) {
    case 0: orv::cascadeSubWindows(*mdi); break;
    case 1: orv::tileSubWindows(*mdi, false); break;
    case 2: orv::tileSubWindows(*mdi, true); break;
    default: break;
    }
}

// The orv:: prefix is needed, since the bare name would mean this method itself.
void frmMain::fillWindowList() { orv::fillWindowList(*mnuWindow, *mdi, windowListActions_); }

void frmMain::help1_Click()
{
    orv::ShellOpen(orv::files::programFolder() + QStringLiteral("/textorvanehelpen.chm"));
}

void frmMain::about_Click() { orv::frmAbout::showAbout(orv::Program::Text); }

// ---- the toolbars ---------------------------------------------------------------

void frmMain::stripButton_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(stripButtons().size()))
        return;
    const QString tip = QLatin1String(stripButtons()[index].tooltip);
    // Tested before the lookup because two entries flip a menu's check mark before they call its
    // handler. The handlers still test for themselves, as the menus call them directly.
    if (stripButtons()[index].needsDocument && !activeBox())
        return;
    // Built once, at the first click that gets this far, and kept from then on. The entries take
    // the frame as an argument instead of capturing it, so the table is not tied to one frame.
    static const QHash<QString, std::function<void(frmMain&)>> run = {
        {"New", [](frmMain& m) { m.NewDocumentWindow(); }},
        {"Open", [](frmMain& m) { m.mnuFileOpen_Click(); }},
        {"Save", [](frmMain& m) { m.mnuFileSaveAs_Click(); }},
        {"Print", [](frmMain& m) { m.mnuFilePrint_Click(); }},
        {"Print preview", [](frmMain& m) { m.afdrukv_Click(); }},
        {"Cut", [](frmMain& m) { m.mnuEditCut_Click(); }},
        {"Copy", [](frmMain& m) { m.mnuEditCopy_Click(); }},
        {"Paste", [](frmMain& m) { m.mnuEditPaste_Click(); }},
        {"Find/Replace/Go to...", [](frmMain& m) { m.find_Click(); }},
        {"Font color", [](frmMain& m) { m.backcolor_Click(); }},
        {"Upper case", [](frmMain& m) { m.uppercase_Click(); }},
        {"Lower case", [](frmMain& m) { m.lowercase_Click(); }},
        {"Bold", [](frmMain& m) { m.b_Click(); }},
        {"Italic", [](frmMain& m) { m.i_Click(); }},
        {"Underline", [](frmMain& m) { m.ond_Click(); }},
        {"Strikethru",
         [](frmMain& m) {
             // Flips the mark by hand, as a menu trigger would have done, because the handler
             // expects it already flipped. setChecked does not emit triggered, so the handler runs
             // once, by the call that follows.
             m.mnuStrikeThru->setChecked(!m.mnuStrikeThru->isChecked());
             m.mnuStrikeThru_Click();
         }},
        {"Align left", [](frmMain& m) { m.alignment_Click(0); }},
        {"Align center", [](frmMain& m) { m.alignment_Click(2); }},
        {"Align right", [](frmMain& m) { m.alignment_Click(1); }},
        {"Time and date", [](frmMain& m) { m.tend_Click(); }},
        {"Picture", [](frmMain& m) { m.pic_Click(); }},
        {"Symbols", [](frmMain& m) { m.symbol_Click(); }},
        {"Enumeration sign",
         [](frmMain& m) {
             // The same preparation as for Strikethru: opsommingsteken_Click works out the earlier
             // state by inverting the mark, so without this flip it would restore the wrong one on
             // a mixed selection.
             m.opsommingsteken->setChecked(!m.opsommingsteken->isChecked());
             m.opsommingsteken_Click();
         }},
        {"SubScript", [](frmMain& m) { m.subscript_Click(); }},
        {"SuperScript", [](frmMain& m) { m.superscript_Click(); }},
        {"Sticky note", [](frmMain& m) { m.ssn_Click(); }},
        {"Encrypt/Decrypt text", [](frmMain& m) { m.encdec_Click(); }},
        {"Cascade", [](frmMain& m) { m.arrange(0); }},
        {"Tile horizontal", [](frmMain& m) { m.arrange(1); }},
        {"Tile vertical", [](frmMain& m) { m.arrange(2); }},
        {"Help", [](frmMain& m) { m.help1_Click(); }},
        {"About", [](frmMain& m) { m.about_Click(); }},
    };
    // A tooltip without an entry in the table does nothing.
    const auto it = run.constFind(tip);
    if (it != run.constEnd())
        (*it)(*this);
}

// Searches by the key stored as the action's data. An unknown key gives null, which the callers
// test for.
QAction* frmMain::hiddenButton(const QString& key) const
{
    for (QAction* a : tbButton)
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

void frmMain::tbToolBar_ButtonClick(const QString& key)
{
    RichTextBox* box = activeBox();
    // Called after the toggle, to undo the action's own flip where the box did not follow. On a
    // mixed selection the button flips to pressed, toggleBold changes nothing, SelBold still
    // answers Mixed, and the button is released.
    const auto pressed = [this](const QString& k, Tri state) {
        if (QAction* a = hiddenButton(k))
            a->setChecked(state == Tri::On);
    };
    if (key == QLatin1String("New")) {
        NewDocumentWindow();
    } else if (key == QLatin1String("Open")) {
        mnuFileOpen_Click();
    } else if (key == QLatin1String("Save")) {
        mnuFileSaveAs_Click();
    } else if (key == QLatin1String("Print")) {
        mnuFilePrint_Click();
    } else if (key == QLatin1String("Cut")) {
        mnuEditCut_Click();
    } else if (key == QLatin1String("Copy")) {
        mnuEditCopy_Click();
    } else if (key == QLatin1String("Paste")) {
        mnuEditPaste_Click();
    } else if (key == QLatin1String("Bold")) {
        if (box) {
            toggleBold(*box);
            pressed(key, box->SelBold());
        }
    } else if (key == QLatin1String("Italic")) {
        if (box) {
            toggleItalic(*box);
            pressed(key, box->SelItalic());
        }
    } else if (key == QLatin1String("Underline")) {
        if (box) {
            toggleUnderline(*box);
            pressed(key, box->SelUnderline());
        }
    } else if (key == QLatin1String("Align Left")) {
        alignment_Click(0);
    } else if (key == QLatin1String("Center")) {
        alignment_Click(2);
    } else if (key == QLatin1String("Align Right")) {
        alignment_Click(1);
    } else if (key == QLatin1String("SubScript")) {
        subscript_Click();
    } else if (key == QLatin1String("SuperScript")) {
        superscript_Click();
    } else if (key == QLatin1String("Cascade")) {
        arrange(0);
    } else if (key == QLatin1String("Tile horizontal")) {
        arrange(1);
    } else if (key == QLatin1String("Tile vertical")) {
        arrange(2);
    } else if (key == QLatin1String("Background color")) {
        // Colours the box's background rather than the selected text. The guard covers a document
        // closed during the dialog, and the new colour is remembered only if it is also applied.
        if (box) {
            QPointer<RichTextBox> guard(box);
            orv::forms::ColorRequest request;
            request.useInitial = true;
            request.initial = lastBackColor_;
            const std::int32_t c = orv::forms::pickColor(request);
            if (c >= 0 && guard) {
                lastBackColor_ = static_cast<orv::OleColor>(c);
                guard->setBackColor(lastBackColor_);
            }
        }
    } else if (key == QLatin1String("Lower case")) {
        lowercase_Click();
    } else if (key == QLatin1String("Upper case")) {
        uppercase_Click();
    } else if (key == QLatin1String("Time and date")) {
        tend_Click();
    } else if (key == QLatin1String("Select all")) {
        sa_Click();
    } else if (key == QLatin1String("Delete")) {
        // Deletes by putting an empty text in place of the selection.
        if (box)
            box->setSelText(QString());
    } else if (key == QLatin1String("Picture")) {
        pic_Click();
    } else if (key == QLatin1String("Find")) {
        find_Click();
    }
    // "Symbol" and any other key: nothing.
}

void frmMain::syncHiddenToolbar(RichTextBox& box)
{
    // setChecked does not emit triggered, so showing the state of a selection cannot run the
    // command again and change the text.
    const auto press = [this](const char* key, bool on) {
        if (QAction* a = hiddenButton(QLatin1String(key)))
            a->setChecked(on);
    };
    // Mixed counts as not pressed, so a button is down only when the whole selection has the
    // attribute.
    press("Bold", box.SelBold() == Tri::On);
    press("Italic", box.SelItalic() == Tri::On);
    press("Underline", box.SelUnderline() == Tri::On);
    // An empty answer equals none of the three values, so all three buttons are released. An
    // answer of 2 presses Center and releases the other two.
    const std::optional<int> align = box.SelAlignment();
    press("Align Left", align == std::optional<int>(0));
    press("Center", align == std::optional<int>(2));
    press("Align Right", align == std::optional<int>(1));
}

} // namespace textorvane
