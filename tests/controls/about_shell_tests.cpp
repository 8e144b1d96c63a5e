// The About boxes, ShellOpen and SetOnTop.
#include "about.h"
#include "control_harness.h"
#include "shell_open.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using namespace orv;
using namespace orv::test;

namespace {

// deleteLater only posts an event, and no event loop runs between the steps of these tests.
// Sending the pending DeferredDelete events for all receivers destroys closed boxes at once, so
// that a QPointer to them turns null before it is checked.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// What one program's About box must look like. The sizes are in pixels and the texts are UTF-8,
// which is why the checks convert them with fromUtf8.
struct AboutCase {
    Program program;
    const char* title;
    const char* descriptionStart;
    QSize clientPx;
    QRect okPx;
    const char* okName;
};

std::string programName(Program p)
{
    // Indexed by the enumerator's value, so the order here must follow that of Program, and a new
    // program needs a new entry or the lookup runs past the end. The names become part of the test
    // names, where GoogleTest accepts only letters, digits and underscores and wants each one to
    // be unique.
    static const char* names[] = {"Paint", "Text", "Audio", "Tweak", "Launcher"};
    return names[static_cast<int>(p)];
}

class AboutBoxes : public ::testing::TestWithParam<AboutCase> {};

TEST_P(AboutBoxes, ShowTitleDescriptionAndGeometry)
{
    const AboutCase& c = GetParam();
    // Created before the box, so that the sound of the OK button lands in this log and not in a
    // real sound backend.
    Services svc;
    frmAbout* box = frmAbout::showAbout(c.program);
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(box->titleLabel()->text(), QString::fromUtf8(c.title));
    // Only the beginning is compared; the rest of the description can change without touching the
    // table.
    EXPECT_TRUE(box->descriptionLabel()->text().startsWith(QString::fromUtf8(c.descriptionStart)));
    EXPECT_TRUE(box->descriptionLabel()->wordWrap());
    EXPECT_EQ(box->size(), c.clientPx);
    // Equal minimum and maximum sizes are what keep the user from resizing the box.
    EXPECT_EQ(box->minimumSize(), box->maximumSize());
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(box->iconBox()->geometry(), QRect(8, 8, 32, 32));
    EXPECT_FALSE(box->windowIcon().isNull());
    EXPECT_EQ(box->titleLabel()->geometry().topLeft(), QPoint(48, 8));
    EXPECT_EQ(box->descriptionLabel()->geometry().topLeft(), QPoint(48, 32));
    EXPECT_TRUE(box->titleLabel()->font().bold());
    EXPECT_DOUBLE_EQ(box->titleLabel()->font().pointSizeF(), 14.25);
    EXPECT_DOUBLE_EQ(box->descriptionLabel()->font().pointSizeF(), 9.75);
    XpBs* ok = box->okButton();
    EXPECT_EQ(ok->objectName(), QString::fromUtf8(c.okName));
    EXPECT_EQ(ok->Caption(), QStringLiteral("OK"));
    EXPECT_EQ(ok->ButtonStyle(), 3);
    EXPECT_EQ(ok->MousePointer(), 99);
    EXPECT_EQ(ok->geometry(), c.okPx);

    // Shown again while open: the same box, brought forward.
    EXPECT_EQ(frmAbout::showAbout(c.program), box);

    // OK closes and destroys it; the next About makes a new one.
    QPointer<frmAbout> alive(box);
    // Press and release at the same point inside the button make one full click. The box is not
    // gone when the release returns, only after the deferred deletes are flushed.
    sendMouse(ok, QEvent::MouseButtonPress, Qt::LeftButton, {5, 5});
    sendMouse(ok, QEvent::MouseButtonRelease, Qt::LeftButton, {5, 5});
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
    // The lookup must forget a destroyed box; otherwise the next showAbout would hand out a
    // dangling pointer.
    EXPECT_EQ(frmAbout::instance(c.program), nullptr);
    // The whole log is compared, so the click must play one sound and start nothing else, such as
    // a shell call or a navigation.
    EXPECT_EQ(svc.log, (Log{"sound click.wav"}));
}

// One row for each program, named after it through programName. The boxes differ in size and in
// the object name of the OK button, while the positions of icon, title and description are the
// same for all and stand in the test body.
INSTANTIATE_TEST_SUITE_P(
    Programs, AboutBoxes,
    ::testing::Values(AboutCase{Program::Paint, "Zuvov Orvane 1.3", "Zuvov Orvane is a drawing program.", {434, 263},
                                {48, 232, 113, 25}, "XpBs1"},
                      AboutCase{Program::Text, "Text Orvane 1.3", "Text Orvane is an advanced text editor.", {455, 263},
                                {48, 232, 120, 25}, "XpBs1"},
                      AboutCase{Program::Audio, "Audio Orvane 1.3",
                                "Audio Orvane is an audio player that plays MP3, WAV, WMA, OGG, MP2 & MP1.", {421, 254},
                                {48, 224, 113, 25}, "BtnEnh1"},
                      AboutCase{Program::Tweak, "Zuruv Orvane 1.3",
                                "Zuruv Orvane is an advanced tweaking program to make Windows to your own wishes. It "
                                "contains much options which make Windows easier, nicer, more usefull, quicker",
                                {438, 255}, {48, 224, 113, 25}, "BtnEnh1"},
                      AboutCase{Program::Launcher, "Orvane Studio 1.3",
                                "Orvane Studio is the AutoRun program in this package.", {391, 246},
                                {48, 216, 120, 25}, "XpBs1"}),
    [](const ::testing::TestParamInfo<AboutCase>& info) { return programName(info.param.program); });

TEST(AboutBox, CloseBoxDestroysItAndTheLauncherStaysOutOfTheTaskBar)
{
    frmAbout* box = frmAbout::showAbout(Program::Launcher);
    // Qt::Tool is made of several bits, some of which ordinary windows also carry. The masked
    // value is therefore compared with the whole of Qt::Tool; a plain non-zero test would be true
    // for any top-level window.
    EXPECT_EQ((box->windowFlags() & Qt::Tool), Qt::Tool);
    QPointer<frmAbout> alive(box);
    box->close();
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
    frmAbout* paint = frmAbout::showAbout(Program::Paint);
    EXPECT_NE((paint->windowFlags() & Qt::Tool), Qt::Tool);
    // An open box stays registered for its program, so it is closed and flushed here; a later test
    // would otherwise be given this one instead of a new box.
    paint->close();
    flushDeletes();
}

TEST(ShellOpen, WorkingFolderIsTheTextBeforeTheLastSeparator)
{
    // The separator itself is dropped, so "C:\setup.exe" gives "C:" and "/setup.sh", whose only
    // separator comes first, gives an empty text. Names without a separator give "/", and so do
    // the web and mail addresses, even though the web address contains slashes.
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\app\\help.chm", "C:\\Program Files\\app"},
        {"C:\\setup.exe", "C:"},
        {"/opt/orvane/help/index.html", "/opt/orvane/help"},
        {"/setup.sh", ""},
        {"http://www.example.org/help/index.html", "/"},
        {"mailto:someone@example.org", "/"},
        {"help.html", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShellWorkingFolder(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
}

TEST(ShellOpen, OpensThroughTheShellAndAsksForTheOwnerFirst)
{
    Services svc;
    // The paint program's owner: its About box, made hidden when missing.
    setShellOwnerProvider([] { return frmAbout::instance(Program::Paint, true); });
    // The call asks the provider for an owner window, and that request is what creates the hidden
    // Paint box checked below.
    ShellOpen(QStringLiteral("/opt/orvane/Help/Zuvov Help.html"));
    // The provider outlives the call, so it is taken out again; later ShellOpen calls would
    // otherwise go on creating Paint boxes.
    setShellOwnerProvider({});
    EXPECT_EQ(svc.log, (Log{"shell open /opt/orvane/Help/Zuvov Help.html in [/opt/orvane/Help]"}));
    // Without the second argument instance only looks up and creates nothing, so a result here
    // proves that the provider ran.
    frmAbout* hidden = frmAbout::instance(Program::Paint);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
    // Help > About then only shows it.
    EXPECT_EQ(frmAbout::showAbout(Program::Paint), hidden);
    EXPECT_TRUE(hidden->isVisible());
    hidden->close();
    flushDeletes();
}

TEST(SetOnTop, ThreeBehavioursOfTheFlag)
{
    QWidget w;
    w.setGeometry(100, 100, 120, 80);
    SetOnTop(&w, kOnTopTrue);
    EXPECT_TRUE(w.isVisible()); // a hidden window is shown
    EXPECT_TRUE(shell::isTopmost(&w));
    EXPECT_EQ(w.geometry(), QRect(100, 100, 120, 80));
    SetOnTop(&w, 1); // neither True nor False: the top of its own band
    EXPECT_TRUE(shell::isTopmost(&w));
    SetOnTop(&w, kOnTopFalse);
    EXPECT_FALSE(shell::isTopmost(&w));
    // The same rule from the other side: a value that is neither flag leaves a window that is not
    // topmost as it is, just as 1 left a topmost one topmost.
    SetOnTop(&w, 5);
    EXPECT_FALSE(shell::isTopmost(&w));
    // Changing the stacking order must not move or resize the window.
    EXPECT_EQ(w.geometry(), QRect(100, 100, 120, 80));
    SetOnTop(nullptr, kOnTopTrue); // nothing to place
}

} // namespace
