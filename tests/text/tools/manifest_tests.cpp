// The manifest class: its texts, the bound controls and the switch.

#include "mainwindow/frame_harness.h"

#include "classes/cls_manifestation.h"
#include "classes/cls_os.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

using namespace texttest;

namespace {

// Version source with a fixed answer, so a test can pose as a chosen Windows version on whatever
// machine it runs. The extended query reports nothing, which leaves the basic record and
// tabletPC() as the answers to work from.
class FakeXp : public VersionProvider {
public:
    explicit FakeXp(int major, int minor) { record = VersionRecord{major, minor, 2600, 2, QString()}; }
    VersionRecord record;
    std::optional<VersionRecord> basic() override { return record; }
    std::optional<ExtendedVersionRecord> extended() override { return std::nullopt; }
    bool tabletPC() override { return false; }
};

// Installs a provider for the length of a block. The destructor sets null and not the provider
// that was there before, so these scopes must not be nested. The provider is held by plain pointer
// and has to be declared before the scope, so that it is destroyed after it.
struct ScopedVersion {
    explicit ScopedVersion(VersionProvider* p) { setVersionProvider(p); }
    ~ScopedVersion() { setVersionProvider(nullptr); }
};

// The expected text is compared character for character, so the two spaces after the first
// assemblyIdentity and the CRLF line ends count. There is no line end after the closing tag; the
// file that Action() writes has one more, and its test adds it.
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\r\n"
    "<assemblyIdentity  type=\"win32\" processorArchitecture=\"*\" version=\"1.0.0.0\" "
    "name=\"Text Orvane 1.3.Text Orvane 1.3.textorvane\"/>\r\n"
    "<description>Text Orvane 1.3</description>\r\n"
    "<dependency>\r\n"
    "<dependentAssembly>\r\n"
    "<assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\" "
    "language=\"*\" processorArchitecture=\"*\"\r\n"
    "publicKeyToken=\"6595b64144ccf1df\"/>\r\n"
    "</dependentAssembly>\r\n"
    "</dependency>\r\n"
    "</assembly>";

TEST(Manifest, GoldenTexts)
{
    // No harness and no version provider are set up here, so these texts must come out without
    // either.
    ClsManifestation m;
    EXPECT_EQ(m.identityName(), QStringLiteral("Text Orvane 1.3.Text Orvane 1.3.textorvane"));
    EXPECT_EQ(m.ManifestText(), QString::fromLatin1(kManifest));
    // The rule of 55 underscores runs straight into CUSTOMISATION with no line end between them.
    // The three labels are padded to 11 characters, the length of DESCRIPTION, so their colons
    // line up.
    EXPECT_EQ(m.DemoDisplayManifest(),
              QString::fromLatin1(kManifest) + QStringLiteral("\r\n\r\n") + QString(55, u'_') +
                  QStringLiteral("CUSTOMISATION\r\n       NAME: Text Orvane 1.3.Text Orvane 1.3.textorvane\r\n"
                                 "    VERSION: 1.0.0.0\r\nDESCRIPTION: Text Orvane 1.3"));
}

TEST(Manifest, LockedWhenTheSystemIsNotXp)
{
    Harness h(false);
    struct Case {
        int major, minor;
        bool xp;
    };
    // The limit is 5.1 as a pair, not field by field: 6.0 counts although its minor number is
    // below 1, and 4.10 does not although its minor number is above 1.
    for (const Case c : {Case{4, 10, false}, Case{5, 0, false}, Case{5, 1, true}, Case{6, 0, true}}) {
        FakeXp fake(c.major, c.minor);
        ScopedVersion scope(&fake);
        // Built after the provider is in place, so the answer is right whether the class asks for
        // the version at construction or later.
        ClsManifestation m;
        EXPECT_EQ(m.IsWindowsXP(), c.xp) << c.major << '.' << c.minor;
    }
    // This system: the version query fails.
    ClsManifestation m;
    // The last pass of the loop has set the provider back to null, so this object asks the real
    // system. A failed query has to lock the class just as an old version would.
    EXPECT_TRUE(m.locked());
    QPushButton button;
    // Binding is what changes the button: a locked object replaces its caption and disables it.
    m.CommandButton(&button);
    EXPECT_EQ(button.text(), QStringLiteral("WindowsXP only"));
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(m.locked());
    // While locked, Action() is silent even with a button bound: it writes no file and asks no
    // question.
    m.Action();
    EXPECT_FALSE(QFileInfo::exists(m.ManifestPath()));
    EXPECT_TRUE(h.ui.messages.empty());
    QCheckBox box;
    m.CheckBox(&box);
    EXPECT_FALSE(box.isEnabled());
    m.Manifest();
    // Manifest() does speak while locked. The count of one also shows that binding the check box
    // added no message, and the assertion stops the test before an empty list is indexed.
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].title, QStringLiteral("ClsManifestation"));
}

TEST(Manifest, StyleTextFollowsTheFile)
{
    Harness h(false);
    FakeXp fake(5, 1);
    ScopedVersion scope(&fake);
    ClsManifestation m;
    // The index is the kind. Comparing the two lists gives the meaning: 0 is the style a switch
    // would lead to, 1 and 2 are the fixed names, 3 is the style in force, and 4 is past the range
    // and gives an empty text.
    const QStringList without{QStringLiteral("WindowsXP Themes"), QStringLiteral("WindowsXP Themes"),
                              QStringLiteral("Classic Windows"), QStringLiteral("Classic Windows"), QString()};
    const QStringList with{QStringLiteral("Classic Windows"), QStringLiteral("WindowsXP Themes"),
                           QStringLiteral("Classic Windows"), QStringLiteral("WindowsXP Themes"), QString()};
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(m.StyleText(kind), without[kind]) << kind;
    // The content is not a manifest at all: the presence of the file decides the style, not what
    // it holds.
    ASSERT_TRUE(writeFile(m.ManifestPath(), "x"));
    // The same object is asked again, so the file has to be looked for at the time of the call and
    // not remembered from construction.
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(m.StyleText(kind), with[kind]) << kind;
    EXPECT_EQ(m.StyleText(-1), QString());
}

TEST(Manifest, ActionWritesThenDeletesAndOffersARestart)
{
    Harness h(false);
    FakeXp fake(5, 1);
    ScopedVersion scope(&fake);
    ClsManifestation m;
    // The button needs a window around it, because a restart answered with Yes closes the window
    // of the bound control. The window owns the button.
    QWidget window;
    auto* button = new QPushButton(&window);
    m.CommandButton(button);
    EXPECT_FALSE(m.locked());
    // A command button names the style a click leads to. No manifest file exists yet, so it offers
    // the themes.
    EXPECT_EQ(button->text(), QStringLiteral("WindowsXP Themes"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Click to change program style"));
    const QString path = m.ManifestPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral("/textorvane/textorvane.exe.manifest")));

    // The answer must be queued before Action(), which asks its question before it returns. No
    // declines the restart but keeps the file already written.
    h.ui.queueAnswer(orv::forms::MsgAnswer::No);
    m.Action();
    EXPECT_EQ(readFile(path), QByteArray(kManifest) + "\r\n");
    ASSERT_EQ(h.ui.messages.size(), 1u);
    EXPECT_EQ(h.ui.messages[0].text, QStringLiteral("Changing a manifest file has no effect until you restart the "
                                                     "program.\r\n Do you wish to restart now?"));
    EXPECT_EQ(h.ui.messages[0].buttons, orv::forms::MsgButtons::YesNo);
    EXPECT_EQ(h.ui.messages[0].icon, orv::forms::MsgIcon::Exclamation);
    EXPECT_TRUE(h.shell.calls.isEmpty());
    EXPECT_EQ(button->text(), QStringLiteral("Classic Windows"));

    // Yes restarts by full path from the program's folder and closes the window.
    window.show();
    h.ui.queueAnswer(orv::forms::MsgAnswer::Yes);
    m.Action();
    // The same call works as a switch: it found the file this time and deleted it, where the first
    // call had written it.
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_EQ(h.shell.calls.size(), 1);
    EXPECT_EQ(h.shell.calls[0].target, QDir(orv::files::programFolder()).filePath(QStringLiteral("textorvane")));
    EXPECT_EQ(h.shell.calls[0].workingFolder, orv::files::programFolder());
    // The window was shown just before the action, so being hidden now means that the restart
    // closed it.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("WindowsXP Themes"));

    // A write that fails is no change: no question, same caption.
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should go
    m.Action();
    // The two messages are the restart questions of the earlier actions; this one added none.
    EXPECT_EQ(h.ui.messages.size(), 2u);
    EXPECT_EQ(button->text(), QStringLiteral("WindowsXP Themes"));
}

TEST(Manifest, BoundControlsShowTheStyleInForce)
{
    Harness h(false);
    FakeXp fake(5, 1);
    ScopedVersion scope(&fake);
    ClsManifestation m;
    QWidget host;
    auto* themes = new QRadioButton(&host);
    auto* classic = new QRadioButton(&host);
    // Option buttons keep fixed captions, themes first and classic second, and the check mark
    // alone follows the style. With no manifest file, classic is the one checked.
    m.OptionButtons(themes, classic);
    EXPECT_EQ(themes->text(), QStringLiteral("WindowsXP Themes"));
    EXPECT_EQ(classic->text(), QStringLiteral("Classic Windows"));
    EXPECT_FALSE(themes->isChecked());
    EXPECT_TRUE(classic->isChecked());
    h.ui.queueAnswer(orv::forms::MsgAnswer::No);
    m.Action();
    // The pair is not bound again: Action() itself has to update the controls it was given
    // earlier.
    EXPECT_TRUE(themes->isChecked());
    EXPECT_FALSE(classic->isChecked());

    // Manifest in force from here on.
    QCheckBox check;
    m.CheckBox(&check);
    EXPECT_TRUE(check.isChecked());
    QAction one(QStringLiteral("x"));
    // The flag picks the caption: false names the style a click would bring, true names the one in
    // force.
    m.Menu1item(&one, false);
    EXPECT_EQ(one.text(), QStringLiteral("Classic Windows"));
    m.Menu1item(&one, true);
    EXPECT_EQ(one.text(), QStringLiteral("WindowsXP Themes"));
    EXPECT_TRUE(one.isChecked());
    QAction a1, a2;
    // Same order as the option buttons: the first item stands for the themes, the second for
    // classic.
    m.Menu2items(&a1, &a2);
    EXPECT_TRUE(a1.isChecked());
    EXPECT_FALSE(a2.isChecked());
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    // The row number counts from zero, so the text "b" is replaced and that row selected.
    m.Listbox(&list, 1);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("WindowsXP Themes"));
    EXPECT_TRUE(list.item(1)->isSelected());

    QToolBar bar;
    QAction* tool = bar.addAction(QStringLiteral("t"));
    tool->setObjectName(QStringLiteral("style"));
    QMenu menu;
    menu.addAction(QStringLiteral("1"))->setObjectName(QStringLiteral("classic"));
    menu.addAction(QStringLiteral("2"))->setObjectName(QStringLiteral("xp"));
    tool->setMenu(&menu);
    // The three flags change together between the two calls, which shows the two extremes: no text
    // with the offered style's image, then the text and image of the style in force.
    m.ToolBarButton(&bar, QStringLiteral("style"), false, false, false, QStringLiteral("classic"),
                    QStringLiteral("xp"));
    EXPECT_EQ(tool->text(), QString()); // no text asked: an image only
    EXPECT_EQ(tool->property("imageKey").toString(), QStringLiteral("classic")); // the offered style
    m.ToolBarButton(&bar, QStringLiteral("style"), true, true, true, QStringLiteral("classic"), QStringLiteral("xp"));
    EXPECT_EQ(tool->text(), QStringLiteral("WindowsXP Themes")); // the current style
    EXPECT_EQ(tool->property("imageKey").toString(), QStringLiteral("xp"));
    m.ToolBarButtonMenu(&bar, QStringLiteral("style"), true, true, true, false, QStringLiteral("classic"),
                        QStringLiteral("xp"));
    // The first entry carries the style in force and is disabled; the second carries the other
    // style and stays available. The entries' own texts "1" and "2" are overwritten.
    EXPECT_EQ(menu.actions()[0]->text(), QStringLiteral("WindowsXP Themes"));
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("Classic Windows"));
    EXPECT_TRUE(menu.actions()[1]->isEnabled());
    EXPECT_TRUE(bar.isEnabled());
}

} // namespace
