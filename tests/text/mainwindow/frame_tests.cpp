// The frame: start-up, the active-document rule for every button and key,
// the strip's geometry, the hidden toolbar, the status bar, layout, views,
// windows, tool windows, printing and shutdown.

#include "frame_harness.h"

#include "about.h"
#include "printer/printer.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>

using namespace texttest;

namespace {

// Covers a start with an empty data folder: one empty document, default panels, and a store
// created on disk.
TEST(StartUp, FirstStartMakesOneFocusedDocumentAndTheStore)
{
    Harness h;
    // With its document maximised the frame shows both titles, as MDI frames do.
    EXPECT_TRUE(h.frame->windowTitle().startsWith(kTitle));
    ASSERT_EQ(h.documents(), 1);
    EXPECT_EQ(h.frame->ActiveForm()->windowTitle(), kTitle);
    EXPECT_TRUE(h.frame->mdi->currentSubWindow()->isMaximized());
    EXPECT_EQ(h.box()->Text(), QString());
    h.frame->show();
    // Qt reports a focus widget only for the active window, so the frame is activated before the
    // focus is checked.
    QApplication::setActiveWindow(h.frame.get());
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(h.box()->editor()));
    EXPECT_EQ(h.frame->panel[0]->text(), QStringLiteral("Welcome to Text Orvane 1.3"));
    EXPECT_EQ(h.frame->panel[1]->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(h.frame->panel[2]->text(), QStringLiteral("NUM"));
    EXPECT_EQ(h.frame->panel[3]->text(), QStringLiteral("INS"));
    // The expected text is formatted from the scripted clock in the system locale, so the check
    // holds whatever the machine's date format is.
    EXPECT_EQ(h.frame->panel[4]->text(), QLocale::system().toString(h.clock.date(), QLocale::ShortFormat));
    EXPECT_EQ(h.frame->panel[5]->text(), QLocale::system().toString(h.clock.time(), QLocale::ShortFormat));
    // The store is an SQLite database despite its .mdb extension; these are the opening bytes of
    // that format.
    EXPECT_TRUE(readFile(h.database()).startsWith("SQLite format 3"));
    EXPECT_FALSE(h.frame->mnuRecentBar->isVisible());
    EXPECT_FALSE(h.frame->tbToolBar->isVisible());
    EXPECT_TRUE(h.frame->Picture1->isVisible());
    EXPECT_EQ(h.frame->Picture1->height(), 25);
}

// A store that cannot be used must neither stop the program nor be overwritten. Saving still
// works, and the recent list just stays empty.
TEST(StartUp, ADamagedOrForeignStoreIsLeftAsItIs)
{
    // One sample has a different signature, the other a valid SQLite signature with rubbish behind
    // it, so checking the first bytes alone would not be enough. The lengths are explicit because
    // both contain zero bytes; measured as a C string, the first would be empty.
    for (const QByteArray& bytes : {QByteArray("\x00\x01\x00\x00Standard Jet DB\x00 rest of it", 30),
                                    QByteArray("SQLite format 3\0garbage garbage garbage", 39)}) {
        // Loading is held back so that the bad file is already in place when Load looks for the
        // store.
        Harness h(false);
        QDir().mkpath(QFileInfo(h.database()).path());
        ASSERT_TRUE(writeFile(h.database(), bytes));
        h.frame->Load();
        ASSERT_EQ(h.documents(), 1);
        h.box()->setText(QStringLiteral("saved"));
        h.ui.queueFile(h.path(QStringLiteral("a.rtf")));
        // A successful save is the moment at which a recent entry would be recorded, so it is the
        // step that could touch the file.
        h.frame->mnuFileSaveAs_Click();
        EXPECT_TRUE(QFile::exists(h.path(QStringLiteral("a.rtf"))));
        EXPECT_EQ(readFile(h.database()), bytes);
        EXPECT_FALSE(h.frame->mnuRecent[0]->isVisible());
    }
}

TEST(Strip, ButtonsSitWhereTheTableSays)
{
    Harness h;
    const auto rects = stripButtonRects();
    // Finds a button by tooltip and gives its first and last pixel column; an unknown tooltip
    // gives -1, -1, which no expected span equals.
    const auto spans = [&](const char* tip) {
        for (size_t k = 0; k < rects.size(); ++k)
            if (QLatin1String(stripButtons()[k].tooltip) == QLatin1String(tip))
                return QPair<int, int>(rects[k].left(), rects[k].right());
        return QPair<int, int>(-1, -1);
    };
    // QRect::right is the last column inside the rectangle, so 4 to 26 is a button 23 pixels wide.
    EXPECT_EQ(spans("New"), (QPair<int, int>(4, 26)));
    EXPECT_EQ(spans("Bold"), (QPair<int, int>(312, 334)));
    EXPECT_EQ(spans("Align center"), (QPair<int, int>(435, 457)));
    EXPECT_EQ(spans("Symbols"), (QPair<int, int>(535, 557)));
    for (size_t k = 0; k < rects.size(); ++k) {
        QToolButton* b = h.frame->stripButton[k];
        EXPECT_EQ(b->geometry(), rects[k]);
        // Equal x values in the frame and in the strip mean that the strip begins at the frame's
        // left edge.
        EXPECT_EQ(b->mapTo(h.frame.get(), QPoint(0, 0)).x(), rects[k].left());
        EXPECT_EQ(b->toolTip(), QLatin1String(stripButtons()[k].tooltip));
        // A button that took the focus would pull it out of the editor on each click.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(b->autoRaise());
        EXPECT_FALSE(b->icon().isNull());
    }
    EXPECT_EQ(hiddenToolbarKeys().size(), 27u);
    EXPECT_EQ(h.frame->tbToolBar->actions().size(), 27);
}

// Runs the buttons and hidden toolbar keys that need a document with none open, and expects no
// dialog, no new document and no tool window. The commands that need no document are then tried
// separately.
TEST(ActiveDocumentRule, WithoutADocumentOnlyTheFreeCommandsAct)
{
    Harness h;
    ToolWindows& tools = h.frame->toolWindows();
    int made = 0;
    // Each factory only counts, so one counter shows whether a command reached any of the five
    // tool windows.
    for (ToolWindow id : {ToolWindow::FindReplace, ToolWindow::Picture, ToolWindow::Symbols, ToolWindow::StickyNote,
                          ToolWindow::EncryptDecrypt})
        tools.registerWindow(id, [&made](EditorHost&) {
            ++made;
            return new QWidget;
        });
    int previews = 0;
    tools.registerPrintPreview([&previews](EditorHost&, RichTextBox&) { ++previews; });

    const QStringList free = {"New", "Open", "Sticky note", "Cascade", "Tile horizontal", "Tile vertical", "Help", "About"};
    for (size_t k = 0; k < stripButtons().size(); ++k) {
        const QString tip = QLatin1String(stripButtons()[k].tooltip);
        // The table's own flag is compared with the list above for every button, the free ones
        // included, before those are skipped.
        EXPECT_EQ(stripButtons()[k].needsDocument, !free.contains(tip)) << tip.toStdString();
        if (free.contains(tip))
            continue;
        // The first round closes the start-up document; later rounds also show that Close does no
        // harm when nothing is open.
        h.frame->mnuFileClose_Click();
        ASSERT_EQ(h.documents(), 0);
        // Taken after the close, so that a question asked by closing would not be blamed on the
        // button.
        const size_t before = h.requests();
        h.frame->stripButton_Click(static_cast<int>(k));
        EXPECT_EQ(h.requests(), before) << tip.toStdString();
        EXPECT_EQ(h.documents(), 0) << tip.toStdString();
    }
    EXPECT_EQ(made, 0);
    EXPECT_EQ(previews, 0);
    for (const char* key : hiddenToolbarKeys()) {
        const QString k = QLatin1String(key);
        // These keys work without a document and would spoil the count of zero, New by adding one.
        if (k == QLatin1String("New") || k == QLatin1String("Open") || k.startsWith(QLatin1String("Tile")) ||
            k == QLatin1String("Cascade"))
            continue;
        const size_t before = h.requests();
        h.frame->tbToolBar_ButtonClick(k);
        EXPECT_EQ(h.requests(), before) << key;
        EXPECT_EQ(h.documents(), 0) << key;
    }
    EXPECT_EQ(made, 0);
    for (QAction* a : {h.frame->mnuStrikeThru, h.frame->opsommingsteken}) {
        // Triggering a checkable action flips its mark before the handler runs, so the mark must
        // be taken back when there is no document to apply it to.
        a->trigger();
        EXPECT_FALSE(a->isChecked());
    }

    // The free ones: Sticky note opens without a document, Help goes to the shell.
    h.frame->stripButton_Click(25);
    // The counter stood at 0 through both loops, so this 1 comes from the sticky note button
    // alone.
    EXPECT_EQ(made, 1);
    ASSERT_TRUE(tools.window(ToolWindow::StickyNote));
    h.frame->help1_Click();
    ASSERT_EQ(h.shell.calls.size(), 1);
    EXPECT_TRUE(h.shell.calls[0].target.endsWith(QLatin1String("/textorvanehelpen.chm")));
    h.frame->stripButton_Click(0); // New
    EXPECT_EQ(h.documents(), 1);
    // Nothing is checked after these calls; they only have to run with a single document open.
    for (int k = 27; k <= 29; ++k)
        h.frame->stripButton_Click(k);
    h.frame->stripButton_Click(31);
    orv::frmAbout* about = orv::frmAbout::instance(orv::Program::Text);
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    // The about box is found through a static lookup and not through the harness, so it is closed
    // here and not left for later tests.
    about->close();
}

// A tool window is made on first use, reused from then on, and destroyed when the frame closes.
TEST(ToolWindowsRegistry, OneInstanceRaisedAgainAndClosedAtExit)
{
    Harness h;
    ToolWindows& tools = h.frame->toolWindows();
    h.frame->find_Click(); // unregistered: nothing
    EXPECT_FALSE(tools.window(ToolWindow::FindReplace));
    int made = 0;
    RichTextBox* seen = nullptr;
    tools.registerWindow(ToolWindow::FindReplace, [&](EditorHost& host) {
        ++made;
        seen = host.activeBox();
        return new QWidget;
    });
    h.frame->find_Click();
    // The strip button and the menu handler lead to the same registry entry, so the factory has
    // still run only once.
    h.frame->stripButton_Click(8);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(seen, h.box());
    // The guarded pointer turns null when the widget is deleted, which is how the end of the test
    // sees the deletion.
    QPointer<QWidget> w = tools.window(ToolWindow::FindReplace);
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isWindow());
    // Without a parent the widget is not deleted along with the frame's children, so closing the
    // frame has to take care of it.
    EXPECT_FALSE(w->parentWidget());
    EXPECT_TRUE(w->isVisible());
    // The active document stays the active one while a tool window has the focus.
    w->activateWindow();
    EXPECT_EQ(h.frame->activeBox(), seen);
    RichTextBox* previewed = nullptr;
    tools.registerPrintPreview([&](EditorHost&, RichTextBox& box) { previewed = &box; });
    h.frame->afdrukv_Click();
    EXPECT_EQ(previewed, seen);
    h.frame->close();
    // No event loop runs here, so deletions put off with deleteLater have to be delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(h.documents(), 0);
}

TEST(HiddenToolbar, FollowsTheSelectionAndDispatchesByKey)
{
    Harness h;
    // The text becomes "bold it", "centre" and "right". A line break counts as two characters, so
    // the second line starts at 9 and the third at 17.
    loadRtf(h, "{\\rtf1 {\\b bo}ld {\\i it}\\par\\qc centre\\par\\pard\\qr right\\par}");
    RichTextBox& box = *h.box();
    // The buttons listed in pressed must be down and the others up; a selection with mixed
    // formatting presses neither state's button.
    struct Case { int start, length; QStringList pressed; };
    const Case cases[] = {
        {0, 2, {"Bold", "Align Left"}},
        {0, 4, {"Align Left"}}, // mixed bold: released
        {6, 2, {"Italic", "Align Left"}},
        {10, 3, {"Center"}},
        {18, 2, {"Align Right"}},
        {10, 10, {}}, // two alignments
    };
    const QStringList keys = {"Bold", "Italic", "Underline", "Align Left", "Center", "Align Right"};
    for (const Case& c : cases) {
        select(box, c.start, c.length);
        for (const QString& k : keys)
            EXPECT_EQ(h.frame->hiddenButton(k)->isChecked(), c.pressed.contains(k))
                << k.toStdString() << " at " << c.start;
    }
    // The last case left a selection across two paragraphs. This one takes "ent" out of "centre",
    // positions 10 to 12.
    select(box, 10, 3);
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Bold"));
    EXPECT_EQ(box.SelBold(), Tri::On);
    EXPECT_TRUE(h.frame->hiddenButton(QStringLiteral("Bold"))->isChecked());
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Align Right"));
    // In this numbering 1 is right alignment; the paragraph was centred before.
    EXPECT_EQ(box.SelAlignment(), std::optional<int>(1));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Delete"));
    // Removing "ent" leaves "cre". With breaks counted as one character the selection would have
    // been "ntr" and the result "cee".
    EXPECT_EQ(box.Text(), QStringLiteral("bold it\r\ncre\r\nright"));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Select all"));
    // The selection length counts line breaks as two characters too, otherwise it would fall short
    // of the text's size.
    EXPECT_EQ(box.SelLength(), static_cast<int>(box.Text().size()));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Upper case"));
    EXPECT_EQ(box.Text(), QStringLiteral("BOLD IT\r\nCRE\r\nRIGHT"));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("Symbol"));
    // An unknown key is ignored: the text stays as it is, and the New key below still works.
    h.frame->tbToolBar_ButtonClick(QStringLiteral("no such key"));
    EXPECT_EQ(box.Text(), QStringLiteral("BOLD IT\r\nCRE\r\nRIGHT"));
    h.frame->tbToolBar_ButtonClick(QStringLiteral("New"));
    EXPECT_EQ(h.documents(), 2);
}

// The key and clock panels change when the status is refreshed, while the insert panel follows the
// editor by itself.
TEST(StatusBar, KeysGreyWhenOffOrUnknownAndInsertFollowsTheBox)
{
    Harness h;
    // Called directly so that the test need not wait for a refresh. The scripted indicators are
    // still in their default state here.
    h.frame->refreshStatus();
    EXPECT_FALSE(h.frame->panel[1]->isEnabled());
    EXPECT_FALSE(h.frame->panel[2]->isEnabled());
    EXPECT_TRUE(h.frame->panel[3]->isEnabled());
    // Caps lock on, num lock off: only the first of the two panels may light up.
    h.keys = {true, false};
    // A day and a minute together change both texts, since the short time format may leave out the
    // seconds: 14:07:09 becomes 14:08:09 on the next day.
    h.clock = h.clock.addDays(1).addSecs(60);
    h.frame->refreshStatus();
    EXPECT_TRUE(h.frame->panel[1]->isEnabled());
    EXPECT_FALSE(h.frame->panel[2]->isEnabled());
    EXPECT_EQ(h.frame->panel[4]->text(), QLocale::system().toString(h.clock.date(), QLocale::ShortFormat));
    EXPECT_EQ(h.frame->panel[5]->text(), QLocale::system().toString(h.clock.time(), QLocale::ShortFormat));
    // Insert switches the editor to overtyping. No refresh is called, so the panel must hear of it
    // from the box.
    QTest::keyClick(h.box()->editor(), Qt::Key_Insert);
    EXPECT_FALSE(h.frame->panel[3]->isEnabled());
    QTest::keyClick(h.box()->editor(), Qt::Key_Insert);
    EXPECT_TRUE(h.frame->panel[3]->isEnabled());
    // The real indicators answer something, or nothing, without a display.
    (void)readKeyIndicators();
}

// Follows the box through a normal, a tiny and a narrow window; sizes too small for a step must
// leave the earlier value standing.
TEST(Layout, TheBoxSitsInsideAndTinySizesSkipTheSteps)
{
    frmDocument doc;
    doc.resize(400, 300);
    // Qt holds back resize events for a widget that has not been shown, so the handler is called
    // by hand after each resize.
    doc.Form_Resize();
    // 100 twips are 7 pixels at 15 twips a pixel (6.67, rounded).
    const QRect normal = doc.rtfText->geometry();
    EXPECT_EQ(normal.topLeft(), QPoint(orv::units::twipsToPixelsX(100), orv::units::twipsToPixelsY(100)));
    // 400 pixels are 6000 twips; less 100 at each side that is 5800, or 387 pixels after rounding.
    EXPECT_EQ(normal.width(), orv::units::twipsToPixelsX(400 * 15 - 200));
    // Worked from the rounded width: 387 pixels are 5805 twips, less 400 gives a margin of 5405.
    EXPECT_EQ(doc.rtfText->RightMargin(), orv::units::pixelsToTwipsX(normal.width()) - 400);
    doc.resize(10, 10);
    doc.Form_Resize();
    // 10 pixels are 150 twips, less than the 200 taken off for the borders, so the width would be
    // negative and the box is left alone.
    EXPECT_EQ(doc.rtfText->geometry(), normal);
    doc.resize(400, 300);
    doc.Form_Resize();
    EXPECT_EQ(doc.rtfText->geometry(), normal);
    doc.resize(20, 300); // 300 twips wide: the box moves, the margin step is skipped
    doc.Form_Resize();
    // 300 twips less 200 leave a box of 100, and taking 400 from that would go below zero. The
    // margin therefore keeps the 5405 of the wider window.
    EXPECT_EQ(doc.rtfText->RightMargin(), orv::units::pixelsToTwipsX(normal.width()) - 400);
}

TEST(Views, ToolbarAndStatusBarFollowTheirCheckMarks)
{
    Harness h;
    // isVisible is true only when the parents are visible too, so the frame has to be on screen
    // for this test.
    h.frame->show();
    // The first round switches both bars off, the second brings them back, and the check mark has
    // to agree each time.
    for (int round = 0; round < 2; ++round) {
        h.frame->mnuViewToolbar->trigger();
        EXPECT_EQ(h.frame->Picture1->isVisible(), round == 1);
        EXPECT_EQ(h.frame->mnuViewToolbar->isChecked(), round == 1);
        h.frame->mnuViewStatusBar->trigger();
        EXPECT_EQ(h.frame->sbStatusBar->isVisible(), round == 1);
    }
    h.frame->hide();
}

TEST(Windows, ListNumbersTheDocumentsAndArrangementsTile)
{
    Harness h;
    h.frame->show();
    h.frame->NewDocumentWindow();
    // Fills the menu without opening it, so the entries can be read straight away.
    h.frame->fillWindowList();
    QStringList items;
    QString checked;
    // Only entries carrying the document title count; the menu's other commands and separators are
    // passed over.
    for (QAction* a : h.frame->mnuWindow->actions())
        if (!a->isSeparator() && a->text().contains(kTitle)) {
            items << a->text();
            if (a->isChecked())
                checked = a->text();
        }
    EXPECT_EQ(items, (QStringList{"&1 Text Orvane 1.3", "&2 Text Orvane 1.3"}));
    // The newest document is the active one, so the mark sits on the second entry.
    EXPECT_EQ(checked, QStringLiteral("&2 Text Orvane 1.3"));
    h.frame->arrange(2);
    // The pointers stay usable through all three arrangements, because arranging moves the windows
    // and does not recreate them.
    const auto subs = h.frame->mdi->subWindowList();
    EXPECT_EQ(subs[0]->geometry().top(), subs[1]->geometry().top());
    // Right is the last column inside the window, so windows that touch without overlapping pass.
    EXPECT_LT(subs[0]->geometry().right(), subs[1]->geometry().left());
    h.frame->arrange(1);
    EXPECT_LT(subs[0]->geometry().bottom(), subs[1]->geometry().top());
    // Cascade: each window keeps room for its text, a title bar apart.
    h.frame->mdi->subWindowList()[0]->showMaximized();
    // One window was maximised just before, so the cascade has to restore it first; a maximised
    // window could not be offset from the other.
    h.frame->arrange(0);
    const QSize area = h.frame->mdi->viewport()->size();
    for (QMdiSubWindow* s : subs) {
        EXPECT_FALSE(s->isMaximized());
        EXPECT_GE(s->height(), area.height() / 2);
        EXPECT_LE(s->width(), area.width() * 3 / 4);
    }
    EXPECT_NE(subs[0]->geometry().topLeft(), subs[1]->geometry().topLeft());
    h.frame->hide();
}

// The frame's place is stored on closing, but a minimised frame stores nothing, as its geometry
// would be no use at the next start.
TEST(Shutdown, PositionsWrittenUnlessMinimised)
{
    {
        Harness h;
        h.frame->showNormal();
        h.frame->setGeometry(30, 40, 600, 500);
        h.frame->close();
        // Closing does not destroy the frame, which the harness owns, so its geometry can still be
        // read for comparison.
        const auto values = orv::settings::GetAllSettings(kTitle, QStringLiteral("Settings"));
        ASSERT_EQ(values.size(), 4u);
        const QRect g = h.frame->frameGeometry();
        const auto value = [](const char* key) {
            return orv::settings::GetSetting(kTitle, QStringLiteral("Settings"), QLatin1String(key));
        };
        // Positions are stored in twips, 15 to a pixel: an outer left edge at 30 is written as
        // "450". The expected values come from the actual outer geometry, since window borders
        // differ between platforms.
        EXPECT_EQ(value("MainLeft"), QString::number(g.x() * 15));
        EXPECT_EQ(value("MainTop"), QString::number(g.y() * 15));
        EXPECT_EQ(value("MainWidth"), QString::number(g.width() * 15));
        EXPECT_EQ(value("MainHeight"), QString::number(g.height() * 15));
        EXPECT_EQ(h.documents(), 0);
    }
    {
        // The first harness has ended with its block, so this one starts with an empty settings
        // folder and any value found would be its own.
        Harness h;
        h.frame->showMinimized();
        // Sets the state outright as well, so that the close below surely meets a minimised frame.
        h.frame->setWindowState(Qt::WindowMinimized);
        h.frame->close();
        EXPECT_TRUE(orv::settings::GetAllSettings(kTitle, QStringLiteral("Settings")).empty());
    }
}

TEST(Print, TheDialogsChoicePrintsTheSelectionOrEverything)
{
    Harness h;
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    h.box()->setText(text);
    select(*h.box(), 0, 6);
    struct Case { bool selection; int pages; };
    for (const Case c : {Case{true, 1}, Case{false, 3}}) {
        const QString pdf = h.path(c.selection ? QStringLiteral("sel.pdf") : QStringLiteral("all.pdf"));
        auto printer = orv::printer::Printer::pdf(pdf);
        // The current printer is a plain pointer to an object that dies at the end of this round,
        // so it is reset before then.
        orv::printer::setCurrent(printer.get());
        orv::forms::PrintResult r;
        r.accepted = true;
        r.selectionOnly = c.selection;
        // Each queued answer serves one dialog. When the queue is empty, the dialog counts as
        // cancelled.
        h.ui.queuePrint(r);
        h.frame->mnuFilePrint_Click();
        orv::printer::setCurrent(nullptr);
        EXPECT_EQ(pdfPages(pdf), c.pages) << c.selection;
    }
    // Stops the test here if a request is missing, since the lines below index into the list.
    ASSERT_EQ(h.ui.printRequests.size(), 2u);
    EXPECT_EQ(h.ui.printRequests[0].title, QStringLiteral("Print"));
    EXPECT_FALSE(h.ui.printRequests[0].allowPageRange);
    EXPECT_TRUE(h.ui.printRequests[0].presetSelection);
    auto printer = orv::printer::Printer::pdf(h.path(QStringLiteral("none.pdf")));
    orv::printer::setCurrent(printer.get());
    // With nothing selected the dialog must not start out on "selection", in contrast to the first
    // two requests.
    select(*h.box(), 0, 0);
    h.frame->mnuFilePrint_Click(); // cancelled: nothing printed
    EXPECT_FALSE(h.ui.printRequests[2].presetSelection);
    EXPECT_FALSE(QFile::exists(h.path(QStringLiteral("none.pdf"))));
    // No printer: no dialog.
    auto none = orv::printer::Printer::none();
    orv::printer::setCurrent(none.get());
    h.frame->mnuFilePrint_Click();
    // Still three, the last one being the cancelled dialog: without a printer the command ends
    // before it asks.
    EXPECT_EQ(h.ui.printRequests.size(), 3u);
    orv::printer::setCurrent(nullptr);
}

} // namespace

namespace {

// Leaving the program must also close the windows that are not the frame's children, because any
// that stayed open could keep the event loop running.
TEST(Shutdown, TheProgramEndsWithTheAboutBoxAndAToolWindowOpen)
{
    // As textorvane runs: the frame, then the event loop until the frame closes.
    Harness h;
    h.frame->show();
    h.frame->toolWindows().registerWindow(ToolWindow::Symbols, [](EditorHost&) { return new QWidget; });
    h.frame->symbol_Click();
    h.frame->about_Click();
    QPointer<QWidget> tool = h.frame->toolWindows().window(ToolWindow::Symbols);
    ASSERT_TRUE(tool && tool->isVisible());
    ASSERT_TRUE(orv::frmAbout::instance(orv::Program::Text)->isVisible());
    // The timer fires once the loop below is running; asking to exit before exec starts would not
    // end it.
    QTimer::singleShot(0, h.frame.get(), [&h] { h.frame->mnuFileExit->trigger(); });
    bool timedOut = false;
    // If an open window keeps the loop alive, this ends it after ten seconds with code 1, so the
    // test fails and does not hang.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    watchdog.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    // The loop may end before deferred deletions are carried out, so they are delivered here
    // before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tool);
    EXPECT_FALSE(orv::frmAbout::instance(orv::Program::Text));
}

} // namespace

namespace {

// Sends real key presses to the editor, which shows that the menu shortcuts get through although
// the text box has the focus.
TEST(Keys, MenuShortcutsRunTheirCommandsFromTheBox)
{
    Harness h;
    h.frame->show();
    // Shortcuts are matched against the active window, so both the window and the focus are set
    // first.
    QApplication::setActiveWindow(h.frame.get());
    h.box()->SetFocus();
    QTest::keyClick(h.box()->editor(), Qt::Key_O, Qt::ControlModifier); // Open, cancelled
    EXPECT_EQ(h.ui.fileRequests.size(), 1u);
    // The document has no file yet, so Save has to ask for a name.
    QTest::keyClick(h.box()->editor(), Qt::Key_S, Qt::ControlModifier); // Save, cancelled
    EXPECT_EQ(h.ui.fileRequests.size(), 2u);
    QTest::keyClick(h.box()->editor(), Qt::Key_L, Qt::ControlModifier); // Font
    EXPECT_EQ(h.ui.fontRequests.size(), 1u);
    QTest::keyClick(h.box()->editor(), Qt::Key_W, Qt::ControlModifier); // Font colour
    EXPECT_EQ(h.ui.colorRequests.size(), 1u);
    QTest::keyClick(h.box()->editor(), Qt::Key_N, Qt::ControlModifier); // New
    EXPECT_EQ(h.documents(), 2);
    // The box is looked up anew for each key, so this one goes to the document that New has just
    // opened.
    QTest::keyClick(h.box()->editor(), Qt::Key_U, Qt::ControlModifier); // Close
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.documents(), 1);
}

} // namespace
