// The launcher: painted panels, program starts, and the update check
// against a local web server.
#include "../support/local_http_server.h"
#include "about.h"
#include "files/files.h"
#include "forms/ui_services.h"
#include "launcher/form1.h"
#include "launcher/form888.h"
#include "launcher/panels.h"
#include "launcher/update.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "xpbs.h"

#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace studio;
using orv::forms::MsgIcon;
using orv::test::LocalHttpServer;
using orv::test::SilentServer;

namespace {

QRgb rgb(int r, int g, int b) { return qRgb(r, g, b); }

// Delivers pending deleteLater calls at once. A test body runs outside an event loop, so a closed
// window that is due for deletion would otherwise linger and still be found.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

TEST(Panels, GradientStripGrooveHighlightAndPatterns)
{
    UserControl3 strip;
    strip.resize(8, 363);
    strip.show();
    // Colours are numbers with red in the lowest byte: 0xD6D1D0 is red 208, green 209, blue 214.
    // Direction 0 runs from top to bottom, so each row has one colour, and the result is one more
    // than the height: 363 rows give 364.
    EXPECT_EQ(strip.Gradient(0, 0xD6D1D0u, 0xFFFFFFu), 364);
    const QImage& s = strip.image();
    ASSERT_EQ(s.size(), QSize(8, 363));
    EXPECT_EQ(s.pixel(0, 0), rgb(208, 209, 214));
    EXPECT_EQ(s.pixel(7, 0), rgb(208, 209, 214));
    EXPECT_EQ(s.pixel(3, 362), rgb(255, 255, 255));
    EXPECT_EQ(strip.components().blue, 214);
    // A direction other than 0 and 1 is refused with 0. Direction 1 runs from left to right and
    // returns the width plus one, 9 for 8 columns; its last column has the full end colour, and
    // 0xFF is pure red.
    EXPECT_EQ(strip.Gradient(2, 0, 0xFFFFFFu), 0);
    EXPECT_EQ(strip.Gradient(1, 0, 0xFFu), 9);
    EXPECT_EQ(strip.image().pixel(7, 100), rgb(255, 0, 0));

    UserControl2 panel;
    panel.resize(454, 337);
    panel.show();
    const QImage& p = panel.image();
    ASSERT_EQ(p.size(), QSize(454, 337));
    // The groove is four rows high, 329 to 332, and runs from x = 5 to the right edge at 453. The
    // white pixels checked after the loop bound it on the left, above and below.
    const QRgb groove[] = {rgb(87, 87, 87), rgb(117, 117, 119), rgb(128, 128, 128), rgb(171, 171, 172)};
    for (int row = 0; row < 4; ++row)
        for (int x : {5, 100, 453})
            EXPECT_EQ(p.pixel(x, 329 + row), groove[row]) << x << "," << 329 + row;
    EXPECT_EQ(p.pixel(4, 330), rgb(255, 255, 255));
    EXPECT_EQ(p.pixel(100, 328), rgb(255, 255, 255));
    EXPECT_EQ(p.pixel(100, 333), rgb(255, 255, 255));
    EXPECT_EQ(p.pixel(6, 333), rgb(255, 255, 255)); // no second column
    EXPECT_EQ(p.pixel(100, 0), rgb(200, 200, 200));
    EXPECT_EQ(p.pixel(100, 1), rgb(255, 255, 255));
    EXPECT_EQ(panel.Image1()->geometry(), QRect(0, 0, 22, 333));
    EXPECT_EQ(panel.groovePattern(), UserControl2::kGroove);
    // The one colour given is that of the right edge. The panel is still white at x = 100 and
    // darkens from there towards x = 453.
    panel.Gradient(0x000000u);
    EXPECT_EQ(panel.image().pixel(100, 100), rgb(255, 255, 255));
    EXPECT_LT(qRed(panel.image().pixel(453, 100)), 5);
    EXPECT_LT(qRed(panel.image().pixel(400, 100)), qRed(panel.image().pixel(300, 100)));

    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The colours fill a column downwards before the next one starts: 255 (red) and -1 go to x =
    // 0, 65280 (green) and 16711680 (blue) to x = 1. The leading 1 is not drawn, and the pixel for
    // -1 keeps the white it had.
    drawPattern(img, QStringLiteral("1,255,-1,65280,16711680"), 0, 0, 1);
    EXPECT_EQ(img.pixel(0, 0), rgb(255, 0, 0));
    EXPECT_EQ(img.pixel(0, 1), rgb(255, 255, 255));
    EXPECT_EQ(img.pixel(1, 0), rgb(0, 255, 0));
    EXPECT_EQ(img.pixel(1, 1), rgb(0, 0, 255));
    EXPECT_EQ(img.pixel(2, 0), rgb(255, 255, 255));

    const Components c = splitColor(0x123456);
    EXPECT_EQ(c.red, 0x56);
    EXPECT_EQ(c.green, 0x34);
    EXPECT_EQ(c.blue, 0x12);
    // A negative colour splits into parts that add up to 0 rather than into the bytes of -1, which
    // would each be 255.
    const Components n = splitColor(-1);
    EXPECT_EQ(n.red + n.green + n.blue, 0);

    TrackMouse track;
    track.show();
    QImage pic(10, 7, QImage::Format_RGB32);
    pic.fill(Qt::red);
    track.setPicture(pic);
    EXPECT_EQ(track.size(), QSize(10, 7));
    // The control keeps the size of its picture, so a resize from outside has no lasting effect.
    track.resize(50, 50);
    EXPECT_EQ(track.size(), QSize(10, 7));
    EXPECT_EQ(track.Image1()->pos(), QPoint(0, 0));
}

TEST(Versions, ReadPerComponentInEitherForm)
{
    struct Case {
        const char* text;
        long major, minor, revision;
    };
    // With one dot, the first digit after it is the minor number and the digits behind that are
    // the revision: "1.312" is 1, 3, 12. With two dots each part is read whole, so "1.3.12" is the
    // same version. Missing parts count as 0, and white space around the text is dropped.
    const Case good[] = {{"1.31", 1, 3, 1},  {"1.30", 1, 3, 0},   {"1.3", 1, 3, 0},  {"1.312", 1, 3, 12},
                         {"1.3.12", 1, 3, 12}, {"2", 2, 0, 0},    {" 1.31 \r\n", 1, 3, 1}, {"10.0.1", 10, 0, 1}};
    for (const Case& c : good) {
        const std::optional<Version> v = parseVersion(QString::fromLatin1(c.text));
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(v->parts, (std::array<long, 3>{c.major, c.minor, c.revision})) << c.text;
    }
    // Refused texts include signs, empty parts, a fourth part, inner spaces and numbers that are
    // too large. An error page sent in place of a version must fail here too, or it could pass for
    // an update.
    for (const char* bad : {"", "   ", "1.", ".5", "1..2", "+1.3", "-1", "1e3", "1,3", "abc", "1.2.3.4", "1.3a",
                            "<html><body>Not found</body></html>", "1 .3", "9999999999"})
        EXPECT_FALSE(parseVersion(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(localVersion().parts, (std::array<long, 3>{1, 3, 0}));
    // As text "1.3.12" would sort before "1.3.2"; compared by number, revision 12 is the later
    // one.
    EXPECT_GT(*parseVersion(QStringLiteral("1.3.12")), *parseVersion(QStringLiteral("1.3.2")));
    // Each line feed gets a carriage return in front, even where one is already there, so "\r\n"
    // turns into "\r\r\n".
    EXPECT_EQ(notesText("a\nb\r\nc"), QStringLiteral("a\r\nb\r\r\nc"));
}

namespace {

// Gives each test a launcher window of its own, with settings and program folder in temporary
// directories. Message boxes, shell calls and program starts are recorded instead of carried out,
// so tests read them from ui, shell and starter.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both folders are redirected before Form1 is built, so that nothing it looks up while
        // being built can come from the user's own settings or programs.
        orv::settings::setRoot(config.path());
        orv::files::setProgramFolder(folder.path());
        // Empty files with the execute bit are enough: the recording starter does not run them,
        // but a missing one is reported as an error.
        for (const char* p : {"audioorvane", "paintorvane", "textorvane", "tweakorvane"}) {
            QFile f(folder.filePath(QString::fromLatin1(p)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        }
        window = std::make_unique<Form1>();
        window->setStarter(&starter);
        window->onUnload = [this] { ++unloads; };
        // A check against a server that does not answer ends after 0.7 seconds, well inside the
        // ten seconds that check() waits.
        window->limits.app.totalTimeoutMs = 700;
        window->show();
    }
    void TearDown() override
    {
        // The window goes first, while the settings, starter and scripted services it uses are
        // still in place. Windows left open, such as the about box, are closed next, and their
        // pending deletions run before the folders are reset.
        window.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        flushDeletes();
        orv::settings::setRoot(QString());
        orv::files::setProgramFolder(QString());
    }
    void setBase(const QString& base)
    {
        // The launcher puts page names such as "en/changes.htm" straight behind this text, so the
        // base has to end with a slash.
        ASSERT_TRUE(orv::settings::SaveSetting(kSettingsApp, kSettingsSection, QStringLiteral("UpdateBaseAddress"), base));
    }
    // Runs one check to its end.
    void check(bool manual)
    {
        // The spy has to be connected before the check starts. wait() accepts a signal that
        // arrives while it runs, so checkDone must come from the event loop and not from within
        // checkForUpdate. A failed ASSERT here leaves just this helper; the test itself goes on.
        QSignalSpy done(window.get(), &Form1::checkDone);
        window->checkForUpdate(manual);
        ASSERT_TRUE(done.wait(10000));
    }
    // Rows 0 to 3 are the four programs in the order SetUp creates them, and row 4 is Uninstall.
    void clickIcon(int row)
    {
        QTest::mouseClick(window->icon(row), Qt::LeftButton, {}, window->icon(row)->rect().center());
    }

    QTemporaryDir config, folder;
    orv::forms::ScriptedUiServices ui;
    // Each scope is declared after the object it points to. Members are destroyed in reverse
    // order, so the scope ends before its object does; keep this order when adding members.
    orv::forms::ScopedUiServices uiScope{&ui};
    orv::shell::RecordingShellBackend shell;
    orv::shell::ScopedBackend shellScope{&shell};
    RecordingStarter starter;
    std::unique_ptr<Form1> window;
    int unloads = 0;
};

} // namespace

TEST_F(Launcher, WindowLayout)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orvane Studio 1.3"));
    EXPECT_EQ(window->size(), QSize(434, 370));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(0xD0, 0xD1, 0xD6));
    // The strip and the panel are larger than the space they have: the strip ends at 32 + 363 =
    // 395 in a window 370 high, and the panel at 8 + 454 = 462 in one 434 wide. The window cuts
    // off the rest.
    EXPECT_EQ(window->UserControl31()->geometry(), QRect(0, 32, 8, 363));
    EXPECT_EQ(window->UserControl21()->geometry(), QRect(8, 32, 454, 337));
    const char* tips[] = {"Website", "Update", "Help", "About..."};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->toolButton(i)->toolTip(), QString::fromLatin1(tips[i]));
        EXPECT_EQ(window->toolButton(i)->size(), QSize(25, 25));
    }
    EXPECT_EQ(window->hint()->text(), QStringLiteral("If you wish to run a program, click the icon."));
    EXPECT_EQ(window->hint()->pos(), QPoint(24, 8));
    const char* labels[] = {"Audio Orvane 1.3", "Zuvov Orvane 1.3", "Text Orvane 1.3", "Zuruv Orvane 1.3", "Uninstall"};
    const int tops[] = {40, 80, 120, 160, 216};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(window->label(i)->text(), QString::fromLatin1(labels[i]));
        EXPECT_EQ(window->icon(i)->geometry(), QRect(24, tops[i], 32, 32));
        EXPECT_EQ(window->label(i)->pos(), QPoint(64, tops[i]));
        EXPECT_TRUE(window->label(i)->font().bold());
        EXPECT_DOUBLE_EQ(window->label(i)->font().pointSizeF(), 18);
    }
}

TEST_F(Launcher, IconsStartTheirProgramsAndOnlyIcons)
{
    // The order matches the rows, not the captions: the row labelled Zuvov Orvane starts
    // paintorvane, and Zuruv Orvane starts tweakorvane.
    const char* programs[] = {"audioorvane", "paintorvane", "textorvane", "tweakorvane"};
    for (int i = 0; i < 4; ++i)
        clickIcon(i);
    // A second click on the same icon starts the program again, which makes five calls in all.
    clickIcon(1);
    ASSERT_EQ(starter.calls.size(), 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(starter.calls[i].program, folder.filePath(QString::fromLatin1(programs[i])));
        EXPECT_EQ(starter.calls[i].workingFolder, folder.path());
    }
    EXPECT_EQ(starter.calls[4].program, folder.filePath(QStringLiteral("paintorvane")));
    // Clicks on a caption or on the bare panel start nothing, so the count stays at five.
    QTest::mouseClick(window->label(2), Qt::LeftButton);
    QTest::mouseClick(window->UserControl21(), Qt::LeftButton, {}, QPoint(200, 300));
    EXPECT_EQ(starter.calls.size(), 5);
    EXPECT_TRUE(ui.messages.empty());

    QFile::remove(folder.filePath(QStringLiteral("textorvane")));
    clickIcon(2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("Could not start %1: the file does not exist").arg(folder.filePath(QStringLiteral("textorvane"))));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Orvane Studio 1.3"));
    // When the starter reports failure, the user sees its reason after the program's path, in the
    // same way as for a missing file.
    starter.answer = false;
    clickIcon(3);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[1].text.endsWith(QStringLiteral("tweakorvane: refused")));
}

TEST_F(Launcher, TheRealStarterStartsADetachedProgram)
{
    window->setStarter(nullptr);
    DetachedStarter real;
    window->setStarter(&real);
    const QString marker = folder.filePath(QStringLiteral("started"));
    QFile script(folder.filePath(QStringLiteral("audioorvane")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script writes its marker when it was given no arguments. The marker's path is relative,
    // so it turns up in the program folder if the working folder was set, and its content confirms
    // that folder.
    script.write("#!/bin/sh\n[ $# -eq 0 ] && pwd > started\n");
    // Closing flushes the text to disk, and Linux can refuse to run a file that is still open for
    // writing.
    script.close();
    clickIcon(0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
    // The shell creates the marker before pwd has written to it, so existence alone is not enough
    // to read it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(marker).size() > 0, 10000);
    QFile m(marker);
    ASSERT_TRUE(m.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(m.readAll()).trimmed(), folder.path());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Launcher, UninstallWebsiteHelpAndAbout)
{
    // Without the setup program the launcher shows a message and stays open; it must not unload
    // before there is something to start.
    clickIcon(4);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("The setup program %1 was not found.").arg(folder.filePath(QStringLiteral("SETUP/SETUP.EXE"))));
    EXPECT_EQ(unloads, 0);
    EXPECT_TRUE(window->isVisible());

    QTest::mouseClick(window->toolButton(0), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("No web site address is set."));
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
    // The address is read at the click, so the window that has just complained picks it up without
    // being rebuilt.
    ASSERT_TRUE(orv::settings::SaveSetting(kSettingsApp, kSettingsSection, QStringLiteral("WebsiteAddress"),
                                           QStringLiteral("https://example.org/")));
    QTest::mouseClick(window->toolButton(0), Qt::LeftButton);
    QTest::mouseClick(window->toolButton(2), Qt::LeftButton);
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_EQ(shell.calls[0].target, QStringLiteral("https://example.org/"));
    EXPECT_EQ(shell.calls[1].target, folder.filePath(QStringLiteral("orvanestudiohelpen.chm")));
    QTest::mouseClick(window->toolButton(3), Qt::LeftButton);
    orv::frmAbout* about = orv::frmAbout::instance(orv::Program::Launcher);
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());

    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("SETUP")));
    QFile setup(folder.filePath(QStringLiteral("SETUP/SETUP.EXE")));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.close();
    // Now that the file exists, the launcher hands it to the shell and then closes itself, taking
    // the about box along.
    clickIcon(4);
    ASSERT_EQ(shell.calls.size(), 3);
    EXPECT_EQ(shell.calls[2].target, folder.filePath(QStringLiteral("SETUP/SETUP.EXE")));
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(about->isVisible());
}

TEST_F(Launcher, UpdateCheckAgainstALocalServer)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    // No address: the silent check does nothing; the button says so.
    window->checkForUpdate(false);
    EXPECT_FALSE(window->checking());
    // These two calls skip check(), which would wait for the end of a check that has not started.
    window->checkForUpdate(true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("No update address is set."));
    ui.messages.clear();
    setBase(server.base());

    // Not newer: the status, and the box only on the button.
    for (const char* same : {"1.30", "1.3", "1.3.0"}) {
        server.put(QStringLiteral("app.txt"), same);
        // Cleared each round, so that text left by the round before cannot satisfy the check
        // below.
        window->statusPanel()->clear();
        check(false);
        EXPECT_EQ(window->statusPanel()->text(), QStringLiteral("There is no product update available")) << same;
        EXPECT_TRUE(ui.messages.empty()) << same;
    }
    check(true);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("There is no product update available"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    EXPECT_EQ(ui.messages[0].title, QStringLiteral("Orvane Studio 1.3"));
    EXPECT_FALSE(window->updateWindow());

    // Nothing at all, not even on the button.
    ui.messages.clear();
    window->statusPanel()->clear();
    // An answer that is not a version ends the check in silence, even a manual one: no box, no
    // status and no window. The same holds for a missing file and for 2000 digits in a row.
    for (const char* junk : {"", "   ", "<html><body><h1>Not Found</h1></body></html>", "1.3beta"}) {
        server.put(QStringLiteral("app.txt"), junk);
        check(true);
    }
    server.remove(QStringLiteral("app.txt"));
    check(true);
    server.put(QStringLiteral("app.txt"), QByteArray(2000, '1'));
    check(true);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(window->statusPanel()->text().isEmpty());
    EXPECT_FALSE(window->updateWindow());

    // Newer: the window with the notes' first line, and the status.
    server.put(QStringLiteral("app.txt"), "1.31\n");
    server.put(QStringLiteral("news.txt"), "New: <b>bold</b> <img src=\"x.png\">\nSecond line\r\nThird");
    check(false);
    Form888* w = window->updateWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->notesLabel()->text(), QStringLiteral("New: <b>bold</b> <img src=\"x.png\">\r\nSecond line\r\r\nThird"));
    // The notes come from the server, so they are shown as plain text: tags stay visible and no
    // image is loaded.
    EXPECT_EQ(w->notesLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w->notesLabel()->size(), QSize(273, 17));
    EXPECT_EQ(window->statusPanel()->text(), QStringLiteral("There is a product update available"));
    EXPECT_TRUE(ui.messages.empty());

    // A later revision orders by number, not by text.
    w->close();
    flushDeletes();
    window->local = *parseVersion(QStringLiteral("1.3.2"));
    server.put(QStringLiteral("app.txt"), "1.3.12");
    check(false);
    ASSERT_TRUE(window->updateWindow());
    EXPECT_TRUE(window->updateWindow()->isVisible());

    // A missing news file: the check ends without the window.
    window->updateWindow()->close();
    flushDeletes();
    server.remove(QStringLiteral("news.txt"));
    check(true);
    EXPECT_FALSE(window->updateWindow());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Launcher, AServerThatNeverAnswersLeavesTheWindowUsable)
{
    SilentServer silent;
    setBase(silent.base());
    QSignalSpy done(window.get(), &Form1::checkDone);
    window->checkForUpdate(true);
    EXPECT_TRUE(window->checking());
    window->checkForUpdate(true); // ignored while one runs
    // While the check is still waiting, the help button and the program icons must keep working,
    // so the request cannot block the user interface.
    QTest::mouseClick(window->toolButton(2), Qt::LeftButton);
    EXPECT_EQ(shell.calls.size(), 1);
    clickIcon(0);
    EXPECT_EQ(starter.calls.size(), 1);
    ASSERT_TRUE(done.wait(10000));
    // Leaves time for a second checkDone. The count of 1 shows that the repeated request was
    // dropped, not queued to run later.
    QTest::qWait(100);
    EXPECT_EQ(done.size(), 1);
    EXPECT_FALSE(window->checking());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(window->statusPanel()->text().isEmpty());

    // Closing while a check hangs ends at once.
    window->limits.app.totalTimeoutMs = 15000;
    window->checkForUpdate(false);
    QElapsedTimer t;
    t.start();
    window.reset();
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(Launcher, TheUpdateWindowOpensTheDownloadAndChangePages)
{
    LocalHttpServer server;
    ASSERT_TRUE(server.running());
    setBase(server.base());
    server.put(QStringLiteral("app.txt"), "1.31");
    server.put(QStringLiteral("news.txt"), "Notes");
    check(false);
    Form888* w = window->updateWindow();
    ASSERT_TRUE(w);
    QPointer<Form888> alive(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orvane Studio 1.3"));
    EXPECT_EQ(w->pos(), QPoint(736, 555));
    EXPECT_EQ(w->size(), QSize(280, 155));
    EXPECT_EQ(w->bannerLabel()->text(), QStringLiteral("Update Orvane Studio"));
    EXPECT_TRUE(w->bannerLabel()->font().bold());
    EXPECT_EQ(w->messageLabel()->text(), QStringLiteral("There is a product update for Orvane Studio"));
    // Neither option is chosen at first, so the button reads Close but stays disabled until the
    // user picks one.
    EXPECT_FALSE(w->downloadOption()->isChecked());
    EXPECT_FALSE(w->remindOption()->isChecked());
    EXPECT_EQ(w->Command1()->Caption(), QStringLiteral("Close"));
    EXPECT_FALSE(w->Command1()->isEnabled());
    EXPECT_EQ(w->Command2()->Caption(), QStringLiteral("Changes"));

    // The signal is emitted directly, which would work even on a disabled button; that is why
    // isEnabled() is checked separately. Changes opens its page and leaves the window open, while
    // Download also closes it.
    emit w->Command2()->Click();
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, server.base() + QStringLiteral("en/changes.htm"));
    EXPECT_TRUE(w->isVisible());
    w->downloadOption()->click();
    EXPECT_EQ(w->Command1()->Caption(), QStringLiteral("Download"));
    EXPECT_TRUE(w->Command1()->isEnabled());
    w->remindOption()->click();
    EXPECT_EQ(w->Command1()->Caption(), QStringLiteral("Close"));
    w->downloadOption()->click();
    emit w->Command1()->Click();
    ASSERT_EQ(shell.calls.size(), 2);
    EXPECT_EQ(shell.calls[1].target, server.base() + QStringLiteral("en/download.htm"));
    EXPECT_FALSE(w->isVisible());

    // Remind me later only closes, also after Download now was chosen.
    flushDeletes();
    check(false);
    w = window->updateWindow();
    ASSERT_TRUE(w);
    w->downloadOption()->click();
    w->remindOption()->click();
    EXPECT_EQ(w->Command1()->Caption(), QStringLiteral("Close"));
    EXPECT_TRUE(w->Command1()->isEnabled());
    emit w->Command1()->Click();
    // Still the two calls from before: the earlier choice of Download leaves nothing behind once
    // Remind is chosen.
    EXPECT_EQ(shell.calls.size(), 2);
    EXPECT_FALSE(w->isVisible());

    // Closing the launcher closes the update window.
    flushDeletes();
    check(false);
    ASSERT_TRUE(window->updateWindow());
    EXPECT_TRUE(window->updateWindow()->isVisible());
    window->close();
    EXPECT_EQ(unloads, 1);
    // Passes whether the update window is already deleted or just hidden, since its deletion may
    // still be pending here.
    EXPECT_FALSE(window->updateWindow() && window->updateWindow()->isVisible());
}
