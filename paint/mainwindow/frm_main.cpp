/*
 * Ties the menus, toolbar, tool panel, colour panel and image windows together. Clicks go to the
 * File and Edit commands, the zoom functions or the image operations, and the commands reach back
 * through small host objects. The constructor only builds; Load registers the services and,
 * through StartupConfig, starts the timer, so a window whose Load returned false never serves an
 * image. The timer polls the clipboard, the active image and the hand-over file and sets the menu
 * items' states. closeEvent asks the image windows first, then Unload closes the dialogs and
 * stores the settings.
 */
#include "mainwindow/frm_main.h"

#include "mainwindow/color_panel.h"
#include "mainwindow/command_state.h"
#include "mainwindow/edit_commands.h"
#include "mainwindow/frm_prefs.h"
#include "mainwindow/frm_text.h"
#include "mainwindow/icons.h"
#include "mainwindow/image_operations.h"
#include "mainwindow/settings_table.h"
#include "mainwindow/tool_panel.h"
#include "window_arrange.h"
#include "mainwindow/zoom_commands.h"

#include "canvas/canvas_tool.h"
#include "document/file_helpers.h"
#include "document/frm_image.h"
#include "document/geometry.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"
#include "document/zoom.h"
#include "file_command_host.h"
#include "file_commands.h"
#include "png_file.h"

#include "about.h"
#include "clipboard/clipboard.h"
#include "files/files.h"
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"
#include "picture/picture.h"
#include "shell_open.h"
#include "units/units.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

namespace zuvov {

namespace {

int px(double twips) { return orv::units::twipsToPixelsX(twips); }
int py(double twips) { return orv::units::twipsToPixelsY(twips); }

// The client area's background: the workspace colour with a faint weave.
QBrush workspaceBrush()
{
    const QColor base = orv::toQColor(orv::systemColor(orv::syscolor::AppWorkspace));
    QPixmap tile(16, 16);
    tile.fill(base);
    QPainter p(&tile);
    p.setPen(base.darker(108));
    p.drawLine(0, 15, 15, 0);
    p.setPen(base.lighter(106));
    // The two short strokes join across neighbouring tiles: the one ending at (7,0) goes on at
    // (8,15) of the tile above, and the one ending at (15,8) at (0,7) of the tile to the right.
    // Changing the tile size means changing these points with it.
    p.drawLine(0, 7, 7, 0);
    p.drawLine(8, 15, 15, 8);
    return QBrush(tile);
}

} // namespace

// ---- the File commands' view of this window ---------------------------------

class frmMain::FileHost : public FileCommandHost {
public:
    explicit FileHost(frmMain& main) : main_(main) {}
    frmImage* activeImage() override { return main_.activeForm(); }
    frmImage* newImageWindow() override { return NewImageWindowFor(); }
    QWidget* updateLockWindow() override { return &main_; }
    QWidget* dialogParent() override { return &main_; }
    void showModal(QDialog& dialog) override
    {
        // A runner set on the main window replaces the dialog's own event loop, so a caller can
        // drive the File dialogs without exec().
        if (main_.modalRunner_)
            main_.modalRunner_(dialog);
        else
            dialog.exec();
    }
    orv::OleColor currentColor() override { return main_.ColTB->currentColor(); }
    void closeImageWindow(frmImage& window) override
    {
        // Inside the MDI area the image's parent is its subwindow, and closing that takes the
        // frame with it. An image standing outside the area closes by itself.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window.parentWidget()))
            sub->close();
        else
            window.close();
    }
    // Ends in closeEvent, so an image window can still refuse and keep the program open.
    void closeMainWindow() override { main_.close(); }

private:
    frmMain& main_;
};

// ---- the Edit commands' view of this window ---------------------------------

class frmMain::EditHost : public EditCommandsHost {
public:
    explicit EditHost(frmMain& main) : main_(main) {}
    frmImage* activeImage() override { return main_.activeForm(); }
    frmImage* newImageWindow() override { return NewImageWindowFor(); }
    QWidget* frameWindow() override { return &main_; }
    void setCutCopyEnabled(bool on) override { main_.setCutCopyEnabled(on); }
    void setSelectNoneEnabled(bool on) override { main_.mnuEditSelectNone->setEnabled(on); }

private:
    frmMain& main_;
};

// ---- the panel values the canvas reads --------------------------------------

class frmMain::PanelSettings : public zuvov::ToolSettings {
public:
    // Nothing is cached here: each call reads the control at that moment, so the canvas follows a
    // slider or option without being told of the change.
    explicit PanelSettings(frmMain& main) : main_(main) {}
    int drawThickness() const override { return panel().Slider2->value(); }
    int tipLength() const override { return panel().Slider1->value(); }
    bool filled() const override { return panel().Option2->isChecked(); }
    int outlineWidth() const override { return panel().Slider3->value(); }
    bool cutAndDrag() const override { return panel().Option4->isChecked(); }
    int brushMode() const override { return panel().Combo2->currentIndex(); }
    int brushRadius() const override { return panel().Slider5->value(); }
    int brushIntensity() const override { return panel().Slider4->value(); }
    int brushSteps() const override { return panel().Slider6->value(); }
    int txtRed() const override { return main_.ColTB->entryNumber(ColorEntry::Red); }
    int txtGreen() const override { return main_.ColTB->entryNumber(ColorEntry::Green); }
    int txtBlue() const override { return main_.ColTB->entryNumber(ColorEntry::Blue); }
    orv::OleColor currentColor() const override { return main_.ColTB->currentColor(); }

private:
    const ToolPanel& panel() const { return *main_.ToolSettings; }
    frmMain& main_;
};

// ---- construction -----------------------------------------------------------

frmMain::frmMain(std::unique_ptr<InstanceLock> lock)
    : lock_(lock ? std::move(lock) : std::make_unique<InstanceLock>())
{
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    setWindowIcon(QIcon(QPixmap::fromImage(orv::programIcon(orv::Program::Paint))));
    orv::forms::setProgramTitle(QString::fromLatin1(kProgramTitle));
    // The place and size the window takes when restored from maximised.
    setGeometry(px(60), py(465), px(15240), py(10575));

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Within frmMain this name means the panel member and not the settings interface, which is why
    // PanelSettings names its base as zuvov::ToolSettings.
    ToolSettings = new ToolPanel(central);
    mdi = new QMdiArea(central);
    mdi->setBackground(workspaceBrush());
    mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ColTB = new ColorPanel(central);
    row->addWidget(ToolSettings);
    // The stretch factor gives the spare width to the MDI area; the panels on both sides have
    // none.
    row->addWidget(mdi, 1);
    row->addWidget(ColTB);
    ToolsTB = new QWidget(central);
    ToolsTB->hide();
    setCentralWidget(central);

    Timer1 = new QTimer(this);
    Timer1->setInterval(30);
    // Only connected here. The timer starts in StartupConfig, when the menus and services that a
    // tick uses are in place.
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);

    // Each host is made before the commands that are built on it, as EditCommands keeps only a
    // reference to its host. The hosts in turn refer to this window and own nothing.
    fileHost_ = std::make_unique<FileHost>(*this);
    fileCommands_ = std::make_unique<FileCommands>(*fileHost_);
    editHost_ = std::make_unique<EditHost>(*this);
    editCommands_ = std::make_unique<EditCommands>(*editHost_);
    panelSettings_ = std::make_unique<PanelSettings>(*this);

    buildMenus();
    buildToolbar();

    // The panel's close button hides it and clears the View item by hand, since hiding a widget
    // does not touch the menu tick.
    connect(ToolSettings, &ToolPanel::closeClicked, this, [this] {
        ToolSettings->hide();
        mnuViewSettingsBar->setChecked(false);
    });
    connect(ColTB, &ColorPanel::closeClicked, this, [this] {
        ColTB->hide();
        mnuViewColorBox->setChecked(false);
    });
    connect(&zoomMenus(), &ZoomMenus::changed, this, &frmMain::syncZoomMenus);
    // The signal reports later changes only, so the current zoom state is fetched once here. The
    // zoom items must already exist, which is why this follows buildMenus.
    syncZoomMenus();
    connect(ToolSettings->cmdClear, &orv::XpBs::Click, this, [this] { editCommands_->ClearClipboard(); });

    // Worked out once and kept, as the timer looks for this file on its ticks.
    handOffPath_ = handOffFilePath();
    // What the shell shows for Help is owned by the About box, made hidden
    // at the first Help when it does not exist yet.
    orv::setShellOwnerProvider([] { return orv::frmAbout::instance(orv::Program::Paint, true); });
}

frmMain::~frmMain()
{
    orv::setShellOwnerProvider({});
    // A tick reads the active image window, so the timer stops before the windows are deleted.
    Timer1->stop();
    // Image windows go before the services they call back into.
    const auto subs = mdi->subWindowList();
    for (QMdiSubWindow* s : subs)
        delete s;
    // A window whose Load returned false never registered itself. The comparison keeps its
    // destructor from clearing services that belong to another object.
    if (&mainWindow() == this)
        setMainWindowServices(nullptr);
    if (&toolSettings() == panelSettings_.get())
        setToolSettings(nullptr);
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Adds one entry and returns it for the member that keeps it. An empty key leaves the entry
    // without a shortcut.
    auto item = [this](QMenu* menu, const char* caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        if (!key.isEmpty())
            a->setShortcut(key);
        // Shortcuts work wherever the frame has the focus, in child windows too.
        a->setShortcutContext(Qt::WindowShortcut);
        return a;
    };
    auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };

    mnuFile = bar->addMenu(QStringLiteral("File"));
    mnuFileNew = item(mnuFile, "New", ctrl(Qt::Key_N));
    mnuFileOpen = item(mnuFile, "Open", ctrl(Qt::Key_O));
    mnuFileClose = item(mnuFile, "Close", ctrl(Qt::Key_U));
    mnuFile->addSeparator();
    mnuFileSave = item(mnuFile, "Save", ctrl(Qt::Key_S));
    mnuFileSaveAs = item(mnuFile, "Save as");
    mnuFile->addSeparator();
    convert = item(mnuFile, "Convert", ctrl(Qt::Key_M));
    mnuFile->addSeparator();
    mnuFileExit = item(mnuFile, "Exit");

    mnuEdit = bar->addMenu(QStringLiteral("Edit"));
    mnuEditUndo = item(mnuEdit, "Undo", ctrl(Qt::Key_Z));
    mnuEditRedo = item(mnuEdit, "Redo", ctrl(Qt::Key_Y));
    mnuEdit->addSeparator();
    mnuEditCut = item(mnuEdit, "Cut", ctrl(Qt::Key_X));
    mnuEditCopy = item(mnuEdit, "Copy", ctrl(Qt::Key_C));
    mnuEditPaste = item(mnuEdit, "Paste", ctrl(Qt::Key_V));
    mnuEditPasteNew = item(mnuEdit, "Paste as a new image");
    mnuEdit->addSeparator();
    mnuEditSelectAll = item(mnuEdit, "Select all", ctrl(Qt::Key_A));
    mnuEditSelectNone = item(mnuEdit, "Select none", ctrl(Qt::Key_H));
    // Off until something turns them on: the timer decides on Undo, Redo and both Paste items,
    // while Cut and Copy wait for setCutCopyEnabled.
    for (QAction* a : {mnuEditUndo, mnuEditRedo, mnuEditCut, mnuEditCopy, mnuEditPaste, mnuEditPasteNew})
        a->setEnabled(false);

    mnuImage = bar->addMenu(QStringLiteral("Image"));
    mnuImageProperties = item(mnuImage, "Image properties", ctrl(Qt::Key_E));
    mnuImage->addSeparator();
    mnuFlipV = item(mnuImage, "Flip vertical");
    mnuFlipH = item(mnuImage, "Flip horizontal");
    mnuImage->addSeparator();
    mnuRotate90 = item(mnuImage, "Rotate 90 degrees");
    mnuRotate180 = item(mnuImage, "Rotate 180 degrees");
    mnuRotate270 = item(mnuImage, "Rotate 270 degrees");
    mnuImage->addSeparator();
    mnuResize = item(mnuImage, "Resize image");
    mnuAddBorders = item(mnuImage, "Add borders");
    mnuBorderWiz = item(mnuImage, "Add frames");
    mnuFiltBrow = item(mnuImage, "Effects");
    mnuImage->addSeparator();
    mnuIncCol = mnuImage->addMenu(QStringLiteral("Increase color"));
    mnuRedCol = mnuImage->addMenu(QStringLiteral("Reduce color"));
    const char* const channels[3] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i) {
        mnuColInc[i] = item(mnuIncCol, channels[i]);
        mnuColRed[i] = item(mnuRedCol, channels[i]);
    }

    mnuView = bar->addMenu(QStringLiteral("View"));
    mnuViewToolbar = item(mnuView, "Toolbar");
    mnuViewColorBox = item(mnuView, "Color box");
    mnuViewSettingsBar = item(mnuView, "Tools");
    mnuViewRulers = item(mnuView, "Rulers");
    for (QAction* a : {mnuViewToolbar, mnuViewColorBox, mnuViewSettingsBar, mnuViewRulers})
        a->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    mnuViewColorBox->setChecked(true);
    mnuViewSettingsBar->setChecked(true);
    mnuView->addSeparator();
    mnuZoomActual = item(mnuView, "Actual size");
    mnuZoomActual->setEnabled(false);
    mnuZoomIn = mnuView->addMenu(QStringLiteral("Zoom in"));
    mnuZoomOut = mnuView->addMenu(QStringLiteral("Zoom out"));
    for (int k = 0; k < 16; ++k) {
        // Index k stands for a ratio of k + 1, so 0 gives "1:1" and 15 gives "16:1", or "1:16" for
        // zooming out. The temporary Latin-1 text lives until item() has copied it into the
        // caption.
        mnuZoomInX[k] = item(mnuZoomIn, QStringLiteral("%1:1").arg(k + 1).toLatin1().constData());
        mnuZoomOutX[k] = item(mnuZoomOut, QStringLiteral("1:%1").arg(k + 1).toLatin1().constData());
        mnuZoomInX[k]->setCheckable(true);
        mnuZoomOutX[k]->setCheckable(true);
        // The triggered signal comes from a click and not from setChecked, so syncZoomMenus can
        // set the ticks without starting another zoom.
        connect(mnuZoomInX[k], &QAction::triggered, this, [this, k] { mnuZoomInX_Click(k); });
        connect(mnuZoomOutX[k], &QAction::triggered, this, [this, k] { mnuZoomOutX_Click(k); });
    }

    extra = bar->addMenu(QStringLiteral("Extra"));
    options = item(extra, "Options", ctrl(Qt::Key_I));

    mnuWindow = bar->addMenu(QStringLiteral("Window"));
    mnuWindowCascade = item(mnuWindow, "Cascade");
    mnuWindowTileHorizontal = item(mnuWindow, "Tile horizontal");
    mnuWindowTileVertical = item(mnuWindow, "Tile vertical");
    // The list is refilled at each opening of the menu, so windows opened or closed in between
    // need no bookkeeping here.
    connect(mnuWindow, &QMenu::aboutToShow, this, &frmMain::fillWindowList);

    mnuhelp = bar->addMenu(QStringLiteral("Help"));
    help = item(mnuhelp, "Help", QKeySequence(Qt::Key_F1));
    about = item(mnuhelp, "About");

    connect(mnuFileNew, &QAction::triggered, this, &frmMain::mnuFileNew_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileClose, &QAction::triggered, this, &frmMain::mnuFileClose_Click);
    connect(mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(mnuFileSaveAs, &QAction::triggered, this, &frmMain::mnuFileSaveAs_Click);
    connect(mnuFileExit, &QAction::triggered, this, [this] { fileCommands_->Exit(); });
    connect(mnuEditUndo, &QAction::triggered, this, &frmMain::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &frmMain::mnuEditRedo_Click);
    connect(mnuEditCut, &QAction::triggered, this, [this] { editCommands_->Cut(); });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { editCommands_->Copy(); });
    connect(mnuEditPaste, &QAction::triggered, this, [this] { editCommands_->Paste(); });
    connect(mnuEditPasteNew, &QAction::triggered, this, [this] { editCommands_->PasteNew(); });
    connect(mnuEditSelectAll, &QAction::triggered, this, [this] { editCommands_->SelectAll(); });
    connect(mnuEditSelectNone, &QAction::triggered, this, [this] { editCommands_->SelectNone(); });
    // These handlers get the new tick from the click. A tick set by code does not reach them, so
    // Load has to show or hide the panels itself.
    connect(mnuViewToolbar, &QAction::triggered, this, [this](bool on) { Toolbar4->setVisible(on); });
    connect(mnuViewColorBox, &QAction::triggered, this, [this](bool on) { ColTB->setVisible(on); });
    connect(mnuViewSettingsBar, &QAction::triggered, this, [this](bool on) { ToolSettings->setVisible(on); });
    connect(mnuViewRulers, &QAction::triggered, this, [](bool on) { toolState().RulersOn = on; });
    connect(mnuZoomActual, &QAction::triggered, this, &frmMain::mnuZoomActual_Click);
    connect(options, &QAction::triggered, this, &frmMain::options_Click);
    connect(mnuWindowCascade, &QAction::triggered, this, &frmMain::mnuWindowCascade_Click);
    connect(mnuWindowTileHorizontal, &QAction::triggered, this, &frmMain::mnuWindowTileHorizontal_Click);
    connect(mnuWindowTileVertical, &QAction::triggered, this, &frmMain::mnuWindowTileVertical_Click);
    connect(help, &QAction::triggered, this, &frmMain::help_Click);
    connect(about, &QAction::triggered, this, &frmMain::about_Click);

    // The image operations' items hand their clicks over.
    const std::pair<QAction*, ImageCommand> operations[] = {
        {mnuImageProperties, ImageCommand::ImageProperties},
        {mnuFlipV, ImageCommand::FlipV},
        {mnuFlipH, ImageCommand::FlipH},
        {mnuRotate90, ImageCommand::Rotate90},
        {mnuRotate180, ImageCommand::Rotate180},
        {mnuRotate270, ImageCommand::Rotate270},
        {mnuResize, ImageCommand::Resize},
        {mnuAddBorders, ImageCommand::AddBorders},
        {mnuBorderWiz, ImageCommand::BorderWiz},
        {mnuFiltBrow, ImageCommand::FiltBrow},
        {mnuColInc[0], ImageCommand::IncreaseRed},
        {mnuColInc[1], ImageCommand::IncreaseGreen},
        {mnuColInc[2], ImageCommand::IncreaseBlue},
        {mnuColRed[0], ImageCommand::ReduceRed},
        {mnuColRed[1], ImageCommand::ReduceGreen},
        {mnuColRed[2], ImageCommand::ReduceBlue},
        {convert, ImageCommand::Convert},
    };
    // The command travels as a plain int and is cast back in runImageCommand; a new image item
    // needs only a row in the table above.
    for (const auto& [action, command] : operations)
        connect(action, &QAction::triggered, this, [this, c = static_cast<int>(command)] { runImageCommand(c); });
}

void frmMain::buildToolbar()
{
    Toolbar4 = new QToolBar(this);
    Toolbar4->setObjectName(QStringLiteral("Toolbar4"));
    Toolbar4->setMovable(false);
    Toolbar4->setFloatable(false);
    Toolbar4->setIconSize(QSize(px(375) - 4, py(375) - 4));
    // Qt's own ways of hiding a toolbar, its toggle action and the context menu, are shut off.
    // Otherwise the bar could vanish while the View item still shows a tick.
    Toolbar4->toggleViewAction()->setEnabled(false);
    Toolbar4->setContextMenuPolicy(Qt::PreventContextMenu);
    const QColor back = orv::toQColor(orv::systemColor(orv::syscolor::AppWorkspace));
    Toolbar4->setStyleSheet(QStringLiteral("QToolBar { background: %1; border: 0; padding-left: %2px; spacing: 0; }")
                                .arg(back.name())
                                .arg(px(20)));
    addToolBar(Qt::TopToolBarArea, Toolbar4);
    const char* const tips[23] = {"New",        "Open",         "Save",         "Cut",           "Copy",
                                  "Paste",      "Undo",         "Redo",         "Mouse",         "Select",
                                  "Hand selection", "Pencil",   "Eraser",       "Fill",          "Line",
                                  "Draw figures", "Draw shapes", "Change colors", "Color picker", "Zoom",
                                  "Text",       "Help",         "About"};
    // Buttons count from 1 here and in mainToolbar_Click, while tips and mainButtons count from 0.
    // Button 9, "Mouse", is therefore tips[8] and mainButtons[8]. Moving a button means changing
    // the icon number, the tip and the click case together.
    for (int b = 1; b <= 23; ++b) {
        QAction* a = Toolbar4->addAction(icons::mainToolbar(b), QString::fromLatin1(tips[b - 1]));
        a->setToolTip(QString::fromLatin1(tips[b - 1]));
        mainButtons[b - 1] = a;
        connect(a, &QAction::triggered, this, [this, b] { mainToolbar_Click(b); });
        // Gaps between the groups 1-3, 4-6, 7-8, 9-21 and 22-23.
        if (b == 3 || b == 6 || b == 8 || b == 21) {
            auto* gap = new QWidget(Toolbar4);
            gap->setFixedSize(px(175), 1);
            Toolbar4->addWidget(gap);
        }
    }
}

// ---- start-up ---------------------------------------------------------------

bool frmMain::holdsInstanceLock() const { return lock_->held(); }

// False means that another instance holds the lock and the path was written to the hand-over file
// for it; the services stay unset and the timer stays off. Without a path, start-up goes on even
// when the lock is taken, and the timer keeps trying for it.
bool frmMain::Load(const QString& commandLine)
{
    const ViewSettings v = readViewSettings();
    mnuViewRulers->setChecked(v.rulers);
    mnuViewToolbar->setChecked(v.toolbar);
    mnuViewColorBox->setChecked(v.colorBox);
    mnuViewSettingsBar->setChecked(v.settingsBar);

    toolState().RulersOn = mnuViewRulers->isChecked();
    // The toolbar is shown whatever the stored value says; the rulers, colour box and tool panel
    // follow theirs.
    mnuViewToolbar->setChecked(true);
    Toolbar4->setVisible(true);
    ColTB->setVisible(mnuViewColorBox->isChecked());
    ToolSettings->setVisible(mnuViewSettingsBar->isChecked());

    frmPrefs& p = prefs();
    const int mru = readNumber(settingkeys::MRUlist, "1");
    // The stored number is a list index that may not fit the list: with four entries, a stored 7
    // or -1 selects entry 1. MRUlimit below is then read from the selected entry and not from the
    // raw setting.
    p.Combo1->setCurrentIndex(mru >= 0 && mru < p.Combo1->count() ? mru : 1);
    MRUlimit = frmPrefs::listNumber(p.Combo1);

    lock_->tryAcquire();
    if (!commandLine.isEmpty()) {
        if (!lock_->held()) {
            writeHandOff(handOffText(commandLine));
            return false;
        }
        // Only remembered here. firstImage opens it once the services are registered and the frame
        // is on its way to the screen.
        startFile_ = GetLongName(commandLine);
        startFileFlag_ = true;
    }
    // Only the window that runs serves the image windows and the canvas.
    setMainWindowServices(this);
    setToolSettings(panelSettings_.get());
    installToolCanvas();
    // Must come after the services, the settings and the canvas are installed, because it may open
    // the first image window before it returns.
    StartupConfig();
    return true;
}

void frmMain::StartupConfig()
{
    ToolState& ts = toolState();
    // The tool state is filled in before setCurrentColor below, since the colour label takes its
    // format from it.
    ts.LabelRGB = true;
    ts.ShapeKind = 0;
    ts.PenTip = 0;
    ts.CurTool = tool::Pen;

    // The starting colour is whatever the black quick pick shows, so the two cannot drift apart.
    ColTB->setCurrentColor(ColTB->Picture5->backColor());
    ToolSettings->printTitle();
    ColTB->printTitle();
    ToolSettings->Combo2->setCurrentIndex(0);
    Timer1->start();
    showMaximized();
    if (deferFirstImage_)
        // The frame shows itself before the picture is read.
        QTimer::singleShot(0, this, &frmMain::firstImage);
    else
        firstImage();
}

// Runs once at start-up, either straight from StartupConfig or from the event loop. It opens the
// file given on the command line or, without one, does what File > New does.
void frmMain::firstImage()
{
    // The panel measures its height for the accordion below.
    if (layout())
        layout()->activate();
    if (startFileFlag_)
        openPictureWindow(startFile_);
    else
        mnuFileNew_Click();
    ToolSettings->cmdTools_Click(0);
    ToolSettings->cmdTools_Click(4);
}

void frmMain::openPictureWindow(const QString& path)
{
    orv::forms::UpdateLock lock(this);
    frmImage* window = NewImageWindowFor();
    if (!window)
        return;
    // An empty path loads nothing and counts as no error. A path that fails to load still leaves
    // its new window open, without a file name, and the message follows at the end.
    bool loaded = false;
    QString why;
    // One road with File > Open, so transparent pictures show the same.
    if (!path.isEmpty())
        loaded = loadPictureFile(*window, path, &why);
    window->AFCurfile = loaded ? path : QString();
    // The window is fitted after loading, as only then is the picture's size known, and the first
    // Backup then sees the finished state.
    FitToPicture(*window);
    window->Picsize();
    window->Backup();
    // Released before the message box, so that the frame is drawn again while the box waits for an
    // answer.
    lock.release();
    if (!path.isEmpty() && !loaded) {
        QString text = QString::fromLatin1(kPictureLoadError);
        if (!why.isEmpty())
            text += QLatin1Char('\n') + why;
        orv::forms::msgBox(text, orv::forms::MsgButtons::OK, orv::forms::MsgIcon::Critical,
                           QString::fromLatin1(kProgramTitle));
    }
}

// ---- the command-state timer -------------------------------------------------

void frmMain::Timer1_Timer()
{
    // Counts 30 ms ticks, so the attempt at the lock on each 33rd one comes about once a second
    // (33 x 30 = 990 ms).
    ++ticks_;
    // A second instance started without a path takes over once the first ends.
    if (!lock_->held() && ticks_ % 33 == 0)
        lock_->tryAcquire();

    // A message box of an opened file lets the timer tick again inside this
    // one: the file is gone by then, and the nested tick skips the hand-over.
    if (!inHandOff_ && !handOffPath_.isEmpty() && QFileInfo::exists(handOffPath_)) {
        inHandOff_ = true;
        const QString text = ReadTextFile(handOffPath_);
        // Removed whatever it contains, and before the picture is opened. Text that names no
        // existing file is thus dropped instead of being read again on each tick.
        RemoveFile(handOffPath_);
        if (IsExistingFile(text)) {
            openPictureWindow(GetLongName(text));
            activateWindow();
            setFocus();
        }
        inHandOff_ = false;
    }
    // Once closeEvent has let the program go, the menu states no longer matter and the image
    // windows are not read.
    if (closing_)
        return;

    CommandInputs in;
    in.clipboardHasBitmap = orv::clipboard::clipboard().hasImage();
    in.imageCount = toolState().ImageCount;
    if (frmImage* f = activeForm()) {
        in.selectionShown = !f->PicSelect->isHidden() || !f->PicFreeSelect->isHidden();
        in.backupCount = static_cast<int>(f->history().ListBackup().size());
        in.orderCount = f->history().count();
        in.orderIndex = f->history().ListIndex();
    } else if (in.imageCount > 0) {
        // Windows open but none active: nothing to read the lists from.
        in.orderIndex = -1;
        // With a count of 1 and an index of -1, none of the undo branches in commandStates
        // applies. Undo and Redo stay unset there and keep the state they have; a count of 0 would
        // switch both off.
        in.backupCount = 1;
    }
    const CommandStates s = commandStates(in);
    // An unset value means "leave it", so it must not be turned into false here.
    auto apply = [](QAction* a, const std::optional<bool>& on) {
        if (on)
            a->setEnabled(*on);
    };
    apply(mnuEditPaste, s.paste);
    apply(mnuEditPasteNew, s.pasteNew);
    if (s.imageMenus)
        ImgMenuEnable(*s.imageMenus);
    apply(mnuEditSelectNone, s.selectNone);
    apply(mnuEditSelectAll, s.selectAll);
    apply(mnuEditUndo, s.undo);
    apply(mnuEditRedo, s.redo);
}

void frmMain::ImgMenuEnable(bool mEn)
{
    // A submenu is greyed through its menuAction, which blocks the entries below it in one step.
    // The timer calls this on its ticks, so a state set elsewhere for these items lasts only until
    // the next one.
    for (QAction* a : {mnuAddBorders, mnuResize, mnuBorderWiz, mnuImageProperties, mnuFlipH, mnuFlipV, mnuRotate90,
                       mnuRotate180, mnuRotate270, mnuFiltBrow, mnuIncCol->menuAction(), mnuRedCol->menuAction(),
                       mnuZoomIn->menuAction(), mnuZoomOut->menuAction(), mnuWindowCascade,
                       mnuWindowTileHorizontal, mnuWindowTileVertical, mnuFileClose, mnuFileSave, mnuFileSaveAs})
        a->setEnabled(mEn);
}

void frmMain::EnableImageMenus()
{
    // Unlike ImgMenuEnable, this leaves the two zoom submenus as they are.
    for (QAction* a : {mnuAddBorders, mnuResize, mnuBorderWiz, mnuImageProperties, mnuFlipH, mnuFlipV, mnuRotate90,
                       mnuRotate180, mnuRotate270, mnuFiltBrow, mnuIncCol->menuAction(), mnuRedCol->menuAction(),
                       mnuWindowCascade, mnuWindowTileHorizontal, mnuWindowTileVertical, mnuFileClose, mnuFileSave,
                       mnuFileSaveAs})
        a->setEnabled(true);
}

void frmMain::DisableImageMenus()
{
    // A shorter list than the one for enabling: Add borders, Resize, Add frames and the window
    // arrangement stay as they are. While ImageCount is at least 1, the next timer tick enables
    // the items here again.
    for (QAction* a : {mnuImageProperties, mnuFlipH, mnuFlipV, mnuRotate90, mnuRotate180, mnuRotate270, mnuFiltBrow,
                       mnuIncCol->menuAction(), mnuRedCol->menuAction(), mnuFileClose, mnuFileSave, mnuFileSaveAs})
        a->setEnabled(false);
}

// ---- commands -----------------------------------------------------------------

void frmMain::mnuFileNew_Click() { fileCommands_->New(); }
void frmMain::mnuFileOpen_Click() { fileCommands_->Open(); }
void frmMain::mnuFileClose_Click() { fileCommands_->Close(); }
void frmMain::mnuFileSave_Click() { fileCommands_->Save(); }
void frmMain::mnuFileSaveAs_Click() { fileCommands_->SaveAs(); }

void frmMain::mnuEditUndo_Click() { editCommands_->Undo(); }
void frmMain::mnuEditRedo_Click() { editCommands_->Redo(); }

void frmMain::mnuZoomInX_Click(int index)
{
    if (frmImage* f = activeForm())
        zoomInItem(*f, index);
    // Needed even without an active image: the click has already flipped the tick of the checkable
    // item, and this puts back the ticks that zoomMenus holds.
    syncZoomMenus();
}

void frmMain::mnuZoomOutX_Click(int index)
{
    if (frmImage* f = activeForm())
        zoomOutItem(*f, index);
    syncZoomMenus();
}

void frmMain::mnuZoomActual_Click()
{
    if (frmImage* f = activeForm())
        zoomActualSize(*f);
    syncZoomMenus();
}

void frmMain::syncZoomMenus()
{
    // Copies the shared zoom state into the menu and never the other way round; the ticks are
    // display only.
    const ZoomMenus& z = zoomMenus();
    for (int k = 0; k < 16; ++k) {
        mnuZoomInX[k]->setChecked(z.zoomIn[k]);
        mnuZoomOutX[k]->setChecked(z.zoomOut[k]);
    }
    mnuZoomActual->setEnabled(z.actualEnabled);
}

void frmMain::mnuWindowCascade_Click()
{
    // A window maximized from the start has no restored size of its own
    // (the MDI area gives it a title bar's): it gets room for its view.
    orv::cascadeSubWindows(*mdi, [](QMdiSubWindow* s, int step, int minimum) {
        auto* form = qobject_cast<frmImage*>(s->widget());
        if (!form)
            return s->size();
        // The form's own size is tried first, converted from twips. If either side is under the
        // minimum, the size comes from the view: a 400 x 300 view with a 10 x 30 frame and a step
        // of 25 gives 460 x 380, enlarged to the minimum where that is bigger.
        QSize size(px(form->Width()), py(form->Height()));
        if (size.width() < minimum || size.height() < minimum) {
            const QSize frame = s->size() - form->size();
            const QSize view(geo::pixel(geo::Width(form->PicBG)), geo::pixel(geo::Height(form->PicBG)));
            size = (view + frame + QSize(2 * step, 2 * step)).expandedTo(QSize(minimum, minimum));
        }
        return size;
    });
}
void frmMain::mnuWindowTileHorizontal_Click() { tile(false); }
void frmMain::mnuWindowTileVertical_Click() { tile(true); }

void frmMain::tile(bool vertical) { orv::tileSubWindows(*mdi, vertical); }

void frmMain::fillWindowList() { orv::fillWindowList(*mnuWindow, *mdi, windowListActions_); }

void frmMain::help_Click() { orv::ShellOpen(orv::files::programFolder() + QStringLiteral("/paintorvanehelpen.chm")); }

void frmMain::about_Click() { orv::frmAbout::showAbout(orv::Program::Paint, this); }

void frmMain::options_Click()
{
    frmPrefs& p = prefs();
    p.show();
    p.raise();
    p.activateWindow();
}

frmText& frmMain::textDialog()
{
    // Made at first use and owned by this window as its Qt parent. The dialog gets a function
    // instead of a window pointer, so it asks for the active image when it needs it and holds on
    // to none that may close.
    if (!text_)
        text_ = new frmText([this] { return activeForm(); }, this);
    return *text_;
}

frmPrefs& frmMain::prefs()
{
    // The callback lets the dialog change MRUlimit without knowing this class. Load already calls
    // prefs(), so the dialog exists, hidden, from start-up on and its controls can be read as
    // settings.
    if (!prefs_)
        prefs_ = new frmPrefs([this](int limit) { MRUlimit = limit; }, this);
    return *prefs_;
}

void frmMain::runImageCommand(int command)
{
    // Without registered image operations the click does nothing. The active image is passed on as
    // it is and may be null.
    if (ImageOperations* ops = imageOperations())
        ops->run(static_cast<ImageCommand>(command), activeForm());
}

void frmMain::mainToolbar_Click(int button)
{
    ToolState& ts = toolState();
    switch (button) {
    case 1: mnuFileNew_Click(); break;
    case 2: mnuFileOpen_Click(); break;
    case 3:
        // The button stays enabled without an image, so the check is made here.
        if (activeForm())
            mnuFileSave_Click();
        break;
    // A disabled item ignores trigger(); the button runs what the item runs
    // whatever its state, and the command makes its own checks.
    case 4: emit mnuEditCut->triggered(false); break;
    case 5: emit mnuEditCopy->triggered(false); break;
    case 6: emit mnuEditPaste->triggered(false); break;
    case 7: mnuEditUndo_Click(); break;
    case 8: mnuEditRedo_Click(); break;
    case 16:
        // Besides choosing the tool, this button marks the active image through curpoly; the plain
        // mapping in the default case would not do that.
        ts.CurTool = tool::Polyline;
        if (frmImage* f = activeForm())
            f->curpoly = true;
        break;
    case 21:
        if (activeForm())
            textDialog().showText();
        break;
    case 22: orv::ShellOpen(orv::files::programFolder() + QStringLiteral("/paintorvanehelpnl.chm")); break;
    case 23: about_Click(); break;
    default:
        // Buttons 16 and 21 have cases of their own and do not get here. The sum relies on the
        // tool numbers following the button order, so inserting a button shifts the tools after
        // it.
        if (button >= 9 && button <= 20)
            ts.CurTool = button + 3; // 9 Mouse (12) ... 20 Zoom (23)
        break;
    }
}

// ---- services for the image windows -------------------------------------------

void frmMain::showImageWindow(frmImage& window)
{
    // The area wraps the image in a subwindow that becomes its parent, which is what
    // closeImageWindow relies on. Making it the active one lets activeForm return the new image
    // straight away.
    QMdiSubWindow* sub = mdi->addSubWindow(&window);
    sub->show();
    mdi->setActiveSubWindow(sub);
}

frmImage* frmMain::activeForm()
{
    // The current subwindow, unlike the active one, is still reported while another program has
    // the focus, so the timer and the commands keep their image.
    QMdiSubWindow* s = mdi->currentSubWindow();
    if (!s)
        return nullptr;
    auto* f = qobject_cast<frmImage*>(s->widget());
    // An image that has been unloaded but still sits in the area counts as none, which keeps
    // commands from working on a closed window.
    return f && !f->unloaded() ? f : nullptr;
}

bool frmMain::MySaveAs(frmImage& window) { return fileCommands_->MySaveAs(window); }
void frmMain::setUndoEnabled(bool on) { mnuEditUndo->setEnabled(on); }
void frmMain::setRedoEnabled(bool on) { mnuEditRedo->setEnabled(on); }

void frmMain::setCutCopyEnabled(bool on)
{
    mnuEditCut->setEnabled(on);
    mnuEditCopy->setEnabled(on);
}

// Gives Qt's check state as a number: 0 for unchecked, 1 for partly checked, 2 for checked.
int frmMain::savePrompt() { return static_cast<int>(prefs().Check4->checkState()); }

int frmMain::undoStepLimit()
{
    // Any value but 0 gives -1, and so does a missing setting because of the default "1". Only a
    // stored 0 leads on to the step list.
    if (readNumber(settingkeys::Undoredo, "1") != 0)
        return -1;
    frmPrefs& p = prefs();
    const int index = readNumber(settingkeys::UndoSteps, "0");
    // The index is checked against the list and falls back to entry 0. The number returned comes
    // from the selected entry, so calling this also moves the selection in the preferences dialog.
    p.Combo2->setCurrentIndex(index >= 0 && index < p.Combo2->count() ? index : 0);
    return frmPrefs::listNumber(p.Combo2);
}

// The preview strip's back colour is itself the store of the preview colour; there is no second
// copy to keep in step.
orv::OleColor frmMain::previewColor() { return ColTB->Picture6->backColor(); }
void frmMain::setPreviewColor(orv::OleColor c) { ColTB->Picture6->setBackColor(c); }
void frmMain::writeColorLabel(orv::OleColor c) { ColTB->showLabel(c); }
void frmMain::setCurrentColor(orv::OleColor c) { ColTB->setCurrentColor(c); }
void frmMain::txtRGB(orv::OleColor c) { ColTB->txtRGB(c); }
void frmMain::loadselected() { ColTB->loadselected(); }
std::int32_t frmMain::PickColor() { return ColTB->PickColor(); }

ProgressBar& frmMain::Pb()
{
    // The wrapper is made at first use and then kept, so later calls return the same object around
    // the colour panel's bar.
    if (!pb_)
        pb_ = std::make_unique<WidgetProgressBar>(ColTB->Pb);
    return *pb_;
}


// ---- shutdown -------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // A further close event after the decision is accepted at once, so nobody is asked twice and
    // Unload does not run again.
    if (closing_) {
        event->accept();
        return;
    }
    // Each image window asks about its changes; one "Cancel" keeps the program.
    const QList<QMdiSubWindow*> subs = mdi->subWindowList();
    for (QMdiSubWindow* s : subs) {
        auto* f = qobject_cast<frmImage*>(s->widget());
        // Already unloaded images have nothing left to ask about.
        if (f && f->unloaded())
            continue;
        // A refusal stops the loop and keeps the main window, but images closed earlier in the
        // loop stay closed.
        if (!s->close()) {
            event->ignore();
            return;
        }
    }
    // Set before Unload, so a tick that comes while the dialogs close leaves the menus alone.
    closing_ = true;
    Unload();
    event->accept();
    QCoreApplication::quit();
}

void frmMain::Unload()
{
    ToolState& ts = toolState();
    // Set before any dialog is closed, so code that runs during their closing can already see that
    // the program is ending.
    ts.AppClosing = true;
    if (ImageOperations* ops = imageOperations()) {
        ops->closeWindow(OperationWindow::frmResize);
        ops->closeWindow(OperationWindow::frmFiltBrow);
        ops->closeWindow(OperationWindow::frmAddBord);
        ops->closeWindow(OperationWindow::frmBWiz);
    }
    if (text_)
        text_->close();
    if (ImageOperations* ops = imageOperations()) {
        ops->closeWindow(OperationWindow::frmImgprops);
        // The converter is modeless: left open it would keep the program running.
        ops->closeWindow(OperationWindow::Form2);
    }
    if (prefs_)
        prefs_->close();

    ViewSettings v;
    // Taken from the tool state, which the View item and Load keep up to date.
    v.rulers = ts.RulersOn;
    v.toolbar = ToolsTB->isVisibleTo(this);
    // isVisibleTo asks whether the panel would show if this window did. Plain isVisible would
    // report false for a hidden frame and store the panel as switched off.
    v.colorBox = ColTB->isVisibleTo(this);
    v.settingsBar = ToolSettings->isVisibleTo(this);
    std::optional<Placement> placement;
    // A minimised window has no useful place or size, so the placement stays unset and nothing is
    // passed on for it.
    if (!isMinimized()) {
        const QRect g = frameGeometry();
        using namespace orv::units;
        // Kept in twips as fractional values, without rounding to whole units on the way.
        placement = Placement{static_cast<float>(pixelsToTwipsExactX(g.x())),
                              static_cast<float>(pixelsToTwipsExactY(g.y())),
                              static_cast<float>(pixelsToTwipsExactX(g.width())),
                              static_cast<float>(pixelsToTwipsExactY(g.height()))};
    }
    writeShutdownSettings(v, placement);
    Timer1->stop();
}

} // namespace zuvov
