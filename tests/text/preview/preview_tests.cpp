// The print preview: its arithmetic, the rendered pages and their
// navigation, the zoom, failures, the Print button, and that the preview
// breaks pages exactly where printing does.

#include "mainwindow/frame_harness.h"

#include "preview/frm_preview.h"
#include "preview/preview_model.h"
#include "printer/printer.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>

using namespace texttest;
using namespace textorvane::preview;
using orv::printer::Printer;

namespace {

// Checks the layout arithmetic with bare numbers in twips, without a window or a printer.
TEST(PreviewModel, ZoomListShadowsAndPlaces)
{
    const QStringList z = zoomEntries();
    ASSERT_EQ(z.size(), 18);
    EXPECT_EQ(z.front(), QStringLiteral("200%"));
    EXPECT_EQ(z.back(), QStringLiteral("30%"));
    // The entries fall by ten from 200, so 100% stands at index 10 and 30% at index 17, the last.
    EXPECT_EQ(findEntry(z, QStringLiteral("100%")), 10);
    EXPECT_EQ(zoomOf(QStringLiteral("120%")), 120);

    struct Shadow { int zoom, width, drop, height; };
    // The three shadow measures grow with the zoom: 120, 80 and 90 at 100% become 36, 24 and 27 at
    // 30%.
    for (const Shadow s : {Shadow{100, 120, 80, 90}, Shadow{200, 240, 160, 180}, Shadow{30, 36, 24, 27}}) {
        // An A4 page is 11906 by 16838 twips; at 30% integer division makes that 3571 by 5051.
        const QSize display(11906 * s.zoom / 100, 16838 * s.zoom / 100);
        const PageGeometry g = layoutPage(QSize(13425, 7650), display, s.zoom);
        EXPECT_EQ(g.rightShadow.width(), s.width) << s.zoom;
        EXPECT_EQ(g.rightShadow.top() - g.display.top(), s.drop);
        // The right shadow begins 20 twips inside the page's edge, and this overlap does not
        // change with the zoom.
        EXPECT_EQ(g.rightShadow.left(), g.display.right() + 1 - 20);
        EXPECT_EQ(g.rightShadow.height(), display.height());
        EXPECT_EQ(g.bottomShadow.height(), s.height);
        EXPECT_EQ(g.bottomShadow.left() - g.display.left(), s.drop);
        EXPECT_EQ(g.bottomShadow.top(), g.display.bottom() + 1);
    }
    // Narrow: centred; wide: at 0. Short: centred less 910; tall: at 450.
    EXPECT_EQ(layoutPage(QSize(13425, 7650), QSize(3000, 2000), 100).display.topLeft(),
              QPoint(13425 / 2 - 1500, 7650 / 2 - 1000 - 910));
    // The page above lands at 5212, 1915. Centring one 14000 wide would put its left edge at -288,
    // so it is held at 0.
    EXPECT_EQ(layoutPage(QSize(13425, 7650), QSize(14000, 9000), 100).display.topLeft(), QPoint(0, 450));

    // Bars only where the display is bigger; full int ranges.
    const ScrollBars small = scrollBars(QSize(3000, 2000), QSize(12000, 5000), QSize(12000, 5000));
    EXPECT_FALSE(small.vertical.visible);
    EXPECT_FALSE(small.horizontal.visible);
    EXPECT_FALSE(small.corner);
    // The width of 11906 still fits into 12000. The height exceeds 5000 by 28676, which becomes
    // the bar's maximum.
    const ScrollBars tall = scrollBars(QSize(11906, 33676), QSize(12000, 5000), QSize(12000, 5000));
    EXPECT_TRUE(tall.vertical.visible);
    EXPECT_EQ(tall.vertical.maximum, 28676);
    EXPECT_FALSE(tall.horizontal.visible);
    EXPECT_FALSE(tall.corner);
    // 55000 would not fit into a signed 16-bit range. The corner piece appears only here, where
    // both bars do.
    const ScrollBars huge = scrollBars(QSize(23812, 60000), QSize(12000, 5000), QSize(12000, 5000));
    EXPECT_EQ(huge.vertical.maximum, 55000);
    EXPECT_TRUE(huge.horizontal.visible);
    EXPECT_EQ(huge.horizontal.maximum, 11812);
    EXPECT_TRUE(huge.corner);
}

// Beginning is off on the first page, and Next and End are off on the last, except that a single
// page leaves both of them on.
TEST(PreviewModel, PageButtonStates)
{
    struct Case { int page, max; PageButtons before, after; };
    // In the last three cases Next and End start out opposite to what is expected, so a result
    // merely carried over would fail.
    const Case cases[] = {
        {1, 1, {false, true, true}, {false, true, true}}, // first and last: Next and End stay on
        {1, 3, {false, false, false}, {false, true, true}},
        {2, 3, {false, false, false}, {true, true, true}},
        {3, 3, {false, true, true}, {true, false, false}},
    };
    for (const Case& c : cases) {
        const PageButtons b = pageButtons(c.page, 1, c.max, c.before);
        EXPECT_EQ(b.beginning, c.after.beginning) << c.page << "/" << c.max;
        EXPECT_EQ(b.next, c.after.next) << c.page << "/" << c.max;
        EXPECT_EQ(b.end, c.after.end) << c.page << "/" << c.max;
    }
}

// A harness with a scripted A4 printer writing to the harness's folder.
struct PreviewHarness : Harness {
    // Built after the base harness, whose folder the output path needs, and destroyed before it.
    std::unique_ptr<Printer> printer;
    explicit PreviewHarness(QPageSize::PageSizeId paper = QPageSize::A4, int orientation = 1,
                            QMarginsF margins = QMarginsF(18, 18, 18, 18))
        : printer(Printer::scripted(QPageSize(paper), orientation, margins, path(QStringLiteral("print.pdf"))))
    {
        orv::printer::setCurrent(printer.get());
    }
    ~PreviewHarness()
    {
        // An open preview is deleted at once, before the printer it was rendered for and the frame
        // and box behind it go away.
        if (textorvane::frmPreview* p = textorvane::openPreview())
            delete p;
        orv::printer::setCurrent(nullptr);
    }
    textorvane::frmPreview* render()
    {
        // The same 1400 twip margins are used when the tests print, otherwise the page breaks
        // could not be compared.
        return textorvane::RenderPreview(*frame, *box(), 1400, 1400, 1400, 1400, printer->Orientation());
    }
};

// Each line carries its own number, so no two pages look alike.
QString lines(int n)
{
    QString t;
    for (int i = 0; i < n; ++i)
        t += QStringLiteral("line %1 of the document\r\n").arg(i);
    return t;
}

TEST(Preview, PagesTabsAndNavigation)
{
    PreviewHarness h;
    textorvane::frmPreview* p = h.render();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Text Orvane 1.3"));
    EXPECT_EQ(p->size(), QSize(889, 483));
    // An empty document still yields one page.
    EXPECT_EQ(p->pageCount(), 1);
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 1 of 1"));
    ASSERT_EQ(p->tabPreview->count(), 1);
    EXPECT_EQ(p->tabPreview->tabText(0), QStringLiteral("Page 1"));
    EXPECT_EQ(p->cboPercent->count(), 18);
    EXPECT_EQ(p->cboPercent->currentText(), QStringLiteral("100%"));
    // The toolbar starts 480 twips, or 32 pixels, to the left of the window, which brings the
    // Print button to x 0.
    EXPECT_EQ(p->twips(p->picToolbar).left(), -480);
    EXPECT_EQ(p->bntPreview->mapTo(p, QPoint(0, 0)).x(), 0);
    EXPECT_EQ(p->bntPreview->toolTip(), QStringLiteral("Print"));
    // One page: Next and End stay enabled and change nothing.
    EXPECT_TRUE(p->cmdNext->isEnabled());
    EXPECT_TRUE(p->cmdEnd->isEnabled());
    p->cmdNext_Click();
    p->cmdEnd_Click();
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 1 of 1"));

    h.box()->setText(lines(150));
    // Rendering again replaces the preview, so the old pointer must not be used afterwards.
    p = h.render();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->pageCount(), 3);
    EXPECT_EQ(p->tabPreview->count(), 3);
    EXPECT_EQ(p->tabPreview->tabText(2), QStringLiteral("Page 3"));
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 1 of 3"));
    p->cmdEnd_Click();
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 3 of 3"));
    EXPECT_EQ(p->currentPage(), 3);
    EXPECT_FALSE(p->cmdNext->isEnabled());
    EXPECT_TRUE(p->cmdStart->isEnabled());
    // Goes back one page, from 3 to 2, which makes Next available again.
    p->Command4_Click();
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 2 of 3"));
    EXPECT_TRUE(p->cmdNext->isEnabled());
    p->cmdStart_Click();
    EXPECT_EQ(p->Label2->text(), QStringLiteral("Page 1 of 3"));
    for (int k = 0; k < 3; ++k) {
        p->tabPreview->setCurrentIndex(k);
        // Tabs count from 0 and pages from 1. The handler is called directly and has to bring the
        // page and the slider into line with the tab.
        p->tabPreview_Click();
        EXPECT_EQ(p->currentPage(), k + 1);
        EXPECT_EQ(p->Slider1->value(), k + 1);
    }
    // Each page shows its own lines: page 2 is not page 1.
    EXPECT_NE(p->pageImage(1, 50), p->pageImage(2, 50));
    // A later activation keeps the page on show.
    p->Form_Activate();
    EXPECT_EQ(p->currentPage(), 3);
}

TEST(Preview, ZoomStepsStopAtTheEnds)
{
    PreviewHarness h;
    textorvane::frmPreview* p = h.render();
    ASSERT_TRUE(p);
    // One step moves to the next entry of the list, from 100 to 110, and the shadow widens from
    // 120 to 132.
    p->zoomIn();
    EXPECT_EQ(p->zoom(), 110);
    EXPECT_EQ(p->twips(p->picture1).width(), 132);
    p->cboPercent->setCurrentIndex(0);
    p->cboPercent_Click();
    EXPECT_EQ(p->zoom(), 200);
    // 200% is the first entry, so there is nothing further up and the zoom stays.
    p->zoomIn();
    EXPECT_EQ(p->zoom(), 200);
    EXPECT_EQ(p->twips(p->picChild).size(), QSize(11906 * 2, 16838 * 2));
    EXPECT_TRUE(p->vscPreview->isVisible() || !p->isVisible());
    // The window is 483 pixels or 7245 twips high and the visible part cannot be higher, so at
    // least 26431 twips must be left to scroll.
    EXPECT_GE(p->vscPreview->maximum(), 16838 * 2 - 7245);
    // isVisibleTo tells whether the bar would show if the window did, so the preview need not be
    // on screen.
    EXPECT_TRUE(p->hscPreview->isVisibleTo(p));
    EXPECT_TRUE(p->imgCorner->isVisibleTo(p));
    p->cboPercent->setCurrentIndex(17);
    p->cboPercent_Click();
    EXPECT_EQ(p->zoom(), 30);
    p->zoomOut();
    EXPECT_EQ(p->zoom(), 30);
    EXPECT_FALSE(p->hscPreview->isVisibleTo(p));
    EXPECT_FALSE(p->imgCorner->isVisibleTo(p));
    // A narrow page stands in the middle of the window.
    const QRect d = p->twips(p->picChild);
    EXPECT_EQ(d.left(), (p->width() * 15 + textorvane::kFrameWidthTwips) / 2 - d.width() / 2);
}

TEST(Preview, NoPrinterSaysSoAndATooTallPictureEnds)
{
    {
        Harness h;
        auto none = Printer::none();
        orv::printer::setCurrent(none.get());
        // Without a printer there is nothing to lay pages out for: one message is shown and no
        // preview is left open.
        EXPECT_EQ(textorvane::RenderPreview(*h.frame, *h.box(), 1400, 1400, 1400, 1400, 1), nullptr);
        ASSERT_EQ(h.ui.messages.size(), 1u);
        EXPECT_EQ(h.ui.messages[0].title, QStringLiteral("Printer Error"));
        EXPECT_EQ(h.ui.messages[0].text,
                  QStringLiteral("Make sure that you have a printer installed.  If a printer is installed, go into "
                                 "your printer properties look under the Setup tab, and make sure the ICM checkbox "
                                 "is checked and try printing again."));
        EXPECT_EQ(h.ui.messages[0].buttons, orv::forms::MsgButtons::OK);
        EXPECT_FALSE(textorvane::openPreview());
        orv::printer::setCurrent(nullptr);
    }
    PreviewHarness h;
    // At 15 twips a pixel the picture is 45000 twips high, far more than a page, and cannot be
    // moved whole to the next one.
    QImage tall(20, 3000, QImage::Format_RGB32);
    tall.fill(Qt::blue);
    h.box()->setText(QStringLiteral("before"));
    h.box()->setSelStart(6);
    h.box()->insertPicture(tall);
    h.box()->setSelText(QStringLiteral("after"));
    textorvane::frmPreview* p = h.render();
    ASSERT_TRUE(p);
    EXPECT_GE(p->pageCount(), 1);
    // At most a page each for the text before, the picture and the text after. A loop that never
    // got past the picture would exceed this or not return.
    EXPECT_LE(p->pageCount(), 3);
}

// The first characters of the pages SelPrint prints: the box's own page loop on the printer.
std::vector<int> printedStarts(RichTextBox& box, QPrinter& device)
{
    // Device and margins match those of the preview, as the line and page breaks depend on both.
    orv::richtext::FormatRange r;
    r.target = &device;
    r.rc = orv::richtext::marginRect(device.pageLayout(), 1400, 1400, 1400, 1400);
    std::vector<int> starts;
    const int length = static_cast<int>(box.Text().size());
    for (;;) {
        starts.push_back(r.cpMin);
        const int next = box.formatRange(r, false);
        // Stops when the text is done, and also when the next start goes backwards or stands still
        // with text left, which would otherwise repeat forever.
        if (box.formatRangeComplete() || next < r.cpMin || (next == r.cpMin && next < length))
            break;
        r.cpMin = next;
    }
    box.releaseFormatRange();
    return starts;
}

// Compares the two paths for four documents on two papers in two orientations, first by the
// character each page starts with and then by the pages in the printed file.
TEST(Preview, BreaksPagesWherePrintingDoes)
{
    QImage tall(30, 2500, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    struct Doc { const char* name; int lines; bool picture; };
    const Doc docs[] = {{"one", 5, false}, {"three", 150, false}, {"forty", 2400, false}, {"tallPicture", 30, true}};
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        for (const int orientation : {1, 2}) {
            for (const Doc& d : docs) {
                SCOPED_TRACE(std::string(d.name) + (paper == QPageSize::A4 ? " A4 " : " Letter ") +
                             std::to_string(orientation));
                PreviewHarness h(paper, orientation);
                h.box()->setText(lines(d.lines));
                if (d.picture) {
                    // Each of the first lines takes 24 characters with its break, so position 40
                    // lies inside the second line and the picture has text on both sides.
                    h.box()->setSelStart(40);
                    h.box()->insertPicture(tall);
                }
                textorvane::frmPreview* p = h.render();
                ASSERT_TRUE(p);
                EXPECT_EQ(p->pageStarts(), printedStarts(*h.box(), *h.printer->device()));
                // Prints the whole document for real, so the count below comes from the file and
                // not from the measuring loop.
                ASSERT_TRUE(h.box()->printPages(*h.printer->device(), false, 1400));
                EXPECT_EQ(pdfPages(h.path(QStringLiteral("print.pdf"))), p->pageCount());
                // 2400 lines at about 60 to a page give 40. The tolerance of two allows for
                // differences in font metrics.
                if (std::string(d.name) == "forty" && paper == QPageSize::A4 && orientation == 1)
                    EXPECT_NEAR(p->pageCount(), 40, 2);
            }
        }
    }
}

TEST(Preview, PrintButtonHonoursTheDialog)
{
    PreviewHarness h;
    h.box()->setText(lines(120));
    textorvane::frmPreview* p = h.render();
    ASSERT_TRUE(p);
    // Selected after rendering, so the dialog's preset has to come from the box as it is when the
    // button is clicked.
    h.box()->setSelStart(0);
    h.box()->setSelLength(6);
    p->bntPreview_Click(); // cancelled
    EXPECT_FALSE(QFile::exists(h.path(QStringLiteral("print.pdf"))));
    ASSERT_EQ(h.ui.printRequests.size(), 1u);
    EXPECT_EQ(h.ui.printRequests[0].title, QStringLiteral("Print"));
    EXPECT_TRUE(h.ui.printRequests[0].presetSelection);
    EXPECT_FALSE(h.ui.printRequests[0].allowPageRange);
    orv::forms::PrintResult r;
    r.accepted = true;
    r.selectionOnly = true;
    h.ui.queuePrint(r);
    p->bntPreview_Click();
    // 150 lines take three pages, so 120 would need more than one; a single page shows that only
    // the selection was printed.
    EXPECT_EQ(pdfPages(h.path(QStringLiteral("print.pdf"))), 1);
    // A second preview closes the first.
    QPointer<textorvane::frmPreview> first(p);
    textorvane::frmPreview* second = h.render();
    // The replaced preview is deleted through the event queue, which has to be run before its
    // pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_EQ(textorvane::openPreview(), second);
    // The frame's command goes through the registered preview.
    int previews = 0;
    // From here on the command calls this counter, which shows that it asks the registry and does
    // not render by itself.
    h.frame->toolWindows().registerPrintPreview([&](EditorHost&, RichTextBox&) { ++previews; });
    h.frame->afdrukv_Click();
    EXPECT_EQ(previews, 1);
}

} // namespace
