// The tweak program: its window over the seventeen rows, the session and
// top toolbars, the IE title dialog, the registry class and the tweak files.
#include "files/files.h"
#include "forms/ui_services.h"
#include "registry/reg_file.h"
#include "registry/registry.h"
#include "shell/process.h"
#include "shell/session.h"
#include "shell/shell.h"
#include "tweaks/form1.h"
#include "tweaks/form123.h"
#include "tweaks/ice_cream.h"
#include "tweaks/info_forms.h"
#include "tweaks/registry_routines.h"
#include "tweaks/tweak_table.h"
#include "tweaks/xtab.h"
#include "xpbs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zuruv;
using namespace orv::registry;
using orv::forms::MsgAnswer;
using orv::forms::MsgButtons;
using orv::forms::MsgIcon;

namespace {

// Folder with the built program and its tweak files, taken from the environment. It is empty when
// the variable is not set, and the tests that read those files then fail.
QString binDir() { return qEnvironmentVariable("ORVANE_BIN_DIR"); }

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// content has to check for it.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Objects released with deleteLater() go when their event is delivered. The tests run no event
// loop of their own, so they call this before checking that a window is gone.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Every value a tweak file sets is in the store, as the file has it.
void expectStoreHolds(const Store& store, const QString& regFile)
{
    // The expected values come from the tweak file itself, so the test follows a changed file
    // without edits. The assertions leave this helper alone on failure and let the calling test go
    // on.
    const ParseResult doc = parseRegFile(readAll(regFile));
    ASSERT_TRUE(doc.ok) << regFile.toStdString() << ": " << doc.error.toStdString();
    for (const KeySection& s : doc.document.sections)
        for (const ValueLine& vl : s.values) {
            Value v;
            // Looks up the values the file names and nothing more: other values in the store, left
            // by earlier tweaks, do not disturb the check.
            ASSERT_EQ(store.queryValue(s.root, s.path, vl.value.name, &v), ERROR_SUCCESS)
                << regFile.toStdString() << " " << vl.value.name.toStdString();
            EXPECT_EQ(v, vl.value) << regFile.toStdString();
        }
}

class TweakWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is built, so the folder is right both for its construction and for
        // the clicks that read tweak files later.
        orv::files::setProgramFolder(binDir());
        window = std::make_unique<Form123>(Store(storeFile()));
        window->onUnload = [this] { ++unloads; };
        // Records the name instead of ending a process, so that arming and pressing "Refresh
        // explorer.exe" does no harm to the desktop running the test.
        window->terminator = [this](const QString& name) { terminated.append(name); };
    }
    void TearDown() override
    {
        // The main window goes first, while the recording backends are still installed. Windows it
        // left open are closed next, and the pending deletions are carried out last, so that none
        // reaches the following test.
        window.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        flushDeletes();
        orv::files::setProgramFolder(QString());
    }
    // The path alone creates nothing: some tests rely on the file being absent until something is
    // written.
    QString storeFile() const { return dir.filePath(QStringLiteral("registry.reg")); }
    // Another store over the same file as the window's, so a test reads back what the window has
    // written.
    Store store() const { return Store(storeFile()); }

    QTemporaryDir dir;
    // Order matters in these pairs: the scope is declared after the object it points to and is
    // therefore destroyed before it.
    orv::forms::ScriptedUiServices ui;
    orv::forms::ScopedUiServices uiScope{&ui};
    orv::shell::RecordingShellBackend shell;
    orv::shell::ScopedBackend shellScope{&shell};
    orv::shell::RecordingSessionBackend session;
    orv::shell::ScopedSessionBackend sessionScope{&session};
    std::unique_ptr<Form123> window;
    QStringList terminated;
    int unloads = 0;
};

} // namespace

TEST_F(TweakWindow, EveryRowArmsAppliesAndUndoesItsTweak)
{
    const auto& table = tweakTable();
    // The loop below indexes rows directly, so a wrong count has to stop the test here.
    ASSERT_EQ(window->rows().size(), 17);
    int withUndo = 0;
    for (int i = 0; i < 17; ++i) {
        const Form123::Row& row = window->rows()[i];
        // Window rows and table rows match by index; the table is the source of the expected
        // captions, names and optional parts.
        const TweakRow& def = table[static_cast<size_t>(i)];
        SCOPED_TRACE(def.caption);
        EXPECT_EQ(row.check->text(), QString::fromUtf8(def.caption));
        EXPECT_EQ(row.check->objectName(), QString::fromLatin1(def.check));
        // The dot and the undo button are created just for rows whose definition has them, so code
        // using a row must allow for null in both.
        EXPECT_EQ(row.dot != nullptr, def.dot != Dot::None);
        EXPECT_EQ(row.undo != nullptr, def.undo != nullptr);
        EXPECT_EQ(row.zuruv->Caption(), QStringLiteral("Zuruv"));
        EXPECT_FALSE(row.zuruv->isEnabled());

        // Armed by one click, disarmed by the next.
        row.check->click();
        EXPECT_TRUE(row.zuruv->isEnabled());
        if (row.undo)
            EXPECT_TRUE(row.undo->isEnabled());
        row.check->click();
        EXPECT_FALSE(row.zuruv->isEnabled());
        if (row.undo)
            EXPECT_FALSE(row.undo->isEnabled());
        // The third click arms the row again, so that the apply and undo below run on an armed
        // row.
        row.check->click();

        // A row without a stem has no tweak file to merge, so just its arming is tested here. The
        // title row, which opens a dialog, has its own test.
        if (!def.stem)
            continue;
        ui.messages.clear();
        // Emitting the signal reaches the handler directly, without a mouse event and whatever the
        // enabled state.
        emit row.zuruv->Click();
        ASSERT_EQ(ui.messages.size(), 1u);
        // The text depends on the colour of the row's dot, so it is taken from the same function
        // for the row's own definition.
        EXPECT_EQ(ui.messages[0].text, zuruvMessage(def.dot));
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        EXPECT_EQ(ui.messages[0].title, kTitle);
        const QString stem = QString::fromLatin1(def.stem);
        expectStoreHolds(store(), binDir() + QLatin1Char('/') + stem + QStringLiteral(".reg"));

        ASSERT_TRUE(row.undo);
        ++withUndo;
        ui.messages.clear();
        emit row.undo->Click();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, undoMessage(def.dot));
        // The undo is checked against the same store, so its values must have replaced those the
        // tweak wrote a moment ago.
        expectStoreHolds(store(), binDir() + QStringLiteral("/UNDO - ") + stem + QStringLiteral(".reg"));
    }
    // Of the 17 rows, the title row alone has no stem, which leaves 16.
    EXPECT_EQ(withUndo, 16);
    // The shell opens no tweak file: the program merges them itself.
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(TweakWindow, TheTaskManagerRowNeedsNothingAndTheTitleRowOpensItsDialog)
{
    const Form123::Row& task = window->rows()[16];
    // Guards the fixed index: if the table is reordered, the test stops here instead of checking
    // another row's messages.
    ASSERT_STREQ(task.def->stem, "taskmanagerdisable");
    task.check->click();
    emit task.zuruv->Click();
    emit task.undo->Click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("You don't need to do anything for this tweak. It gets automaticly applied and it works directly."));
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("You don't need to do anything for this tweak. It gets automaticly undone and it works directly."));

    const Form123::Row& title = window->rows()[8];
    ASSERT_EQ(title.check->text(), QStringLiteral("Change IE6 title"));
    ui.messages.clear();
    title.check->click();
    emit title.zuruv->Click();
    // This row shows no message of its own; the dialog reports the result when its button is
    // pressed.
    EXPECT_TRUE(ui.messages.empty());
    frmIceCreamParlor* dialog = window->ieTitleDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Not modal, so the click handler returns at once and the test can go on while the dialog is
    // open.
    EXPECT_FALSE(dialog->isModal());
    // Its load made sure of the title's key.
    EXPECT_EQ(store().openKey(HKEY_CURRENT_USER, frmIceCreamParlor::kKeyPath), ERROR_SUCCESS);
}

TEST_F(TweakWindow, AMissingTweakFileSaysSoAndLeavesTheStore)
{
    QTemporaryDir empty;
    // The folder is changed after the window was built, so the window must find the tweak file at
    // the time of the click.
    orv::files::setProgramFolder(empty.path());
    const Form123::Row& row = window->rows()[15];
    ASSERT_STREQ(row.def->stem, "hideclock");
    row.check->click();
    emit row.zuruv->Click();
    emit row.undo->Click();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("The tweak could not be applied: ")));
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("hideclock.reg")));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(ui.messages[1].text.startsWith(QStringLiteral("The tweak could not be undone: ")));
    EXPECT_TRUE(ui.messages[1].text.contains(QStringLiteral("UNDO - hideclock.reg")));
    // A failed tweak must not even create an empty registry file.
    EXPECT_FALSE(QFile::exists(storeFile()));

    // A bad file changes nothing either.
    QFile bad(empty.filePath(QStringLiteral("hideclock.reg")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=dword:1\n\"y\"=oops\n");
    // Closed before the click, so that the text is on the disk when the window reads it.
    bad.close();
    ui.messages.clear();
    emit row.zuruv->Click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains(QStringLiteral("line 4"))) << ui.messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(storeFile()));
}

TEST_F(TweakWindow, SessionButtonsActOnlyWhileArmed)
{
    const char* captions[] = {"Refresh explorer.exe", "Log off", "Shut down", "Restart"};
    // The check boxes are numbered downwards while the buttons run upwards, so the pairing is
    // written out here.
    const char* checks[] = {"Check21", "Check20", "Check19", "Check18"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(window->sessionButton(i)->text(), QString::fromLatin1(captions[i]));
        EXPECT_EQ(window->sessionCheck(i)->objectName(), QString::fromLatin1(checks[i]));
        EXPECT_FALSE(window->sessionButton(i)->isEnabled());
    }
    EXPECT_EQ(window->sessionButton(1)->toolTip(), QStringLiteral("Log off to let the tweaks with a yellow dot work"));
    // Shown so that the mouse clicks are real ones; a disabled button ignores them, which is what
    // the first round proves.
    window->show();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(window->sessionButton(i), Qt::LeftButton);
    EXPECT_TRUE(session.calls.isEmpty());
    EXPECT_TRUE(terminated.isEmpty());

    for (int i = 0; i < 4; ++i) {
        window->sessionCheck(i)->click();
        // Button 0 goes to the terminator with a process name. Buttons 1 to 3 go to the session
        // backend, and its recorded order must match the order of the clicks.
        QTest::mouseClick(window->sessionButton(i), Qt::LeftButton);
    }
    EXPECT_EQ(terminated, QStringList{QStringLiteral("explorer.exe")});
    using orv::shell::SessionEnd;
    EXPECT_EQ(session.calls, (QList<SessionEnd>{SessionEnd::LogOff, SessionEnd::ShutDown, SessionEnd::Restart}));
    // Success is silent: a message appears just when a request fails.
    EXPECT_TRUE(ui.messages.empty());

    // Refused: its message; a failing terminator: the Part's message.
    session.answer = {false, QStringLiteral("Access denied")};
    // The buttons are still armed from the loop above, so using one does not disarm it.
    QTest::mouseClick(window->sessionButton(2), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Could not shut down: Access denied"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Critical);
    QTest::mouseClick(window->sessionButton(1), Qt::LeftButton);
    QTest::mouseClick(window->sessionButton(3), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text, QStringLiteral("Could not log off: Access denied"));
    EXPECT_EQ(ui.messages[2].text, QStringLiteral("Could not restart: Access denied"));
    // Replaces the recording terminator with one that throws. The window must catch the exception
    // and show its own fixed text, which does not include the exception's.
    window->terminator = [](const QString&) { throw std::runtime_error("no process list"); };
    QTest::mouseClick(window->sessionButton(0), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].text, QStringLiteral("Unable to refresh explorer.exe. Try it with Windows Task Manager."));

    // Disarmed again.
    window->sessionCheck(2)->click();
    const auto before = session.calls.size();
    QTest::mouseClick(window->sessionButton(2), Qt::LeftButton);
    // Counted against a figure taken after disarming, so the earlier calls do not matter.
    EXPECT_EQ(session.calls.size(), before);
}

TEST_F(TweakWindow, TopToolbarOpensTheStoreOnlyAfterYes)
{
    window->show();
    EXPECT_EQ(window->toolButton(0)->toolTip(), QStringLiteral("Registry Editor"));
    EXPECT_EQ(window->toolButton(1)->toolTip(), QStringLiteral("Help"));
    EXPECT_EQ(window->toolButton(2)->toolTip(), QStringLiteral("About"));
    // The answer is queued before the click because the question is asked while the click is
    // handled.
    ui.queueAnswer(MsgAnswer::No);
    QTest::mouseClick(window->toolButton(0), Qt::LeftButton);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("WARNING: With this button the Registry Editor will be opened.")));
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(shell.calls.isEmpty());

    ui.queueAnswer(MsgAnswer::Yes);
    QTest::mouseClick(window->toolButton(0), Qt::LeftButton);
    ASSERT_EQ(shell.calls.size(), 1);
    // The target is the program's own registry file, opened with its folder as the working folder.
    EXPECT_EQ(shell.calls[0].target, storeFile());
    EXPECT_EQ(shell.calls[0].workingFolder, dir.path());
    // No tweak has been applied in this test, so the file with its header line must have been made
    // for the opening.
    EXPECT_TRUE(readAll(storeFile()).startsWith("REGEDIT4\n"));

    QTest::mouseClick(window->toolButton(1), Qt::LeftButton);
    ASSERT_EQ(shell.calls.size(), 2);
    // Help goes straight to the shell, with no answer queued for it.
    EXPECT_EQ(shell.calls[1].target, binDir() + QStringLiteral("/tweakorvanehelpen.chm"));
}

TEST_F(TweakWindow, LayoutStandsAtItsTwipsPlaces)
{
    EXPECT_EQ(window->windowTitle(), kTitle);
    EXPECT_EQ(window->size(), QSize(656, 373));
    // The tab controls overlap by one pixel: the first ends at 53 + 161 = 214 and the second
    // starts at 213. Both reach one pixel past the window's width of 656.
    EXPECT_EQ(window->XTab1()->geometry(), QRect(0, 53, 657, 161));
    EXPECT_EQ(window->XTab2()->geometry(), QRect(0, 213, 657, 161));
    EXPECT_EQ(window->XTab1()->currentIndex(), 0);
    EXPECT_EQ(window->XTab2()->currentIndex(), 0);
    EXPECT_EQ(window->XTab1()->caption(2), QStringLiteral("Internet Explorer"));
    EXPECT_EQ(window->XTab2()->caption(2), QStringLiteral("Windows Task Manager"));
    // Rows in the tab control's coordinates, the strip included.
    auto inTab = [](QWidget* w, XTab* tab) { return QRect(w->mapTo(tab, QPoint(0, 0)), w->size()); };
    const Form123::Row& third = window->rows()[2];
    EXPECT_EQ(inTab(third.check, window->XTab1()), QRect(8, 104, 369, 25));
    // The dot lies on top of the check box, which runs from 8 to 377, and covers 360 to 376 near
    // its right end.
    EXPECT_EQ(inTab(third.dot, window->XTab1()), QRect(360, 112, 16, 16));
    EXPECT_EQ(inTab(third.zuruv, window->XTab1()), QRect(384, 104, 129, 25));
    EXPECT_EQ(inTab(third.undo, window->XTab1()), QRect(520, 104, 129, 25));
    EXPECT_EQ(third.check->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(inTab(window->File(), window->XTab1()), QRect(26, 88, 329, 17));
    EXPECT_EQ(window->File()->text(), QStringLiteral("Click here for important information!"));
    EXPECT_TRUE(window->File()->font().bold());
    // Measured from the window's corner, because the button's own position is relative to its
    // parent.
    EXPECT_EQ(window->sessionButton(0)->mapTo(window.get(), QPoint(0, 0)), QPoint(24, 27));
    EXPECT_EQ(window->sessionButton(0)->width(), 153);
    EXPECT_EQ(window->toolButton(2)->geometry(), QRect(56, 0, 25, 25));

    // Only the selected tab's rows are shown.
    window->show();
    // isVisible() is false for a child until its window is shown, so these checks have to come
    // after show().
    EXPECT_TRUE(window->rows()[0].check->isVisible());
    EXPECT_FALSE(window->rows()[3].check->isVisible());
    // Clicks the middle of the second tab's caption, so the strip's hit test is covered as well as
    // the change of page.
    QTest::mouseClick(window->XTab1(), Qt::LeftButton, {}, window->XTab1()->tabRect(1).center());
    EXPECT_EQ(window->XTab1()->currentIndex(), 1);
    EXPECT_FALSE(window->rows()[0].check->isVisible());
    EXPECT_TRUE(window->rows()[3].check->isVisible());
}

TEST_F(TweakWindow, InformationLabelsShowTheirWindows)
{
    window->show();
    QTest::mouseClick(window->File(), Qt::LeftButton);
    // Asserted before use, because the window is reached through a pointer.
    ASSERT_TRUE(window->form2());
    EXPECT_TRUE(window->form2()->isVisible());
    EXPECT_EQ(window->form2()->labels().size(), 6);
    EXPECT_EQ(window->form2()->labels()[1]->text(), QStringLiteral("* It removes \"Log Off\" from the Start menu"));
    EXPECT_TRUE(window->form2()->labels()[1]->font().bold());
    EXPECT_FALSE(window->form2()->labels()[0]->font().bold());
    QTest::mouseClick(window->Label2(), Qt::LeftButton);
    ASSERT_TRUE(window->form3());
    EXPECT_EQ(window->form3()->labels().size(), 5);
    EXPECT_EQ(window->form3()->windowTitle(), kTitle);
    // Opening the second information window must leave the first one open.
    EXPECT_TRUE(window->form2()->isVisible());
}

TEST_F(TweakWindow, ClosingEndsThisInstanceAndItsWindowsOnly)
{
    // Another copy of the program, running beside this one.
    QTemporaryDir config;
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Gives the other copy its own settings folder, apart from the user's and from this test's.
    // The offscreen platform above lets it run without a display.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    other.setProcessEnvironment(env);
    other.start(binDir() + QStringLiteral("/tweakorvane"), {});
    ASSERT_TRUE(other.waitForStarted());
    // The real routine takes the place of the recording one. If closing the window ended processes
    // by name, the other copy would now really be hit and the checks below would see it.
    window->terminator = [](const QString& name) { orv::shell::terminateByExeName(name); };

    window->show();
    QTest::mouseClick(window->File(), Qt::LeftButton);
    QPointer<InfoForm> info = window->form2();
    ASSERT_TRUE(info && info->isVisible());
    window->close();
    // The unload callback must run exactly once for one close, although an information window is
    // open too.
    EXPECT_EQ(unloads, 1);
    // Accepts both outcomes, a hidden window or one already deleted; the QPointer is null in the
    // second case.
    EXPECT_FALSE(info && info->isVisible());
    // Waits up to 300 ms for the other copy to end. False means that it did not, which is the
    // wanted result.
    EXPECT_FALSE(other.waitForFinished(300));
    EXPECT_EQ(other.state(), QProcess::Running);
    // The copy has to be ended and waited for before its QProcess object is destroyed.
    other.kill();
    other.waitForFinished();
}

TEST_F(TweakWindow, TheTitleDialogStoresTheTitleAndCloses)
{
    struct Case {
        QString text;
    };
    for (const QString& text : {QStringLiteral("My browser"), QString()}) {
        // Made with new and not deleted here: the dialog releases itself once its button has been
        // handled, and the QPointer shows when it is gone.
        auto* dialog = new frmIceCreamParlor(store());
        QPointer<frmIceCreamParlor> alive(dialog);
        dialog->show();
        // This holds on the second pass too, when "My browser" is already stored: the dialog
        // starts from this fixed text, not from the stored title.
        EXPECT_EQ(dialog->txtNewStartPage()->text(), QStringLiteral("Microsoft Internet Explorer"));
        EXPECT_EQ(dialog->size(), QSize(339, 31));
        EXPECT_EQ(dialog->cmdWriteRemote()->Caption(), QStringLiteral("Zuruv"));
        dialog->txtNewStartPage()->setText(text);
        ui.messages.clear();
        emit dialog->cmdWriteRemote()->Click();
        flushDeletes();
        EXPECT_FALSE(alive);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
        Value v;
        ASSERT_EQ(store().queryValue(HKEY_CURRENT_USER, frmIceCreamParlor::kKeyPath, QStringLiteral("Window Title"), &v),
                  ERROR_SUCCESS);
        EXPECT_EQ(v.type, REG_SZ);
        EXPECT_EQ(v.data, textData(text)); // an empty title is its NUL alone
    }

    // A store that cannot take it: the failure text, and the dialog goes.
    QFile broken(storeFile());
    // Adds a line to the file the passes above wrote, so a store that was good until now can no
    // longer be parsed.
    ASSERT_TRUE(broken.open(QIODevice::Append));
    broken.write("not registry text\n");
    broken.close();
    auto* dialog = new frmIceCreamParlor(store());
    QPointer<frmIceCreamParlor> alive(dialog);
    dialog->show();
    // Cleared after show(), so that the single message counted below belongs to the click.
    ui.messages.clear();
    emit dialog->cmdWriteRemote()->Click();
    flushDeletes();
    EXPECT_FALSE(alive);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Failed to change the title"));
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Exclamation);
}

// Runs the registry class against a temporary store, with Software\Orvane under the current user
// as its key. SetUp() sets the three parts but does not create the key. The members build on each
// other in order: folder, store, class.
class RegistryClass : public ::testing::Test {
protected:
    void SetUp() override
    {
        reg.setHkey(HKEY_CURRENT_USER);
        reg.setKeyRoot(QStringLiteral("Software"));
        reg.setSubkey(QStringLiteral("Orvane"));
    }
    QTemporaryDir dir;
    Store store{dir.filePath(QStringLiteral("registry.reg"))};
    RegistryRoutines reg{store};
};

TEST_F(RegistryClass, ReadsAndWritesEveryTypeAsThePartSays)
{
    // With neither root nor subkey set, the path is the joining backslash alone, which CreateKey()
    // below refuses with an empty text.
    RegistryRoutines empty{store};
    EXPECT_EQ(empty.keyPath(), QStringLiteral("\\"));
    EXPECT_EQ(reg.keyPath(), QStringLiteral("Software\\Orvane"));
    EXPECT_FALSE(reg.KeyExists());
    EXPECT_FALSE(reg.SetRegistryValue(QStringLiteral("x"), 1, 4)); // the key does not open
    // The result is the status code as text: "0" for success.
    EXPECT_EQ(reg.CreateKey(), QStringLiteral("0"));
    EXPECT_TRUE(reg.KeyExists());
    EXPECT_EQ(empty.CreateKey(), QString()); // a lone backslash is no key

    // The last argument is the registry type number. The value is converted to fit it, so the text
    // "42" can be stored as a number.
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("Text"), QStringLiteral("hello"), 1));
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("Num"), QStringLiteral("42"), 4));
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("Neg"), -5, 4));
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("Bin"), QByteArray("\x00\x0a\xff", 3), 3));
    // A multi-string is passed as one text in which a NUL ends each part. Reading drops the last
    // NUL and keeps the one between "a" and "b".
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("Multi"), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") + QChar(u'\0'), 7));
    EXPECT_TRUE(reg.SetRegistryValue(QStringLiteral("EmptyFirst"), QString(QChar(u'\0')) + QStringLiteral("b") + QChar(u'\0'), 7));
    // An unsupported type and a text that is no number are both refused, so no value is written
    // for either.
    EXPECT_FALSE(reg.SetRegistryValue(QStringLiteral("Odd"), 1, 11));
    EXPECT_FALSE(reg.SetRegistryValue(QStringLiteral("BadNum"), QStringLiteral("abc"), 4));

    // Written as "Text" and read as "text": value names are found without regard to case.
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("text")), QVariant(QStringLiteral("hello")));
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Num")).toInt(), 42);
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Neg")).toInt(), -5);
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Bin")).toByteArray(), QByteArray("\x00\x0a\xff", 3));
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Multi")).toString(), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"));
    // A multi-string that starts with a NUL counts as empty, so the caller's default comes back
    // even though "b" follows.
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("EmptyFirst"), QStringLiteral("dflt")).toString(), QStringLiteral("dflt"));
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Missing"), QStringLiteral("dflt")).toString(), QStringLiteral("dflt"));
    // Without a default, a missing value gives an invalid QVariant, which can be told apart from
    // an empty text.
    EXPECT_FALSE(reg.GetRegistryValue(QStringLiteral("Missing")).isValid());
    EXPECT_FALSE(reg.GetRegistryValue(QStringLiteral("Odd")).isValid());

    // Only a terminating NUL goes from a string.
    ASSERT_EQ(store.setValue(HKEY_CURRENT_USER, reg.keyPath(), {QStringLiteral("Raw"), REG_SZ, QByteArray("ab\0c", 4)}), 0);
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Raw")).toString(), QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("c"));
    // Set before the value is read, because the variables are expanded on reading. A name with no
    // variable behind it stays as it stands, percent signs included.
    qputenv("ORVANE_REG_TEST", "there");
    ASSERT_EQ(store.setValue(HKEY_CURRENT_USER, reg.keyPath(),
                             {QStringLiteral("Exp"), REG_EXPAND_SZ, textData(QStringLiteral("%ORVANE_REG_TEST%/%NOT_SET_ANYWHERE%"))}),
              0);
    EXPECT_EQ(reg.GetRegistryValue(QStringLiteral("Exp")).toString(), QStringLiteral("there/%NOT_SET_ANYWHERE%"));

    const Collection values = reg.EnumRegistryValues(HKEY_CURRENT_USER, reg.keyPath());
    // An entry pairs a name with a list of that name and the value as text. Element 1 is the text,
    // and an unknown name gives an invalid QVariant.
    auto item = [&](const QString& name) {
        for (const auto& p : values)
            if (p.first == name)
                return p.second.toList().value(1);
        return QVariant();
    };
    // The enumeration makes display texts: bytes become upper-case hex pairs with spaces, and the
    // parts of a multi-string are joined with commas.
    EXPECT_EQ(item(QStringLiteral("Bin")).toString(), QStringLiteral("00 0A FF"));
    EXPECT_EQ(item(QStringLiteral("Multi")).toString(), QStringLiteral("a,b"));
    EXPECT_EQ(item(QStringLiteral("Text")).toString(), QStringLiteral("hello"));
    // "Text" was the first value stored and comes first, so the values are not sorted by name;
    // "Bin" would lead then.
    EXPECT_EQ(values.first().second.toList().value(0).toString(), QStringLiteral("Text"));
    EXPECT_TRUE(reg.EnumRegistryValues(HKEY_CURRENT_USER, QStringLiteral("Nowhere")).isEmpty());

    EXPECT_EQ(reg.DeleteValue(QStringLiteral("Text")), 0);
    // Deleting the same value twice gives 2, the Windows code for something not found.
    EXPECT_EQ(reg.DeleteValue(QStringLiteral("Text")), 2);
    QString withNul = QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd");
    // Cuts at the first NUL, unlike the reading of "Raw" above, which keeps what follows a NUL in
    // the middle.
    EXPECT_EQ(RegistryRoutines::TrimNull(withNul), QStringLiteral("ab"));
    QString plain = QStringLiteral("plain");
    EXPECT_EQ(RegistryRoutines::TrimNull(plain), QStringLiteral("plain"));
}

TEST_F(RegistryClass, KeysRemoteMembersAndForm1)
{
    // The path is relative to the key root Software, and the missing parent Orvane is created
    // along with Child.
    ASSERT_EQ(reg.CreateKey(QStringLiteral("Orvane\\Child")), QStringLiteral("0"));
    // A key that still has a subkey is not deleted and gives 5, the Windows code for access
    // denied. The child has to go first, as it does further down.
    EXPECT_EQ(reg.DeleteKey(QStringLiteral("Orvane")), 5);
    EXPECT_EQ(reg.DeleteKey(QStringLiteral("Missing")), 2);
    const Collection keys = reg.EnumRegistryKeys(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"));
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].first, QStringLiteral("Child"));
    EXPECT_EQ(keys[0].second.toString(), QStringLiteral("Child"));
    EXPECT_EQ(reg.EnumRegistryKeys(HKEY_CURRENT_USER, QString()).size(), 1); // the root itself
    EXPECT_EQ(reg.DeleteKey(QStringLiteral("Orvane\\Child")), 0);

    EXPECT_EQ(modFolderBrowse::LocalMachineName(nullptr), QString());
    // An empty machine name means the local store, so this pair works like the plain calls.
    // Another machine's name is refused: writing gives false, and reading gives the text "Error!"
    // instead of an invalid value.
    EXPECT_TRUE(reg.WriteRemoteRegistryValue(QString(), HKEY_CURRENT_USER, QStringLiteral("R"), QStringLiteral("v"), 1));
    EXPECT_EQ(reg.ReadRemoteRegistryValue(QString(), HKEY_CURRENT_USER, QStringLiteral("R")).toString(), QStringLiteral("v"));
    EXPECT_FALSE(reg.WriteRemoteRegistryValue(QStringLiteral("OTHERPC"), HKEY_CURRENT_USER, QStringLiteral("R"), QStringLiteral("v"), 1));
    EXPECT_EQ(reg.ReadRemoteRegistryValue(QStringLiteral("OTHERPC"), HKEY_CURRENT_USER, QStringLiteral("R")).toString(),
              QStringLiteral("Error!"));
    // Type 99 is not supported, and in the next call the key does not exist; both give false.
    EXPECT_FALSE(reg.WriteRemoteRegistryValue(QString(), HKEY_CURRENT_USER, QStringLiteral("R"), 1, 99));
    EXPECT_FALSE(reg.WriteRemoteRegistryValue(QString(), HKEY_CURRENT_USER, QStringLiteral("R"), 1, 4,
                                              QStringLiteral("Software\\Missing")));

    Form1 form(store);
    EXPECT_FALSE(form.isVisible());
    // The type follows from the kind of value passed: an integer becomes a DWORD and a text a
    // string. The key must exist, otherwise the result is 2.
    EXPECT_EQ(form.RegValueSet(HKEY_CURRENT_USER, QStringLiteral("Software\\Missing"), QStringLiteral("v"), 1), 2);
    EXPECT_EQ(form.RegValueSet(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("n"), 1000), 0);
    EXPECT_EQ(form.RegValueSet(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("t"), QStringLiteral("abc")), 0);
    // A fractional number returns 0 but stores nothing, as the last query of this test shows with
    // its 2. Callers cannot take 0 as proof of a write.
    EXPECT_EQ(form.RegValueSet(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("d"), 1.5), 0);
    Value v;
    ASSERT_EQ(store.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("n"), &v), 0);
    EXPECT_EQ(v.type, REG_DWORD);
    // 1000 is 0x3E8, stored with the lowest byte first: e8 03 00 00.
    EXPECT_EQ(v.data, QByteArray("\xe8\x03\x00\x00", 4));
    ASSERT_EQ(store.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("t"), &v), 0);
    EXPECT_EQ(v.data, QByteArray("abc\0", 4)); // the NUL counted
    EXPECT_EQ(store.queryValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Orvane"), QStringLiteral("d"), &v), 2);
}

TEST(TweakFiles, ThirtyTwoCanonicalFilesAndEachUndoRestoresWhatItsTweakSets)
{
    const QString bin = binDir();
    int files = 0;
    for (const TweakRow& row : tweakTable()) {
        // The title row has no files; its dialog writes the value directly.
        if (!row.stem)
            continue;
        const QString stem = QString::fromLatin1(row.stem);
        // Index 0 is the tweak and index 1 its undo, here and in the parsed pair below.
        const QString paths[] = {zuruvFile(bin, stem), undoFile(bin, stem)};
        ParseResult parsed[2];
        for (int i = 0; i < 2; ++i) {
            const QByteArray bytes = readAll(paths[i]);
            // Catches a missing file as well, since readAll() returns an empty array for it.
            ASSERT_FALSE(bytes.isEmpty()) << paths[i].toStdString();
            ++files;
            parsed[i] = parseRegFile(bytes);
            ASSERT_TRUE(parsed[i].ok) << paths[i].toStdString();
            // Parsing and writing must give back the same bytes, so a tweak file edited by hand
            // has to keep the writer's own layout.
            EXPECT_EQ(writeRegFile(parsed[i].document), bytes) << paths[i].toStdString() << " is not canonical";
            EXPECT_FALSE(parsed[i].document.sections.empty());
        }
        // The undo file names the same values.
        ASSERT_EQ(parsed[0].document.sections.size(), parsed[1].document.sections.size()) << row.stem;
        for (size_t s = 0; s < parsed[0].document.sections.size(); ++s) {
            const KeySection& a = parsed[0].document.sections[s];
            const KeySection& b = parsed[1].document.sections[s];
            EXPECT_EQ(a.root, b.root);
            EXPECT_EQ(a.path, b.path);
            ASSERT_EQ(a.values.size(), b.values.size()) << row.stem;
            for (size_t k = 0; k < a.values.size(); ++k)
                EXPECT_EQ(a.values[k].value.name, b.values[k].value.name) << row.stem;
        }
    }
    // 16 rows with a stem, two files each.
    EXPECT_EQ(files, 32);
    // These names are spelled out in mixed case, which matters on file systems that tell upper
    // from lower case.
    EXPECT_TRUE(QFile::exists(bin + QStringLiteral("/IE6fullscreen.reg")));
    EXPECT_TRUE(QFile::exists(bin + QStringLiteral("/UNDO - downloadmorethantwofilesIE6.reg")));
}
