// The push button's input: scripted event sequences and the exact events,
// sounds and address opens they produce.
#include "control_harness.h"
#include "files/files.h"
#include "forms/property_bag.h"
#include "xpbs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace orv;
using namespace orv::test;

namespace {

// The cast drops the fraction, so a coordinate of 5.0 is logged as "5" and not as the "5.000000"
// that std::to_string gives for a float.
std::string num(float v) { return std::to_string(static_cast<int>(v)); }

// The window and its recorded log for one scripted test. Members are destroyed in reverse order,
// so the host and its child button go before the services whose log the signal handlers write to;
// keep svc declared first.
struct ButtonHost {
    Services svc;
    QWidget host;
    XpBs* b = nullptr;

    ButtonHost()
    {
        host.resize(200, 80);
        b = new XpBs(&host, QStringLiteral("XpBs1"));
        b->setGeometry(10, 10, 75, 25);
        b->setButtonStyle(3);
        b->setCaption(QStringLiteral("&OK"));
        // The handlers below hold this reference to the log, which stays valid because svc
        // outlives the button.
        Log& log = svc.log;
        QObject::connect(b, &XpBs::Click, [&log] { log.push_back("Click"); });
        QObject::connect(b, &XpBs::MouseDown, [&log](qint16& bt, qint16& sh, float& x, float& y) {
            log.push_back("MouseDown " + std::to_string(bt) + " " + std::to_string(sh) + " " + num(x) + " " + num(y));
        });
        QObject::connect(b, &XpBs::MouseUp, [&log](qint16& bt, qint16& sh, float& x, float& y) {
            log.push_back("MouseUp " + std::to_string(bt) + " " + std::to_string(sh) + " " + num(x) + " " + num(y));
        });
        // Only the button number is logged for a move, so the scenarios fix neither the position
        // nor the shift state of MouseMove.
        QObject::connect(b, &XpBs::MouseMove,
                         [&log](qint16& bt, qint16&, float&, float&) { log.push_back("MouseMove " + std::to_string(bt)); });
        QObject::connect(b, &XpBs::MouseIn, [&log](qint16& sh) { log.push_back("MouseIn " + std::to_string(sh)); });
        QObject::connect(b, &XpBs::MouseOut, [&log](qint16& sh) { log.push_back("MouseOut " + std::to_string(sh)); });
        QObject::connect(b, &XpBs::KeyDown,
                         [&log](qint16& k, qint16& sh) { log.push_back("KeyDown " + std::to_string(k) + " " + std::to_string(sh)); });
        QObject::connect(b, &XpBs::KeyUp,
                         [&log](qint16& k, qint16& sh) { log.push_back("KeyUp " + std::to_string(k) + " " + std::to_string(sh)); });
        QObject::connect(b, &XpBs::KeyPress, [&log](qint16& a) { log.push_back("KeyPress " + std::to_string(a)); });
        host.show();
        host.activateWindow();
        // A constructor cannot use the ASSERT macros, so a window that fails to activate is
        // recorded as a failure and the script still runs.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }

    // Moves the pointer (as the hover poll sees it) and reports the move.
    void move(QPoint p, Qt::MouseButton held = Qt::NoButton)
    {
        // The pointer is placed before the event goes out, so the handler and the next poll both
        // see the new position. With the event alone, a later tick would judge hovering by the old
        // place.
        svc.pointer.moveTo(b, p);
        sendMouse(b, QEvent::MouseMove, held, p);
    }
    // Runs one hover poll at a chosen point in the script, so a scenario need not wait for the
    // timer.
    void tick() { b->overTimerTick(); }
};

using Step = std::function<void(ButtonHost&)>;

// Steps are built before there is a button, so each closure copies its arguments and receives the
// host when the scenario runs.
Step press(Qt::MouseButton bt, QPoint p = {5, 5}, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return [=](ButtonHost& h) { sendMouse(h.b, QEvent::MouseButtonPress, bt, p, m); };
}
// There is no modifier argument here: after a Shift press the matching release still reports shift
// 0, as the drag_out_release_outside row expects.
Step release(Qt::MouseButton bt, QPoint p = {5, 5})
{
    return [=](ButtonHost& h) { sendMouse(h.b, QEvent::MouseButtonRelease, bt, p); };
}
// Qt delivers a double click in place of the second press, so a script runs press, release,
// dblclick, release.
Step dblclick(Qt::MouseButton bt, QPoint p = {5, 5})
{
    return [=](ButtonHost& h) { sendMouse(h.b, QEvent::MouseButtonDblClick, bt, p); };
}
Step moveTo(QPoint p, Qt::MouseButton held = Qt::NoButton)
{
    return [=](ButtonHost& h) { h.move(p, held); };
}
Step tick() { return [](ButtonHost& h) { h.tick(); }; }
Step keyDown(int key, bool rep = false)
{
    return [=](ButtonHost& h) { sendKey(h.b, QEvent::KeyPress, key, rep); };
}
Step keyUp(int key, bool rep = false)
{
    return [=](ButtonHost& h) { sendKey(h.b, QEvent::KeyRelease, key, rep); };
}
// The key goes to the window and not to the button, so a Click can come about only through the
// access key taken from the caption.
Step altKey(int key)
{
    return [=](ButtonHost& h) { QTest::keyClick(&h.host, static_cast<Qt::Key>(key), Qt::AltModifier); };
}
// The closure keeps just the pointer and converts it when the step runs, so pass string literals
// or other text that outlives the table.
Step setUrl(const char* u)
{
    return [=](ButtonHost& h) { h.b->setURL(QString::fromUtf8(u)); };
}
Step disable() { return [](ButtonHost& h) { h.b->setEnabled(false); }; }
// Hands the button a focus-out event without moving the real focus. The keyUp that may follow is
// sent straight to the button and still arrives.
Step focusOut()
{
    return [](ButtonHost& h) {
        QFocusEvent e(QEvent::FocusOut);
        QApplication::sendEvent(h.b, &e);
    };
}
// Checks the state between two events, which the log alone would not show. A mismatch is reported
// and the remaining steps still run.
Step expectLook(bool pressed, bool hovering)
{
    return [=](ButtonHost& h) {
        EXPECT_EQ(h.b->IsPressed(), pressed);
        EXPECT_EQ(h.b->IsHovering(), hovering);
    };
}

// One row of the table. The name becomes part of the test name, so it must be unique and made of
// letters, digits and underscores; want is the whole log, so an extra entry fails as surely as a
// missing one.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    Log want;
};

class XpBsEvents : public ::testing::TestWithParam<Scenario> {};

TEST_P(XpBsEvents, ProduceTheirEventsInOrder)
{
    // Each scenario gets a fresh window and log, so no held key, hover state or property carries
    // over from another row.
    ButtonHost h;
    for (const Step& s : GetParam().steps)
        s(h);
    EXPECT_EQ(h.svc.log, GetParam().want);
}

// Qt numbers these buttons 1, 2 and 4, and the same numbers appear in the expected MouseDown and
// MouseUp lines.
const Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;

// A completed click gives the sound, then Click, then the address, and MouseUp last, so a Click
// handler runs before the address is opened. A release outside the button gives MouseUp alone.
// Leaving is noticed by the tick: the outside MouseMove is logged before MouseOut. Auto-repeated
// space releases are swallowed while repeated presses still report KeyDown and KeyPress, hence
// three pairs but one Click. A space click reports MouseUp at 0,0 before KeyUp. The access key
// gives Click without sound or mouse events. With another key held, space does not look pressed
// but still clicks.
INSTANTIATE_TEST_SUITE_P(
    Table, XpBsEvents,
    ::testing::Values(
        Scenario{"left_click", {press(L), expectLook(true, false), release(L), expectLook(false, false)},
                 {"MouseDown 1 0 5 5", "sound click.wav", "Click", "MouseUp 1 0 5 5"}},
        Scenario{"left_click_with_url", {setUrl("http://example.org/a b"), press(L), release(L)},
                 {"MouseDown 1 0 5 5", "sound click.wav", "Click", "navigate http://example.org/a b",
                  "MouseUp 1 0 5 5"}},
        Scenario{"middle_click", {press(M), expectLook(true, false), release(M)},
                 {"MouseDown 4 0 5 5", "sound click.wav", "Click", "MouseUp 4 0 5 5"}},
        Scenario{"right_click", {press(R), expectLook(false, false), release(R)},
                 {"MouseDown 2 0 5 5", "MouseUp 2 0 5 5"}},
        Scenario{"hover_in_and_out",
                 {moveTo({5, 5}), expectLook(false, true), tick(), moveTo({100, 5}), tick(), expectLook(false, false)},
                 {"MouseIn 0", "MouseMove 0", "MouseMove 0", "MouseOut 0"}},
        Scenario{"drag_out_release_outside",
                 {moveTo({5, 5}), press(L, {5, 5}, Qt::ShiftModifier), moveTo({100, 5}, L), tick(),
                  expectLook(true, false), release(L, {100, 5})},
                 {"MouseIn 0", "MouseMove 0", "MouseDown 1 1 5 5", "MouseMove 1", "MouseOut 1",
                  "MouseUp 1 0 100 5"}},
        Scenario{"drag_out_and_back",
                 {moveTo({5, 5}), press(L), moveTo({100, 5}, L), tick(), moveTo({6, 6}, L), expectLook(true, true),
                  release(L, {6, 6})},
                 {"MouseIn 0", "MouseMove 0", "MouseDown 1 0 5 5", "MouseMove 1", "MouseOut 0", "MouseIn 0",
                  "MouseMove 1", "sound click.wav", "Click", "MouseUp 1 0 6 6"}},
        Scenario{"double_click",
                 {press(L), release(L), dblclick(L, {7, 7}), expectLook(true, false), release(L)},
                 {"MouseDown 1 0 5 5", "sound click.wav", "Click", "MouseUp 1 0 5 5", "MouseDown 1 0 5 5",
                  "sound click.wav", "Click", "MouseUp 1 0 5 5"}},
        Scenario{"space",
                 {setUrl("http://x/"), keyDown(Qt::Key_Space), expectLook(true, true), keyUp(Qt::Key_Space),
                  expectLook(false, false)},
                 {"KeyDown 32 0", "KeyPress 32", "sound click.wav", "Click", "navigate http://x/", "MouseUp 1 0 0 0",
                  "KeyUp 32 0"}},
        Scenario{"held_space_clicks_once",
                 {keyDown(Qt::Key_Space), keyUp(Qt::Key_Space, true), keyDown(Qt::Key_Space, true),
                  keyUp(Qt::Key_Space, true), keyDown(Qt::Key_Space, true), expectLook(true, true),
                  keyUp(Qt::Key_Space)},
                 {"KeyDown 32 0", "KeyPress 32", "KeyDown 32 0", "KeyPress 32", "KeyDown 32 0", "KeyPress 32",
                  "sound click.wav", "Click", "MouseUp 1 0 0 0", "KeyUp 32 0"}},
        Scenario{"space_while_other_key_held",
                 {keyDown(Qt::Key_A), keyDown(Qt::Key_Space), expectLook(false, false), keyUp(Qt::Key_Space),
                  [](ButtonHost& h) { EXPECT_FALSE(h.b->KeyHeld()); }},
                 {"KeyDown 65 0", "KeyPress 97", "KeyDown 32 0", "KeyPress 32", "sound click.wav", "Click",
                  "MouseUp 1 0 0 0", "KeyUp 32 0"}},
        Scenario{"space_release_never_pressed_here", {keyUp(Qt::Key_Space), expectLook(false, false)},
                 {"KeyUp 32 0"}},
        Scenario{"focus_lost_while_space_held",
                 {keyDown(Qt::Key_Space), focusOut(), expectLook(false, false), keyUp(Qt::Key_Space)},
                 {"KeyDown 32 0", "KeyPress 32", "KeyUp 32 0"}},
        Scenario{"access_key", {altKey(Qt::Key_O)}, {"Click"}},
        Scenario{"access_key_mail", {setUrl("mailto:someone@example.org"), altKey(Qt::Key_O)},
                 {"Click", "shell open mailto:someone@example.org in []"}},
        Scenario{"mail_prefix_is_case_sensitive", {setUrl("MAILTO:someone@example.org"), altKey(Qt::Key_O)},
                 {"Click", "navigate MAILTO:someone@example.org"}},
        Scenario{"disabled_ignores_everything",
                 {disable(), altKey(Qt::Key_O), press(L), release(L), keyDown(Qt::Key_Space), keyUp(Qt::Key_Space)},
                 {}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

TEST(XpBsInput, HoverShowsThePictureHoverAndTheExitBringsBackTheLastPicture)
{
    ButtonHost h;
    QImage a(8, 8, QImage::Format_RGB32), b(8, 8, QImage::Format_RGB32);
    a.fill(Qt::red);
    b.fill(Qt::blue);
    h.b->setPicture(ButtonPicture::bitmap(a));
    h.b->setPictureHover(ButtonPicture::bitmap(b));
    // Entering replaces what Picture() itself returns, so the button has to remember the red
    // picture to restore it later.
    h.move({5, 5});
    EXPECT_EQ(h.b->Picture().image.pixel(0, 0), QColor(Qt::blue).rgb());
    EXPECT_TRUE(h.b->hoverTimerActive());
    // Moving away does not end the hover by itself; the tick on the next line finds the pointer
    // outside, restores the picture and stops the timer.
    h.move({300, 5});
    h.tick();
    EXPECT_EQ(h.b->Picture().image.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_FALSE(h.b->hoverTimerActive());
}

TEST(XpBsInput, TheRealTimerFindsThePointerGone)
{
    ButtonHost h;
    h.move({5, 5});
    // The position is changed without sending an event, so the button's own running timer is what
    // has to discover that the pointer left.
    h.svc.pointer.position = QPoint(-5000, -5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !h.b->IsHovering(); }, 2000));
    EXPECT_EQ(h.svc.log.back(), "MouseOut 0");
}

// A Click handler that deletes the button's window: the button must not
// touch itself afterwards (AddressSanitizer catches it when it does).
TEST(XpBsInput, ClickHandlerMayDeleteTheWindow)
{
    // ButtonHost is not used here because its window is a member and must not be deleted by a
    // handler. One set of services serves all three rounds, so the last loop checks the log of
    // every round.
    Services svc;
    // The three rounds reach Click by different routes: 0 by mouse, 1 by the space key, 2 by the
    // access key.
    for (int how = 0; how < 3; ++how) {
        auto* dlg = new QWidget;
        dlg->resize(200, 80);
        auto* ok = new XpBs(dlg, QStringLiteral("XpBs1"));
        ok->setGeometry(10, 10, 75, 25);
        ok->setButtonStyle(3);
        ok->setCaption(QStringLiteral("&OK"));
        // With an address set, a button that carried on after its Click handler would try to open
        // it, and that would show in the log.
        ok->setURL(QStringLiteral("http://example.org/"));
        QPointer<QWidget> alive(dlg);
        QObject::connect(ok, &XpBs::Click, [dlg] { delete dlg; });
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        if (how == 0) {
            sendMouse(ok, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
            sendMouse(ok, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
        } else if (how == 1) {
            sendKey(ok, QEvent::KeyPress, Qt::Key_Space);
            sendKey(ok, QEvent::KeyRelease, Qt::Key_Space);
        } else {
            QTest::keyClick(dlg, Qt::Key_O, Qt::AltModifier);
        }
        EXPECT_TRUE(alive.isNull()) << how;
        // Reached with a live window only if Click did not fire; it keeps a failed round from
        // leaking into the next.
        if (alive)
            delete dlg;
    }
    // No address was opened for a button that is gone.
    for (const std::string& line : svc.log)
        EXPECT_EQ(line.find("navigate"), std::string::npos) << line;
}

TEST(XpBsInput, ClickSoundComesFromTheProgramFolder)
{
    ButtonHost h;
    files::setProgramFolder(QStringLiteral("/opt/orvane-test-folder"));
    sendMouse(h.b, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    sendMouse(h.b, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    // The program folder is not part of the host and would outlast this test, so it is cleared as
    // soon as the click is done.
    files::setProgramFolder(QString());
    // The default name .\resources\click.wav loses its leading dot and has its backslashes turned
    // into slashes when it is joined to the folder. The file need not exist, since the sound
    // service just records the path.
    EXPECT_EQ(h.svc.sound.lastPath, QStringLiteral("/opt/orvane-test-folder/resources/click.wav"));
    // An absolute path passes through unchanged.
    EXPECT_EQ(programRelativePath(QStringLiteral("/abs/x.wav")), QStringLiteral("/abs/x.wav"));
}

// The default sound name, taken from the program folder, names our own
// short 16-bit click; with the real sound backend a click never holds the
// button up (no server: silent).
TEST(XpBsInput, ClickSoundShipsBesideTheProgramsAndPlaysQuickly)
{
    files::setProgramFolder(qEnvironmentVariable("ORVANE_BIN_DIR"));
    // The path has to be worked out while the folder is set; the next line clears it again.
    const QString path = programRelativePath(QStringLiteral(".\\resources\\click.wav"));
    files::setProgramFolder(QString());
    sound::WavData wav;
    ASSERT_TRUE(sound::readWav(path, wav)) << path.toStdString();
    EXPECT_GT(wav.frames(), 0);
    // The limit is a tenth of a second: 4410 frames at a rate of 44100.
    EXPECT_LT(wav.frames(), wav.sampleRate / 10); // a few milliseconds

    files::setProgramFolder(qEnvironmentVariable("ORVANE_BIN_DIR"));
    QWidget host;
    auto* b = new XpBs(&host);
    b->setGeometry(0, 0, 75, 25);
    host.show();
    QElapsedTimer t;
    t.start();
    // Five clicks share one limit of 1000 ms, so a click that waited for a slow sound to finish
    // would use it up. The clock starts after show(), which keeps window creation out of the
    // figure.
    for (int i = 0; i < 5; ++i) {
        sendMouse(b, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
        sendMouse(b, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    }
    files::setProgramFolder(QString());
    EXPECT_LT(t.elapsed(), 1000);
}

TEST(XpBsInput, NarrowButtonSnapsToTheMinimumSize)
{
    QWidget host;
    auto* b = new XpBs(&host);
    b->setButtonStyle(3);
    // Below the minimum width on purpose; the button has to correct its own size.
    b->resize(6, 25);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // At 15 twips to the pixel, 150 twips make 10 pixels.
    EXPECT_EQ(b->width(), 10); // 150 twips
    EXPECT_EQ(b->height(), 25);
    // The mask must be built for the corrected width of 10 and not for the requested 6, or part of
    // the button would be cut off.
    EXPECT_EQ(b->mask(), ctl::MakeXPRegion(10, 25));
}

} // namespace
