// Find, replace and go to, and clsOS's names and editions.

#include "mainwindow/frame_harness.h"

#include "classes/cls_os.h"
#include "tools/frm_find_replace_goto.h"
#include "tools/text_tools.h"

#include "xpbs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

using namespace texttest;

namespace {

// Answers the version queries from fields the tests set, so clsOS can be shown any Windows version
// on any platform. An empty optional plays a failed query, and the counter tells whether the
// extended query was made at all.
class FakeVersion : public VersionProvider {
public:
    std::optional<VersionRecord> basicAnswer;
    std::optional<ExtendedVersionRecord> extendedAnswer;
    bool tablet = false;
    int extendedAsked = 0;
    std::optional<VersionRecord> basic() override { return basicAnswer; }
    std::optional<ExtendedVersionRecord> extended() override
    {
        ++extendedAsked;
        return extendedAnswer;
    }
    bool tabletPC() override { return tablet; }
};

TEST(ClsOS, NamesVersionsAndTheExtendedQuery)
{
    struct Case { int major, minor, platform; const char* csd; const char* name; bool extended; };
    // Platform 1 is the Windows 95 family and 2 is NT. The extended query is expected for 5.x, and
    // for NT 4.0 from Service Pack 6, where case and outer blanks do not matter and 6a counts; 6.0
    // and 10.0 go without it. On platform 1 the letter in the additional text picks the release: B
    // gives OSR2 for 4.0 and A gives SE for 4.10.
    const Case cases[] = {
        {5, 1, 2, "Service Pack 2", "Windows XP", true},
        {6, 0, 2, "", "Unknown OS Version 6.0", false},
        {10, 0, 2, "", "Unknown OS Version 10.0", false},
        {4, 0, 2, "Service Pack 5", "Windows NT 4.0", false},
        {4, 0, 2, "Service Pack 6a", "Windows NT 4.0", true},
        {4, 0, 2, " service pack 6 ", "Windows NT 4.0", true},
        {3, 51, 2, "", "Windows NT 3.51", false},
        {3, 10, 1, "", "Unknown OS Version 3.10", false},
        {4, 0, 1, " B", "Windows 95 OSR2", false},
        {4, 0, 1, "", "Windows 95", false},
        {4, 0, 3, "", "Unknown OS Version 4.0 Platform 3", false},
        {4, 10, 1, " A ", "Windows 98 SE", false},
        {4, 10, 1, "", "Windows 98", false},
        {4, 90, 1, "", "Windows ME", false},
        {4, 20, 1, "", "Unknown OS Version 4.20", false},
        {5, 0, 2, "", "Windows 2000", true},
        {5, 2, 2, "", "Windows .NET", true},
        {5, 7, 2, "", "Unknown OS Version 5.7", true},
    };
    for (const Case& c : cases) {
        FakeVersion fake;
        fake.basicAnswer = VersionRecord{c.major, c.minor, 2600, c.platform, QString::fromLatin1(c.csd)};
        // clsOS asks the provider while it is constructed, so the fake has to be in place first.
        // The provider is held as a plain pointer, and each round replaces it before the next
        // clsOS is made.
        setVersionProvider(&fake);
        const clsOS os;
        EXPECT_EQ(os.OS_Name, QLatin1String(c.name)) << c.name;
        EXPECT_EQ(os.OS_Version, QStringLiteral("%1.%2").arg(c.major).arg(c.minor));
        EXPECT_EQ(os.OS_Build, QStringLiteral("2600"));
        EXPECT_EQ(fake.extendedAsked, c.extended ? 1 : 0) << c.name;
    }
    // NULs leave the additional text.
    FakeVersion fake;
    // The explicit length of 16 takes in 14 characters and two NULs; without it the string would
    // end at the first NUL.
    fake.basicAnswer = VersionRecord{5, 1, 2600, 2, QString::fromUtf16(u"Service Pack 3\0\0", 16)};
    setVersionProvider(&fake);
    EXPECT_EQ(clsOS().OS_Additional, QStringLiteral("Service Pack 3"));
    // The basic query fails: everything empty (as on Linux).
    fake.basicAnswer.reset();
    const clsOS none;
    EXPECT_TRUE(none.OS_Name.isEmpty() && none.OS_Version.isEmpty() && none.OS_Build.isEmpty());
    // Drops the pointer to the local fake before it goes out of scope.
    setVersionProvider(nullptr);
    EXPECT_TRUE(clsOS().OS_Name.isEmpty());
}

TEST(ClsOS, ServicePackSuitesAndProductTypes)
{
    struct Case { int major, minor, type, suite, spMajor; bool tablet; const char* product; };
    // The type picks workstation (1), domain controller (2) or server (3), and the suite bits
    // refine it. In 5.2 the mask 0x82 holds both 0x80 and 0x2, and DataCenter wins over
    // Enterprise. In 5.1 the tablet edition is the 2005 one with service pack 2, and a server
    // ignores 0x2. Combinations without a name give an empty string.
    const Case cases[] = {
        {4, 0, 1, 0, 0, false, "Workstation"},
        {4, 0, 3, 0x2, 0, false, "Advanced Server"},
        {5, 0, 1, 0, 0, false, "Professional"},
        {5, 0, 2, 0, 0, false, "Domain Controller"},
        {5, 0, 3, 0, 0, false, "Server"},
        {5, 1, 1, 0x200, 0, false, "Home Edition"},
        {5, 1, 1, 0, 2, true, "Tablet PC 2005 Edition"},
        {5, 1, 1, 0, 1, true, "Tablet PC Edition"},
        {5, 1, 1, 0, 0, false, "Professional Edition"},
        {5, 1, 3, 0x2, 0, false, "Server"},
        {5, 2, 1, 0, 0, false, ""},
        {5, 2, 3, 0x82, 0, false, "DataCenter Server"},
        {5, 2, 3, 0x2, 0, false, "Enterprise Server"},
        {5, 2, 3, 0x400, 0, false, "Web Server"},
        {5, 2, 3, 0, 0, false, "Server"},
        {5, 2, 4, 0, 0, false, ""},
        {5, 3, 2, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        FakeVersion fake;
        // The additional text is Service Pack 6 throughout, because the NT 4.0 rows would
        // otherwise never reach the extended query.
        fake.basicAnswer = VersionRecord{c.major, c.minor, 1, 2, QStringLiteral("Service Pack 6")};
        fake.extendedAnswer = ExtendedVersionRecord{*fake.basicAnswer, c.spMajor, 0, c.suite, c.type};
        fake.tablet = c.tablet;
        setVersionProvider(&fake);
        EXPECT_EQ(clsOS().OS_ProductType, QLatin1String(c.product)) << c.product << " " << c.major << "." << c.minor;
    }
    FakeVersion fake;
    fake.basicAnswer = VersionRecord{5, 2, 3790, 2, QString()};
    fake.extendedAnswer = ExtendedVersionRecord{*fake.basicAnswer, 1, 0, 0x10, 3};
    setVersionProvider(&fake);
    clsOS os;
    EXPECT_EQ(os.OS_Suite, QStringLiteral("Terminal Services is installed "));
    // The service pack text joins major and minor from the extended record, here 1 and 0, and not
    // the additional text, which is empty.
    EXPECT_EQ(os.OS_ServicePack, QStringLiteral("Service Pack 1.0"));
    fake.extendedAnswer->suiteMask = 0x82;
    fake.extendedAnswer->servicePackMajor = 0;
    // An existing clsOS keeps what it read, so a changed answer shows up in a newly made one.
    os = clsOS();
    // With both bits set the suite text names Datacenter alone, in line with the product type.
    EXPECT_EQ(os.OS_Suite, QStringLiteral("Datacenter Server is installed "));
    // A major number of 0 means no service pack, so the text is empty rather than 0.0.
    EXPECT_TRUE(os.OS_ServicePack.isEmpty());
    EXPECT_EQ(os.OS_ProductType, QStringLiteral("DataCenter Server"));
    fake.extendedAnswer->suiteMask = 0;
    EXPECT_TRUE(clsOS().OS_Suite.isEmpty());
    fake.extendedAnswer.reset(); // the extended query fails
    os = clsOS();
    // The name comes from the basic query and survives; the fields drawn from the extended one
    // stay empty.
    EXPECT_EQ(os.OS_Name, QStringLiteral("Windows .NET"));
    EXPECT_TRUE(os.OS_Suite.isEmpty() && os.OS_ProductType.isEmpty() && os.OS_ServicePack.isEmpty());
    setVersionProvider(nullptr);
}

// Opens the window the way a user does, through the frame's command, which needs the tools
// registered first. The result is null if the window is missing or of another type, so callers
// assert it before use.
frmFindReplaceGoto* openFind(Harness& h)
{
    registerTextTools(h.frame->toolWindows());
    h.frame->find_Click();
    return qobject_cast<frmFindReplaceGoto*>(h.frame->toolWindows().window(ToolWindow::FindReplace));
}

TEST(Find, SearchTableFindAndGoTo)
{
    Harness h;
    frmFindReplaceGoto* f = openFind(h);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->parentWidget(), h.frame.get());
    EXPECT_TRUE(f->isWindow());
    EXPECT_EQ(f->size(), QSize(327, 199));
    EXPECT_EQ(f->Tabsa[0]->palette().color(QPalette::Window),
              orv::toQColor(orv::systemColor(orv::syscolor::ButtonFace)));

    struct Case { const char* doc; const char* find; bool matchCase; int start, length; };
    // A start of -1 stands for not found. An empty search text matches with length 0 at the start
    // of a text, but in an empty document it counts as not found.
    const Case cases[] = {
        {"xABCx", "abc", false, 1, 3},
        {"xABCx", "abc", true, -1, 0},
        {"hello", "", false, 0, 0},
        {"", "", false, -1, 0},
        {"", "a", false, -1, 0},
    };
    for (const Case& c : cases) {
        h.box()->setText(QLatin1String(c.doc));
        h.ui.messages.clear();
        f->txtFind->setText(QLatin1String(c.find));
        f->chkCase->setChecked(c.matchCase);
        // The caret is put past the match at 1, so finding it shows that the search starts from
        // the beginning and not from the caret.
        h.box()->setSelStart(2);
        f->cmdFind_Click();
        if (c.start < 0) {
            ASSERT_EQ(h.ui.messages.size(), 1u) << c.doc;
            EXPECT_EQ(h.ui.messages[0].text, QLatin1String(c.find) + QStringLiteral(" was not found anymore."));
            EXPECT_EQ(h.ui.messages[0].icon, orv::forms::MsgIcon::Information);
        } else {
            EXPECT_TRUE(h.ui.messages.empty());
            EXPECT_EQ(h.box()->SelStart(), c.start) << c.doc << "/" << c.find;
            EXPECT_EQ(h.box()->SelLength(), c.length);
        }
    }
    // CR and LF count as two positions, so the first cd is at 4 and the second at 8.
    h.box()->setText(QStringLiteral("ab\r\ncd\r\ncd"));
    f->txtFind->setText(QStringLiteral("cd"));
    // Pressing Find again does not move on to the match at 8; it selects the first one each time.
    for (int press = 0; press < 3; ++press) {
        f->cmdFind_Click();
        EXPECT_EQ(h.box()->SelStart(), 4);
        EXPECT_EQ(h.box()->SelLength(), 2);
    }
    f->txtGoto->setText(QStringLiteral("cd"));
    f->cmdGoTo_Click();
    EXPECT_EQ(h.box()->SelStart(), 4);
    // Go to places the caret before the match and selects nothing, unlike Find.
    EXPECT_EQ(h.box()->SelLength(), 0);
}

TEST(Find, ReplaceKeepsFormattingInOneUndo)
{
    Harness h;
    frmFindReplaceGoto* f = openFind(h);
    ASSERT_TRUE(f);
    struct Case { QString find; bool matchCase; QString result; };
    // Inserted text is not searched again: the three a's of banana each become aa once, which
    // gives baanaanaa. With case matching on, A finds nothing and the text stays.
    for (const Case& c : {Case{"a", false, "baanaanaa"}, Case{"A", false, "baanaanaa"}, Case{"A", true, "banana"}}) {
        h.box()->setText(QStringLiteral("banana"));
        h.ui.messages.clear();
        f->txtReplace->setText(c.find);
        f->txtReplace2->setText(QStringLiteral("aa"));
        f->chkCase2->setChecked(c.matchCase);
        f->cmdReplace_Click();
        EXPECT_EQ(h.box()->Text(), c.result) << c.find.toStdString();
    }
    loadRtf(h, "{\\rtf1 a {\\b cat} and " + pictureRtf() + " a cat\\par}");
    const QString before = h.box()->Text();
    f->txtReplace->setText(QStringLiteral("cat"));
    f->txtReplace2->setText(QStringLiteral("lion"));
    f->chkCase2->setChecked(false);
    f->cmdReplace_Click();
    // The picture adds no character to Text, so the blanks on either side of it stand next to each
    // other.
    EXPECT_EQ(h.box()->Text(), QStringLiteral("a lion and  a lion"));
    // lion at 2 replaced the bold cat and keeps its bold.
    select(*h.box(), 2, 4);
    EXPECT_EQ(h.box()->SelBold(), Tri::On);
    EXPECT_EQ(pictureCount(*h.box()), 1);
    // A single undo takes back both replacements.
    h.box()->document()->undo();
    EXPECT_EQ(h.box()->Text(), before);
    // An empty search text changes nothing.
    f->txtReplace->setText(QString());
    f->cmdReplace_Click();
    EXPECT_EQ(h.box()->Text(), before);
}

TEST(Find, TabsShowTheirPaneAndCtrlTabMoves)
{
    Harness h;
    frmFindReplaceGoto* f = openFind(h);
    ASSERT_TRUE(f);
    // Keyboard focus needs a shown and active window, and the focus check below depends on it.
    f->show();
    QApplication::setActiveWindow(f);
    // Ends on 0 so that the key presses below start from the first tab.
    for (int k : {1, 2, 0}) {
        f->TabStrip1->setCurrentIndex(k);
        // isVisibleTo asks about the pane relative to its window, so exactly one of the three must
        // answer yes.
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(f->Tabsa[p]->isVisibleTo(f), p == k);
    }
    QTest::keyClick(f->txtFind, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f->TabStrip1->currentIndex(), 1);
    // Qt reports Shift+Tab as Key_Backtab, so the backward move needs its own key code. It is sent
    // from the second pane and returns to the first, where the search box gets the focus.
    QTest::keyClick(f->txtReplace, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f->TabStrip1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f->txtFind);
    // Without a document the buttons do nothing.
    h.frame->mnuFileClose_Click();
    // With a document open, a failed search would show a message, so the empty list shows that the
    // handlers stopped early.
    f->txtFind->setText(QStringLiteral("x"));
    f->cmdFind_Click();
    f->cmdReplace_Click();
    f->cmdGoTo_Click();
    EXPECT_TRUE(h.ui.messages.empty());
    // The guard turns null when the window is deleted, which makes the deletion visible without
    // touching a dangling pointer.
    QPointer<frmFindReplaceGoto> guard(f);
    emit f->cmdOK->Click();
    // Deferred deletes wait for the event loop, which does not run here, so they are delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
}

TEST(Find, AFakeXPPaintsThePanesWhite)
{
    FakeVersion xp;
    xp.basicAnswer = VersionRecord{5, 1, 2600, 2, QString()};
    // Set before the window opens, because its colours are chosen from the version found then.
    // Version 5.1 on platform 2 is Windows XP; with no fake set, the panes have the button face
    // colour.
    setVersionProvider(&xp);
    Harness h;
    frmFindReplaceGoto* f = openFind(h);
    ASSERT_TRUE(f);
    for (QWidget* pane : f->Tabsa)
        EXPECT_EQ(pane->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(f->chkCase2->palette().color(QPalette::Window), QColor(Qt::white));
    setVersionProvider(nullptr);
}

} // namespace
