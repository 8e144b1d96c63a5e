// The main window as the user meets it: first start, the command state of
// the timer, the View items, shutdown and the next start, the start file,
// the zoom commands, the Window arrangements and the image operations' door.

#include "main_fixture.h"

#include "mainwindow/color_panel.h"
#include "mainwindow/frm_prefs.h"
#include "mainwindow/image_operations.h"
#include "mainwindow/tool_panel.h"

#include "document/zoom.h"

#include "basic/basic.h"
#include "forms/picture_box.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QClipboard>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QMenuBar>

#include "xpbs.h"

#include "picture_fixtures.h"

#include "about.h"
#include "shell/shell.h"

#include <QPointer>

namespace zuvov::test {
namespace {

// Every item that the timer switches with the number of image windows.
QList<QAction*> imageDependentItems(frmMain& m)
{
    // A submenu is switched through its menuAction(), so the four menus stand in the list as
    // actions. Select all, Select none and Actual size are left out because they follow further
    // conditions: Actual size, for one, is off at 1:1 even with a picture open.
    return {m.mnuImageProperties, m.mnuFlipV,         m.mnuFlipH,          m.mnuRotate90,
            m.mnuRotate180,       m.mnuRotate270,     m.mnuResize,         m.mnuAddBorders,
            m.mnuBorderWiz,       m.mnuFiltBrow,      m.mnuIncCol->menuAction(), m.mnuRedCol->menuAction(),
            m.mnuZoomIn->menuAction(), m.mnuZoomOut->menuAction(), m.mnuWindowCascade,
            m.mnuWindowTileHorizontal, m.mnuWindowTileVertical, m.mnuFileClose, m.mnuFileSave,
            m.mnuFileSaveAs};
}

TEST_F(MainTest, FirstStartShowsTheFrameAndTheNewImageDialog)
{
    ASSERT_TRUE(start());
    frmMain& m = *main_;
    EXPECT_EQ(m.windowTitle(), "Zuvov Orvane 1.3");
    EXPECT_TRUE(m.windowState() & Qt::WindowMaximized);
    // modalDialogs counts the dialogs that the fixture answered. One means that a start without a
    // file asked for a new image, and cancelling it leaves ImageCount at 0.
    EXPECT_EQ(modalDialogs, 1); // the new-image dialog, cancelled
    EXPECT_EQ(toolState().ImageCount, 0);
    EXPECT_TRUE(m.Toolbar4->isVisible());
    EXPECT_TRUE(m.ToolSettings->isVisible());
    EXPECT_TRUE(m.ColTB->isVisible());
    EXPECT_FALSE(m.mnuViewRulers->isChecked());
    EXPECT_FALSE(toolState().RulersOn);
    EXPECT_TRUE(m.mnuViewToolbar->isChecked());
    EXPECT_TRUE(m.mnuViewColorBox->isChecked());
    EXPECT_TRUE(m.mnuViewSettingsBar->isChecked());

    // Pen, round tip, black, RGB label and a white "CURRENT".
    EXPECT_EQ(toolState().CurTool, tool::Pen);
    EXPECT_EQ(toolState().PenTip, 0);
    EXPECT_EQ(toolState().ShapeKind, 0);
    EXPECT_EQ(m.ColTB->currentColor(), 0u);
    EXPECT_EQ(m.ColTB->lblColor->text(), "RGB: 0, 0, 0");
    EXPECT_EQ(m.ColTB->LblCurCol->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(m.ToolSettings->accordion().isOpen(0));
    EXPECT_TRUE(m.ToolSettings->accordion().isOpen(4));
    EXPECT_FALSE(m.ToolSettings->accordion().isOpen(1));
    EXPECT_EQ(m.ToolSettings->Combo2->currentIndex(), 0);
    EXPECT_EQ(m.MRUlimit, 5);
    EXPECT_TRUE(m.Timer1->isActive());
    // Menu states can lag behind the windows by up to this interval. The tests call Timer1_Timer
    // themselves, so they need not wait for it.
    EXPECT_EQ(m.Timer1->interval(), 30);

    // Within one tick every image item, Close, Save, Save as, the zoom
    // submenus and the arrangements are off, and so are the selection items.
    m.Timer1_Timer();
    for (QAction* a : imageDependentItems(m))
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(m.mnuEditSelectAll->isEnabled());
    EXPECT_FALSE(m.mnuEditSelectNone->isEnabled());
    EXPECT_FALSE(m.mnuZoomActual->isEnabled());
    // The toolbar's buttons stay usable.
    for (QAction* b : m.mainButtons)
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(MainTest, MenuTreeCaptionsAndShortcuts)
{
    // Builds the window without loading it, so the states checked here are those it is constructed
    // with, before a start or a tick changes them.
    makeMain();
    frmMain& m = *main_;
    // An empty key is a check too: an action without a shortcut gives an empty string, so a
    // shortcut added to Exit or About would fail here.
    const struct {
        QAction* item;
        const char* caption;
        const char* key;
    } items[] = {
        {m.mnuFileNew, "New", "Ctrl+N"},         {m.mnuFileOpen, "Open", "Ctrl+O"},
        {m.mnuFileClose, "Close", "Ctrl+U"},     {m.mnuFileSave, "Save", "Ctrl+S"},
        {m.mnuFileSaveAs, "Save as", ""},        {m.convert, "Convert", "Ctrl+M"},
        {m.mnuFileExit, "Exit", ""},             {m.mnuEditUndo, "Undo", "Ctrl+Z"},
        {m.mnuEditRedo, "Redo", "Ctrl+Y"},       {m.mnuEditCut, "Cut", "Ctrl+X"},
        {m.mnuEditCopy, "Copy", "Ctrl+C"},       {m.mnuEditPaste, "Paste", "Ctrl+V"},
        {m.mnuEditPasteNew, "Paste as a new image", ""},
        {m.mnuEditSelectAll, "Select all", "Ctrl+A"},
        {m.mnuEditSelectNone, "Select none", "Ctrl+H"},
        {m.mnuImageProperties, "Image properties", "Ctrl+E"},
        {m.mnuRotate270, "Rotate 270 degrees", ""},
        {m.mnuBorderWiz, "Add frames", ""},      {m.mnuFiltBrow, "Effects", ""},
        {m.mnuViewSettingsBar, "Tools", ""},     {m.mnuZoomActual, "Actual size", ""},
        {m.options, "Options", "Ctrl+I"},        {m.help, "Help", "F1"},
        {m.about, "About", ""},
    };
    for (const auto& i : items) {
        EXPECT_EQ(i.item->text(), i.caption);
        // toString() uses the portable form by default, so the expected key names do not depend on
        // the system's language.
        EXPECT_EQ(i.item->shortcut().toString(), i.key) << i.caption;
    }
    QStringList menus;
    for (QAction* a : m.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"File", "Edit", "Image", "View", "Extra", "Window", "Help"}));
    // Menu indexes count from 0 while zoom levels count from 1, so index 15 is 16:1 and index 1 in
    // the other menu is 1:2.
    EXPECT_EQ(m.mnuZoomInX[15]->text(), "16:1");
    EXPECT_EQ(m.mnuZoomOutX[1]->text(), "1:2");
    EXPECT_EQ(m.mnuColRed[2]->text(), "Blue");
    // Off at start: Undo, Redo, Cut, Copy, Paste, Paste as a new image, Actual size.
    for (QAction* a : {m.mnuEditUndo, m.mnuEditRedo, m.mnuEditCut, m.mnuEditCopy, m.mnuEditPaste,
                       m.mnuEditPasteNew, m.mnuZoomActual})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // Index 0 is 1:1 in both zoom menus, so at actual size both carry a mark.
    EXPECT_TRUE(m.mnuZoomInX[0]->isChecked());
    EXPECT_TRUE(m.mnuZoomOutX[0]->isChecked());
    // An ASSERT, because the next two lines index into the vector and would read past its end if
    // it were shorter.
    ASSERT_EQ(m.mainButtons.size(), 23u);
    EXPECT_EQ(m.mainButtons[10]->toolTip(), "Hand selection");
    EXPECT_EQ(m.mainButtons[17]->toolTip(), "Change colors");
}

TEST_F(MainTest, ExitStoresThePanelsAndTheNextStartShowsThemSo)
{
    ASSERT_TRUE(start());
    frmMain& m = *main_;
    // The colour box is closed by its own button and the other panels through the View menu.
    // Either way the panel and its View item must agree, since the states are written out at exit.
    m.ColTB->Command2->Click();        // the colour box's "X"
    m.mnuViewSettingsBar->trigger();   // View > Tools
    m.mnuViewToolbar->trigger();       // hide the main toolbar
    m.mnuViewRulers->trigger();
    EXPECT_FALSE(m.mnuViewColorBox->isChecked());
    EXPECT_FALSE(m.ColTB->isVisible());
    EXPECT_FALSE(m.ToolSettings->isVisible());
    EXPECT_FALSE(m.Toolbar4->isVisible());
    EXPECT_TRUE(toolState().RulersOn);
    // close() runs the shutdown in full before it returns, so the settings can be read straight
    // afterwards.
    EXPECT_TRUE(m.close());
    EXPECT_TRUE(toolState().AppClosing);
    EXPECT_EQ(setting("Rulers"), "True");
    EXPECT_EQ(setting("Toolbar"), "False");
    EXPECT_EQ(setting("ColorBox"), "False");
    EXPECT_EQ(setting("SettingsBar"), "False");
    EXPECT_NE(setting("MainLeft"), "<none>");
    EXPECT_NE(setting("MainWidth"), "<none>");

    main_.reset();
    // The tool state outlives the window, and AppClosing and RulersOn are still true in it.
    // Without the reset the second start would inherit them and prove nothing about the stored
    // settings.
    resetToolState();
    ASSERT_TRUE(start());
    frmMain& again = *main_;
    EXPECT_FALSE(again.ColTB->isVisible());
    EXPECT_FALSE(again.ToolSettings->isVisible());
    EXPECT_FALSE(again.mnuViewColorBox->isChecked());
    EXPECT_FALSE(again.mnuViewSettingsBar->isChecked());
    // The main toolbar always shows at start.
    EXPECT_TRUE(again.Toolbar4->isVisible());
    EXPECT_TRUE(again.mnuViewToolbar->isChecked());
    EXPECT_TRUE(again.mnuViewRulers->isChecked());
    EXPECT_TRUE(toolState().RulersOn);
}

TEST_F(MainTest, ExitWhileMinimisedWritesNoPlacement)
{
    ASSERT_TRUE(start());
    main_->showMinimized();
    ASSERT_TRUE(main_->isMinimized());
    EXPECT_TRUE(main_->close());
    // The other settings are still written, so a minimised window skips its placement and not the
    // whole of the saving.
    EXPECT_EQ(setting("Rulers"), "False");
    EXPECT_EQ(setting("ColorBox"), "True");
    for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
        EXPECT_EQ(setting(key), "<none>") << key;
}

TEST_F(MainTest, OddStoredValuesStillStart)
{
    setSetting("ColorBox", "maybe");
    setSetting("MRUlist", "9");
    setSetting("Undoredo", "7");
    ASSERT_TRUE(start());
    // "maybe" is neither of the stored words True and False, and the colour box then shows as on a
    // first start.
    EXPECT_TRUE(main_->ColTB->isVisible());
    // A stored 9 is not taken over; the limit is the 5 that a first start has too.
    EXPECT_EQ(main_->MRUlimit, 5);
    EXPECT_EQ(main_->prefs().Combo1->currentIndex(), 1);
}

TEST_F(MainTest, StartFileOpensInItsImageWindow)
{
    const QString path = makeBmp("start.bmp", 120, 80);
    ASSERT_TRUE(start(path));
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    // A start file takes the place of the new-image dialog, so the count of modal dialogs stays at
    // 0.
    EXPECT_EQ(modalDialogs, 0);
    EXPECT_EQ(toolState().ImageCount, 1);
    EXPECT_EQ(f->AFCurfile, path);
    EXPECT_EQ(f->PicMerge->width(), 120);
    EXPECT_EQ(f->PicMerge->height(), 80);
    EXPECT_EQ(f->PicMerge->image().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(f->history().count(), 1); // the first undo state

    // One tick later the image items are on, Undo and Redo off.
    main_->Timer1_Timer();
    for (QAction* a : imageDependentItems(*main_))
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(main_->mnuEditSelectAll->isEnabled());
    // The history holds just the picture as loaded, so there is no state to go back to and none to
    // go forward to.
    EXPECT_FALSE(main_->mnuEditUndo->isEnabled());
    EXPECT_FALSE(main_->mnuEditRedo->isEnabled());
}

TEST_F(MainTest, DeferredStartShowsTheFrameFirst)
{
    const QString path = makeBmp("later.bmp", 30, 20);
    makeMain();
    // Must be set before Load, which otherwise opens the picture before it returns.
    main_->setDeferFirstImage(true);
    ASSERT_TRUE(main_->Load(path));
    EXPECT_TRUE(main_->isVisible());
    // Load has returned with the frame visible and no picture. The opening, and the tool sections
    // that unfold with it, wait as a queued event.
    EXPECT_EQ(toolState().ImageCount, 0);
    EXPECT_FALSE(main_->ToolSettings->accordion().isOpen(0));
    // Stands in for the event loop: the first call delivers what Load has queued, the second
    // handles the events that follow from it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(toolState().ImageCount, 1);
    EXPECT_EQ(main_->activeForm()->AFCurfile, path);
    EXPECT_TRUE(main_->ToolSettings->accordion().isOpen(0));
    EXPECT_TRUE(main_->ToolSettings->accordion().isOpen(4));
}

TEST_F(MainTest, MissingOrUnreadableStartFile)
{
    // A missing (or quoted) path: an empty picture and no file, no message.
    ASSERT_TRUE(start(picsFolder() + "/nothere.bmp"));
    ASSERT_NE(main_->activeForm(), nullptr);
    // There is an image window but no file name, so a later Save cannot mistake the missing path
    // for the picture's own.
    EXPECT_EQ(main_->activeForm()->AFCurfile, QString());
    EXPECT_TRUE(scripted_.messages.empty());
    // Ends the first program run, so that the second half starts from a fresh window and fresh
    // tool state within the same test.
    main_.reset();
    resetToolState();

    // A file that is no picture: the program goes on and says so.
    const QString junk = picsFolder() + "/junk.bmp";
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all");
    // Closing flushes the text to disk; the program would otherwise find an empty or partial file.
    f.close();
    ASSERT_TRUE(start(junk));
    ASSERT_NE(main_->activeForm(), nullptr);
    EXPECT_EQ(main_->activeForm()->AFCurfile, QString());
    // The first half left the message list empty, so this single message belongs to the unreadable
    // file.
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Critical);
    EXPECT_EQ(scripted_.messages[0].title, "Zuvov Orvane 1.3");
}

TEST_F(MainTest, PngStartFileShowsThePicture)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(QColor(200, 10, 20));
    const QString path = picsFolder() + "/start.png";
    ASSERT_TRUE(img.save(path, "PNG"));
    ASSERT_TRUE(start(path));
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->AFCurfile, path);
    EXPECT_EQ(f->PicMerge->width(), 40);
    // PNG is lossless, so the pixel can be compared exactly, with no tolerance.
    EXPECT_EQ(f->PicMerge->image().pixelColor(3, 3), QColor(200, 10, 20));
}

TEST_F(MainTest, TransparentPicturesShowTheSameOnEveryRoadIn)
{
    // A GIF whose colour 0 is transparent: the start file, the hand-over and
    // File > Open all show it on the picture's back colour, not on black.
    const QRgb palette[4] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The callback gives column x the palette entry x % 4. Column 0 is therefore the transparent
    // colour 0, and column 1 is opaque red.
    QByteArray gif = picfix::gif(8, 6, palette, [](int x, int) { return x % 4; });
    // The block goes in after the 6-byte signature, the 7-byte screen descriptor and the palette
    // of 4 x 3 = 12 bytes, at offset 25, just before the image data it applies to. The length 8 is
    // given because the literal contains zero bytes, which would otherwise end it early.
    gif.insert(6 + 7 + 12, QByteArray("\x21\xF9\x04\x01\x00\x00\x00\x00", 8));
    const QString path = picsFolder() + "/clear.gif";
    ASSERT_TRUE(picfix::writeFile(path, gif));
    ASSERT_TRUE(start(path));
    frmImage* first = main_->activeForm();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->AFCurfile, path);
    // Both sides are brought to one format, so that the comparisons below judge the pixels and not
    // how each road stores them.
    const QImage started = first->PicMerge->image().convertToFormat(QImage::Format_RGB32);
    main_->openPictureWindow(path);
    frmImage* handed = main_->activeForm();
    // Opening a path that is already open gives a second window. The assertion also keeps the test
    // from comparing a window with itself.
    ASSERT_NE(handed, first);
    // The file dialog runs inside mnuFileOpen_Click, so its answer has to be queued first.
    scripted_.queueFile(path, 3);
    main_->mnuFileOpen_Click();
    frmImage* opened = main_->activeForm();
    ASSERT_NE(opened, handed);
    const QImage viaOpen = opened->PicMerge->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(started, viaOpen);
    EXPECT_EQ(handed->PicMerge->image().convertToFormat(QImage::Format_RGB32), viaOpen);
    const QColor back = orv::toQColor(orv::translateColor(opened->PicMerge->backColor()));
    EXPECT_EQ(started.pixelColor(0, 0), back);
    // Palette entry 0 is black, so black here is what a loader that ignored the transparency would
    // show.
    EXPECT_NE(started.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(started.pixelColor(1, 0), QColor(Qt::red));
}

TEST_F(MainTest, HelpMakesTheAboutBoxHiddenAsTheShellsOwner)
{
    // Records the targets and reports success, so no help viewer opens during the test.
    struct Shell : orv::shell::ShellBackend {
        bool open(const QString& target, const QString&, const QString&) override
        {
            opened.append(target);
            return true;
        }
        QStringList opened;
    } shell;
    // Declared after shell, so it is destroyed before it and the backend outlives its
    // registration.
    orv::shell::ScopedBackend scope(&shell);
    ASSERT_TRUE(start());
    // The box must not exist yet, or the test could not tell that Help is what creates it.
    ASSERT_EQ(orv::frmAbout::instance(orv::Program::Paint), nullptr);
    main_->help->trigger();
    ASSERT_EQ(shell.opened.size(), 1);
    EXPECT_TRUE(shell.opened[0].endsWith("/paintorvanehelpen.chm"));
    // A QPointer turns null if the box is deleted, so the comparison after About cannot pass on a
    // stale address.
    QPointer<orv::frmAbout> hidden = orv::frmAbout::instance(orv::Program::Paint);
    ASSERT_FALSE(hidden.isNull());
    EXPECT_FALSE(hidden->isVisible());
    // Help > About then only shows it.
    main_->about->trigger();
    EXPECT_EQ(orv::frmAbout::instance(orv::Program::Paint), hidden.data());
    EXPECT_TRUE(hidden->isVisible());
    hidden->close();
    // Closing leaves the deletion as a deferred event, and no event loop runs here to deliver it.
    // Sending it now removes the box before another test looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(MainTest, ClipboardBitmapEnablesPasteWithinATick)
{
    ASSERT_TRUE(start());
    // This test goes through Qt's own clipboard, so it covers the path from a real clipboard
    // change to the menu.
    QClipboard* cb = QGuiApplication::clipboard();
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    cb->setImage(img);
    // Lets the clipboard's change arrive before the tick that looks at it.
    QCoreApplication::processEvents();
    main_->Timer1_Timer();
    EXPECT_TRUE(main_->mnuEditPasteNew->isEnabled());
    EXPECT_FALSE(main_->mnuEditPaste->isEnabled()); // no image window: Paste keeps its state
    cb->clear();
    QCoreApplication::processEvents();
    main_->Timer1_Timer();
    EXPECT_FALSE(main_->mnuEditPasteNew->isEnabled());
    EXPECT_FALSE(main_->mnuEditPaste->isEnabled());
}

TEST_F(MainTest, UndoAndRedoFollowTheActiveHistory)
{
    // start() opens the new-image dialog itself, so the answer must be set before it runs.
    // Accepting gives one image window.
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    f->Backup(); // one drawing step: two states, the second current
    // The two states have indexes 0 and 1. At 1 there is nothing to redo and at 0 nothing to undo,
    // so the two items swap as the index moves.
    main_->Timer1_Timer();
    EXPECT_TRUE(main_->mnuEditUndo->isEnabled());
    EXPECT_FALSE(main_->mnuEditRedo->isEnabled());
    main_->mnuEditUndo->trigger();
    main_->Timer1_Timer();
    EXPECT_EQ(f->history().ListIndex(), 0);
    EXPECT_FALSE(main_->mnuEditUndo->isEnabled());
    EXPECT_TRUE(main_->mnuEditRedo->isEnabled());
    main_->mnuEditRedo->trigger();
    main_->Timer1_Timer();
    EXPECT_EQ(f->history().ListIndex(), 1);
}

TEST_F(MainTest, ClosingTheLastWindowDisablesTheImageItemsWithinATick)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    main_->Timer1_Timer();
    // Makes sure the items were on, so that finding them off later is a change caused by the
    // close.
    ASSERT_TRUE(main_->mnuFileSave->isEnabled());
    main_->mnuFileClose->trigger();
    // The count drops at once, while the menu items follow at the next tick.
    EXPECT_EQ(toolState().ImageCount, 0);
    main_->Timer1_Timer();
    for (QAction* a : imageDependentItems(*main_))
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(main_->mnuEditSelectAll->isEnabled());
    EXPECT_FALSE(main_->mnuEditSelectNone->isEnabled());
}

TEST_F(MainTest, ZoomItemsWalkEveryLevelWithOneMarkPerLevel)
{
    const QString path = makeBmp("zoom.bmp", 64, 48);
    ASSERT_TRUE(start(path));
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    frmMain& m = *main_;
    // Counts the checked entries of both zoom menus together, adding each bool as 0 or 1, so a
    // mark left behind by an earlier level shows up as an extra one.
    auto marks = [&m] {
        int n = 0;
        for (int k = 0; k < 16; ++k)
            n += m.mnuZoomInX[k]->isChecked() + m.mnuZoomOutX[k]->isChecked();
        return n;
    };
    // Walks from 1:16 up to 1:1. At k = 15 the level is 0 and the factor 1/16; at k = 0 the level
    // is 15 and the factor 1.
    for (int k = 15; k >= 0; --k) {
        m.mnuZoomOutX[k]->trigger();
        EXPECT_EQ(f->factorlevel, 15 - k);
        EXPECT_DOUBLE_EQ(f->factor, 1.0 / (k + 1));
        // 1:1 stands in both menus and so has two marks; the other levels have one.
        EXPECT_EQ(marks(), k == 0 ? 2 : 1) << "1:" << k + 1;
        EXPECT_TRUE(m.mnuZoomOutX[k]->isChecked());
        // No tick runs in the loop, so the zoom command itself must switch Actual size.
        EXPECT_EQ(m.mnuZoomActual->isEnabled(), k != 0);
    }
    // The upper half of the same scale: k = 0 is level 15 again, and k = 15 is level 30 with
    // factor 16, where the 64-pixel width becomes 1024.
    for (int k = 0; k < 16; ++k) {
        m.mnuZoomInX[k]->trigger();
        EXPECT_EQ(f->factorlevel, 15 + k);
        EXPECT_DOUBLE_EQ(f->factor, k + 1.0);
        EXPECT_EQ(marks(), k == 0 ? 2 : 1) << k + 1 << ":1";
        EXPECT_TRUE(m.mnuZoomInX[k]->isChecked());
        EXPECT_NEAR(f->Image1->width(), 64.0 * (k + 1), 1.0);
    }
    m.mnuZoomActual->trigger();
    EXPECT_EQ(f->factorlevel, 15);
    EXPECT_FALSE(m.mnuZoomActual->isEnabled());
    EXPECT_EQ(f->Image1->width(), 64);
    EXPECT_TRUE(m.mnuZoomInX[0]->isChecked());
    EXPECT_TRUE(m.mnuZoomOutX[0]->isChecked());
}

TEST_F(MainTest, ZoomKeepsTheScrollPositionInProportion)
{
    // The height of 3000 is beyond the view, so there is a vertical bar whose position can be
    // followed through the zoom.
    const QString path = makeBmp("big.bmp", 400, 3000);
    ASSERT_TRUE(start(path));
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->VS->isHidden());
    const int max1 = f->VS->maximum();
    f->setVSValue(max1 / 2);
    // One is added on both sides, so the ratio stays defined when the bar stands at 0. With a
    // maximum of 2000 and a value of 1000 it is 2001 / 1001, about 1.999.
    const double ratio = (max1 + 1.0) / (max1 / 2 + 1.0);
    main_->mnuZoomInX[1]->trigger(); // 2:1
    const int max2 = f->VS->maximum();
    EXPECT_GT(max2, max1);
    // The new value is the new maximum divided by the old ratio. With the ratio 2001 / 1001 and a
    // new maximum of 5000 that is 2501.2, so 2501. An exact half goes to the even neighbour, and
    // the test must round the same way to match.
    EXPECT_EQ(f->VS->value(), orv::basic::roundHalfEven(max2 / ratio));
    EXPECT_DOUBLE_EQ(toolState().ScrollRatioV, ratio);
    EXPECT_NEAR(toolState().ZoomRatio, 2.0, 1e-9);
}

TEST_F(MainTest, WithoutAnImageWindowZoomDoesNothing)
{
    ASSERT_TRUE(start());
    main_->mnuZoomInX_Click(3);
    main_->mnuZoomActual_Click();
    // The mark must stay at 1:1, because no picture took on the level that was asked for.
    EXPECT_TRUE(main_->mnuZoomInX[0]->isChecked());
    EXPECT_FALSE(main_->mnuZoomInX[3]->isChecked());
}

TEST_F(MainTest, TileVerticalPutsThreeWindowsSideBySide)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    // The start has already made one window by accepting the dialog, so two more make the three
    // that the test needs.
    main_->mnuFileNew_Click();
    main_->mnuFileNew_Click();
    ASSERT_EQ(toolState().ImageCount, 3);
    main_->mnuWindowTileVertical->trigger();
    QList<QMdiSubWindow*> subs = main_->mdi->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    // subWindowList() gives the order of creation, which need not be the order on the screen.
    // Sorting by x makes neighbours in the list neighbours in the tiling.
    std::sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    const QRect area = main_->mdi->viewport()->rect();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(subs[i]->isMaximized());
        EXPECT_EQ(subs[i]->y(), 0);
        EXPECT_EQ(subs[i]->height(), area.height());
        // The width need not divide by three, so a column may differ by a pixel.
        EXPECT_NEAR(subs[i]->width(), area.width() / 3.0, 1.0);
        // QRect::right() is the last column inside the rectangle, so one more is where the next
        // window must begin, with no gap and no overlap.
        if (i > 0)
            EXPECT_EQ(subs[i]->x(), subs[i - 1]->geometry().right() + 1);
    }
    main_->mnuWindowTileHorizontal->trigger();
    // The same window pointers are sorted again, now by y, since the windows have moved into rows.
    std::sort(subs.begin(), subs.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(subs[i]->x(), 0);
        EXPECT_EQ(subs[i]->width(), area.width());
    }
}

TEST_F(MainTest, CascadeKeepsEveryWindowShowingItsPicture)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    // Gives the area enough room that three stepped windows of at least 100 pixels can fit inside
    // it.
    main_->resize(1000, 800);
    main_->mnuFileNew_Click();
    main_->mnuFileNew_Click();
    ASSERT_EQ(toolState().ImageCount, 3);
    QList<QMdiSubWindow*> subs = main_->mdi->subWindowList();
    ASSERT_EQ(subs.size(), 3);
    // Two windows get sizes of their own and the third is maximised, so one cascade has to deal
    // with both kinds.
    subs[1]->showNormal();
    subs[1]->resize(300, 200);
    subs[2]->showNormal();
    subs[2]->resize(420, 330);
    subs[0]->showMaximized();
    std::vector<QSize> before;
    // A maximised window has no size of its own to keep. QSize() is invalid and marks it, so the
    // size check further down passes over it.
    for (QMdiSubWindow* s : subs)
        before.push_back(s->isMaximized() ? QSize() : s->size());
    // The second round begins with windows already cascaded. They must not shrink, or drift out of
    // the area, when it is done again.
    for (int round = 0; round < 2; ++round) {
        main_->mnuWindowCascade->trigger();
        const QRect area = main_->mdi->viewport()->rect();
        std::vector<QRect> placed;
        // The stacking order runs from the bottom window to the top one, and the steps are checked
        // in that order rather than in the order of creation.
        for (QMdiSubWindow* s : main_->mdi->subWindowList(QMdiArea::StackingOrder))
            placed.push_back(s->geometry());
        for (size_t i = 0; i < subs.size(); ++i) {
            QMdiSubWindow* s = subs[i];
            EXPECT_FALSE(s->isMaximized()) << i;
            EXPECT_TRUE(area.contains(s->geometry())) << i;
            // Each shows a view, not a bare title bar.
            EXPECT_GE(s->widget()->height(), 100) << i << " round " << round;
            EXPECT_GE(s->widget()->width(), 100) << i << " round " << round;
            // A window keeps its size up to three quarters of the area each way. In an area of 960
            // x 640 the limit is 720 x 480, so 300 x 200 stays as it is.
            if (before[i].isValid())
                EXPECT_EQ(s->size(), before[i].boundedTo(area.size() * 3 / 4)) << i << " round " << round;
        }
        // Stepped down and right, each title bar visible below the one before.
        for (size_t i = 1; i < placed.size(); ++i) {
            EXPECT_GT(placed[i].top(), placed[i - 1].top());
            EXPECT_GT(placed[i].left(), placed[i - 1].left());
        }
    }
}

TEST_F(MainTest, WindowMenuListsTheImageWindowsWithTheActiveChecked)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    main_->mnuFileNew_Click();
    // The list is built when the menu is about to show, so emitting the signal fills it without
    // opening a popup.
    emit main_->mnuWindow->aboutToShow();
    QList<QAction*> listed;
    // The window entries are the checkable ones in this menu, which sets them apart from the
    // arrangement commands.
    for (QAction* a : main_->mnuWindow->actions())
        if (a->isCheckable())
            listed << a;
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed[0]->text().startsWith("&1 "));
    EXPECT_FALSE(listed[0]->isChecked());
    // The window made last is the active one, so the mark is on the second entry.
    EXPECT_TRUE(listed[1]->isChecked());
    listed[0]->trigger();
    EXPECT_EQ(main_->mdi->currentSubWindow(), main_->mdi->subWindowList()[0]);
    // Showing the menu again rebuilds the list rather than adding to it.
    emit main_->mnuWindow->aboutToShow();
    int again = 0;
    for (QAction* a : main_->mnuWindow->actions())
        again += a->isCheckable();
    EXPECT_EQ(again, 2);
}

// Stands in for the image operations and keeps the calls in the order they arrive, so a test can
// check which command was sent, for which window, and how the shutdown proceeds. It stores window
// pointers without owning them.
class RecordingOperations : public ImageOperations {
public:
    void run(ImageCommand command, frmImage* active) override { runs.push_back({command, active}); }
    void closeWindow(OperationWindow window) override { closed.push_back(window); }
    std::vector<std::pair<ImageCommand, frmImage*>> runs;
    std::vector<OperationWindow> closed;
};

TEST_F(MainTest, ImageItemsGoToTheRegisteredOperations)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    // Nothing registered: the items are there and a click does nothing.
    main_->Timer1_Timer();
    EXPECT_TRUE(main_->mnuFlipH->isEnabled());
    // Without registered operations this click must pass without effect. It also must not be held
    // back and sent later, which the count of three runs below would reveal.
    main_->mnuFlipH->trigger();

    RecordingOperations ops;
    setImageOperations(&ops);
    main_->mnuFlipH->trigger();
    main_->mnuColRed[1]->trigger();
    main_->convert->trigger();
    ASSERT_EQ(ops.runs.size(), 3u);
    EXPECT_EQ(ops.runs[0].first, ImageCommand::FlipH);
    // The command travels with the window that was active at the click.
    EXPECT_EQ(ops.runs[0].second, main_->activeForm());
    EXPECT_EQ(ops.runs[1].first, ImageCommand::ReduceGreen);
    EXPECT_EQ(ops.runs[2].first, ImageCommand::Convert);

    // Shutdown closes the operations' windows in their order.
    scripted_.queueAnswer(orv::forms::MsgAnswer::No);
    EXPECT_TRUE(main_->close());
    // Comes after close(), because the shutdown still calls closeWindow on the object, and before
    // ops leaves scope, because the registration keeps only its address.
    setImageOperations(nullptr);
    // Comparing whole vectors fixes the order of the windows as well as their number.
    EXPECT_EQ(ops.closed, (std::vector<OperationWindow>{OperationWindow::frmResize, OperationWindow::frmFiltBrow,
                                                         OperationWindow::frmAddBord, OperationWindow::frmBWiz,
                                                         OperationWindow::frmImgprops, OperationWindow::Form2}));
}

TEST_F(MainTest, CancellingAnImageWindowsQuestionKeepsTheProgram)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    frmImage* f = main_->activeForm();
    ASSERT_NE(f, nullptr);
    f->Backup(); // a change to ask about
    scripted_.queueAnswer(orv::forms::MsgAnswer::Cancel);
    // The image window refuses to close and that stops the main window too, so the program stays
    // as it was.
    EXPECT_FALSE(main_->close());
    EXPECT_FALSE(toolState().AppClosing);
    EXPECT_EQ(toolState().ImageCount, 1);
    // Nothing was written, so the question comes before the settings are stored.
    EXPECT_EQ(setting("Rulers"), "<none>");
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_TRUE(scripted_.messages[0].text.startsWith("Do you want to save the changes to "));
}

} // namespace
} // namespace zuvov::test
