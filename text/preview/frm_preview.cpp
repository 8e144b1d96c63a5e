/*
 * Renders a document into printer pages and shows them in a zoomable window. RenderPreview runs
 * the formatter over the text to find where each page starts, then hands formatter, text map and
 * starts to a new frmPreview before showing it. The first activation sizes the page; after that
 * the paging and zoom controls lead to PictureShow, and PageView paints the image that pageImage
 * renders or has cached. Layout is worked out in twips, and place turns it into pixels, so
 * controls should be moved through place.
 */
#include "frm_preview.h"

#include "mainwindow/editing_commands.h"

#include "fonts.h"
#include "shell_open.h"

#include "color/color.h"
#include "forms/ui_services.h"
#include "printer/printer.h"
#include "richtext/document_format.h"
#include "richtext/rich_text_box.h"
#include "units/units.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <limits>

namespace textorvane {

using orv::richtext::RichTextBox;

namespace {

const QString kTitle = QStringLiteral("Text Orvane 1.3");
const QString kPrinterMessage = QStringLiteral(
    "Make sure that you have a printer installed.  If a printer is installed, go into your printer properties "
    "look under the Setup tab, and make sure the ICM checkbox is checked and try printing again.");

// The window deletes itself on close, and the QPointer then turns null without any clean-up code.
QPointer<frmPreview> current;

int px(int twips) { return orv::units::twipsToPixelsX(twips); }
int py(int twips) { return orv::units::twipsToPixelsY(twips); }
int tw(int pixels) { return orv::units::pixelsToTwipsX(pixels); }

QColor sys(int index) { return orv::toQColor(orv::systemColor(index)); }

void paintBackground(QWidget* w)
{
    QPalette p = w->palette();
    // Lighter than the workspace grey, which is also the shadows' colour.
    const QColor base = sys(orv::syscolor::AppWorkspace).lighter(125);
    QPixmap tile(24, 24);
    tile.fill(base);
    QPainter painter(&tile);
    painter.setPen(base.lighter(108));
    // Runs from the lower left to the upper right corner, so repeated tiles join into unbroken
    // diagonals.
    painter.drawLine(0, 23, 23, 0);
    painter.end();
    // With its colour too: styles paint tabs and frames in the brush's colour.
    p.setBrush(QPalette::Window, QBrush(base, tile));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QIcon buttonIcon(const QString& name)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(ink);
    p.setBrush(ink);
    if (name == QLatin1String("Print")) {
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(1, 6, 13, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
    } else if (name == QLatin1String("Zoom in") || name == QLatin1String("Zoom out")) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6));
        p.drawEllipse(2, 2, 9, 9);
        p.drawLine(10, 10, 14, 14);
        p.drawLine(4, 6, 9, 6);
        if (name == QLatin1String("Zoom in"))
            p.drawLine(6, 4, 6, 9);
    } else {
        // Beginning, Previous page, Next page, End: triangles and bars.
        const bool back = name == QLatin1String("Beginning") || name == QLatin1String("Previous page");
        const bool bar = name == QLatin1String("Beginning") || name == QLatin1String("End");
        QPolygon tri;
        if (back)
            tri << QPoint(12, 3) << QPoint(12, 13) << QPoint(5, 8);
        else
            tri << QPoint(4, 3) << QPoint(4, 13) << QPoint(11, 8);
        p.drawPolygon(tri);
        // The bar stands beyond the triangle's tip: x 2 before a tip at 5, or x 12 after a tip at
        // 11.
        if (bar)
            p.drawRect(back ? 2 : 12, 3, 2, 10);
    }
    return QIcon(pm);
}

} // namespace

// The page widget inside picParent. Rendering happens in its paint event, so a page is formatted
// only when it has to be shown. owner_ is a plain back pointer, valid because the view is a
// descendant of the window and is destroyed with it.
class frmPreview::PageView : public QWidget {
public:
    explicit PageView(frmPreview* owner, QWidget* parent) : QWidget(parent), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QImage image = owner_->pageImage(owner_->currentPage(), owner_->zoom());
        // The target is the whole widget, so an image whose pixel size differs slightly is
        // stretched rather than leaving a gap.
        p.drawImage(rect(), image);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    frmPreview* owner_;
};

frmPreview::frmPreview(EditorHost& host) : QWidget(nullptr), host_(host)
{
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Sizes here are in twips. At 96 DPI a pixel is 15 twips, which makes the window 889 x 483
    // pixels.
    setFixedSize(px(13335), py(7245));
    paintBackground(this);

    picToolbar = new QWidget(this);
    picToolbar->setAutoFillBackground(true);
    QPalette tp = picToolbar->palette();
    tp.setColor(QPalette::Window, sys(orv::syscolor::ButtonFace));
    picToolbar->setPalette(tp);
    // The strip starts 480 twips left of the window, so the first button, at x 480 inside it,
    // lands on the window's left edge.
    place(picToolbar, QRect(-480, 0, 14415, 390));
    // The tooltip is also the key buttonIcon draws by, so the two must change together.
    const auto button = [this](const QString& tip, int x, void (frmPreview::*slot)()) {
        auto* b = new QToolButton(picToolbar);
        b->setToolTip(tip);
        b->setIcon(buttonIcon(tip));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        place(b, QRect(x, 0, 375, 375));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    bntPreview = button(QStringLiteral("Print"), 480, &frmPreview::bntPreview_Click);
    Command1 = button(QStringLiteral("Zoom in"), 860, &frmPreview::zoomIn);
    Command2 = button(QStringLiteral("Zoom out"), 1230, &frmPreview::zoomOut);
    cboPercent = new QComboBox(picToolbar);
    cboPercent->setEditable(false);
    place(cboPercent, QRect(1620, 35, 960, 315));
    Slider1 = new QScrollBar(Qt::Horizontal, picToolbar);
    // Provisional range: Form_Activate sets the maximum to the number of tabs once the pages are
    // known.
    Slider1->setRange(1, 2);
    place(Slider1, QRect(2640, 40, 3000, 300));
    cmdStart = button(QStringLiteral("Beginning"), 5760, &frmPreview::cmdStart_Click);
    Command4 = button(QStringLiteral("Previous page"), 6140, &frmPreview::Command4_Click);
    cmdNext = button(QStringLiteral("Next page"), 6510, &frmPreview::cmdNext_Click);
    cmdEnd = button(QStringLiteral("End"), 6880, &frmPreview::cmdEnd_Click);

    picParent = new QWidget(this);
    paintBackground(picParent);
    place(picParent, QRect(120, 720, 4215, 2835));
    picChild = new PageView(this, picParent);
    // A placeholder size; SizePreview puts the real paper size in its place.
    place(picChild, QRect(720, 360, 11906, 16838));
    const auto shadow = [this]() {
        auto* l = new QLabel(picParent);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, sys(orv::syscolor::ButtonShadow));
        l->setPalette(p);
        return l;
    };
    // As layOut assigns them, picture1 is the shadow on the page's right and Label1 the one below
    // it.
    picture1 = shadow();
    Label1 = shadow();
    picPageNum = new QWidget(picParent);
    picPageNum->setAutoFillBackground(true);
    QPalette pp = picPageNum->palette();
    pp.setColor(QPalette::Window, sys(orv::syscolor::Window));
    picPageNum->setPalette(pp);
    place(picPageNum, QRect(720, 100, 1935, 240));
    Label2 = new QLabel(QStringLiteral("Page 1 of 1"), picPageNum);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFrameShape(QFrame::Box);
    Label2->setFont(orv::classicFont(QStringLiteral("Tahoma"), 8.25, true));
    place(Label2, QRect(0, 0, 1935, 240));
    hscPreview = new QScrollBar(Qt::Horizontal, picParent);
    hscPreview->setSingleStep(500);
    hscPreview->setPageStep(2000);
    hscPreview->hide();
    imgCorner = new QWidget(this);
    imgCorner->setAutoFillBackground(true);
    imgCorner->setPalette(tp);
    place(imgCorner, QRect(13090, 6640, 240, 240));
    imgCorner->hide();
    vscPreview = new QScrollBar(Qt::Vertical, this);
    vscPreview->setSingleStep(500);
    vscPreview->setPageStep(2000);
    place(vscPreview, QRect(13090, 390, 240, 6250));
    vscPreview->hide();
    tabPreview = new QTabBar(this);
    tabPreview->addTab(QStringLiteral("Page 1"));
    tabPreview->setFocusPolicy(Qt::NoFocus);
    tabPreview->setDrawBase(false);
    place(tabPreview, QRect(120, 3600, 4215, tw(tabPreview->sizeHint().height())));
    // Each raise puts its control on top of the earlier ones, so the page lies lowest and the
    // horizontal scroll bar stays above page, shadows and page number.
    picChild->raise();
    picture1->raise();
    Label1->raise();
    picPageNum->raise();
    hscPreview->raise();

    // Load: the zoom list, "100%" chosen.
    loading_ = true;
    cboPercent->addItems(preview::zoomEntries());
    cboPercent->setCurrentIndex(preview::findEntry(preview::zoomEntries(), QStringLiteral("100%")));
    zoom_ = 100;
    loading_ = false;

    // activated reports only a choice made by the user, not setCurrentIndex, which is why zoomIn
    // and zoomOut call cboPercent_Click themselves.
    connect(cboPercent, &QComboBox::activated, this, [this] { cboPercent_Click(); });
    connect(Slider1, &QScrollBar::valueChanged, this, [this] { Slider1_Change(); });
    // tabBarClicked gives -1 for a click beside the tabs and can come before the bar has changed
    // its current tab. The index is therefore set first, since tabPreview_Click reads it back.
    connect(tabPreview, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0) {
            tabPreview->setCurrentIndex(index);
            tabPreview_Click();
        }
    });
    // Scrolling moves the controls themselves. At 100 % with v 500 the page's left edge goes to
    // -500 and the bottom shadow's to -420, keeping its 80 twips offset; at 50 % that offset is
    // 40. The page number is centred on the page again.
    connect(hscPreview, &QScrollBar::valueChanged, this, [this](int v) {
        QRect d = twips(picChild);
        d.moveLeft(-v);
        place(picChild, d);
        QRect b = twips(Label1);
        b.moveLeft(static_cast<std::int16_t>(zoom_ * 80) / 100 - v);
        place(Label1, b);
        QRect c = twips(picPageNum);
        c.moveLeft(d.left() + d.width() / 2 - c.width() / 2);
        place(picPageNum, c);
    });
    // The vertical counterpart: the right shadow follows the page with the same zoomed offset, and
    // the page number stays 100 twips below the page's top edge.
    connect(vscPreview, &QScrollBar::valueChanged, this, [this](int v) {
        QRect d = twips(picChild);
        d.moveTop(-v);
        place(picChild, d);
        QRect r = twips(picture1);
        r.moveTop(d.top() + static_cast<std::int16_t>(zoom_ * 80) / 100);
        place(picture1, r);
        QRect c = twips(picPageNum);
        c.moveTop(d.top() + 100);
        place(picPageNum, c);
    });
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect a = screen->availableGeometry();
        move(a.center() - rect().center());
    }
}

frmPreview::~frmPreview() = default;

void frmPreview::place(QWidget* control, const QRect& twips)
{
    // The twips are stored beside the geometry because the pixel values are rounded and could not
    // give them back exactly.
    placed_.insert(control, twips);
    control->setGeometry(px(twips.left()), py(twips.top()), qMax(0, px(twips.width())), qMax(0, py(twips.height())));
}

// The client size plus a fixed allowance for the window frame; Form_Resize works with the bare
// client size instead.
QSize frmPreview::outer() const
{
    return QSize(tw(width()) + kFrameWidthTwips, orv::units::pixelsToTwipsY(height()) + kFrameHeightTwips);
}

void frmPreview::setPages(std::unique_ptr<orv::richtext::PageFormatter> formatter, orv::richtext::TextMap map,
                          std::vector<int> firstCharacters, QPrinter* device, const QRect& textRect, QSize paperTwips,
                          QPoint printableOffset)
{
    // The window takes over formatter, map and page starts, but device stays a borrowed pointer
    // that must remain valid while pages are rendered.
    formatter_ = std::move(formatter);
    doc_ = formatter_ ? formatter_->snapshot() : nullptr;
    map_ = std::move(map);
    // An empty list becomes one page starting at character 0, so page 1 has an entry to look up.
    pages_ = firstCharacters.empty() ? std::vector<int>{0} : std::move(firstCharacters);
    device_ = device;
    textRect_ = textRect;
    paper_ = paperTwips;
    offset_ = printableOffset;
    // The cached image belongs to the former pages and must not be found again under the same page
    // and zoom.
    shown_ = QImage();
    for (int n = 2; n <= pageCount(); ++n)
        AddPage(n);
}

// Bounded because the slider's provisional range can reach past the last page.
int frmPreview::currentPage() const { return qBound(1, Slider1->value(), pageCount()); }

QImage frmPreview::pageImage(int page, int zoom)
{
    // One image is kept, for the last page and zoom asked for, so repaints after scrolling or
    // uncovering do not format the page again.
    if (page == shownPage_ && zoom == shownZoom_ && !shown_.isNull())
        return shown_;
    // At 15 twips a pixel, paper 12240 twips wide at 50 % becomes 6120 twips or 408 pixels. The
    // lower bound of 1 avoids a null image, which could not be painted on.
    const QSize size(qMax(1, px(paper_.width() * zoom / 100)), qMax(1, py(paper_.height() * zoom / 100)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Shown at 96 DPI for 100 %, so the page is its paper size on the screen.
    const double dpi = 1440.0 / orv::units::pixelsToTwipsExactX(1) * zoom / 100.0;
    // Zoom is carried by the image's resolution: with 15 twips a pixel, 100 % gives 96 DPI, stored
    // as 3780 dots per metre, and 50 % gives 48 DPI.
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    if (doc_ && device_ && page >= 1 && page <= pageCount()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The formatter's rectangles count from the corner of the printable area, so the painter
        // is moved there from the paper's corner.
        p.translate(offset_.x() * dpi / 1440.0, offset_.y() * dpi / 1440.0);
        orv::richtext::FormatRange r;
        r.target = device_;
        r.rc = textRect_;
        r.rcPage = QRect(QPoint(-offset_.x(), -offset_.y()), paper_);
        // The page before sets where this one goes on (pictures sharing a position).
        if (page > 1) {
            // Page numbers start at 1 and the list at 0: for page 3 this pass starts at pages_[1]
            // and the drawing pass at pages_[2]. No painter is set yet, as this pass draws
            // nothing.
            r.cpMin = pages_[page - 2];
            formatter_->format(*doc_, 1, map_, r, false);
        }
        r.painter = &p;
        r.cpMin = pages_[page - 1];
        formatter_->format(*doc_, 1, map_, r, true);
    }
    shown_ = image;
    shownPage_ = page;
    shownZoom_ = zoom;
    return image;
}

void frmPreview::AddPage(int pageNumber)
{
    if (pageNumber < 2)
        return;
    // Adds the tabs still lacking up to pageNumber, so a repeated call changes nothing. Page 1 has
    // its tab from the constructor.
    while (tabPreview->count() < pageNumber)
        tabPreview->addTab(QStringLiteral("Page %1").arg(tabPreview->count() + 1));
}

void frmPreview::SizePreview(int widthTwips, int heightTwips)
{
    // Takes the paper at full size; zoom_ is applied later, by PictureShow.
    paper_ = QSize(widthTwips, heightTwips);
    place(picChild, QRect(0, 0, widthTwips, heightTwips));
    display_ = paper_;
    Form_Resize();
}

void frmPreview::PictureShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // display_ has to be set first, because both the scroll bars and layOut are worked out from
    // it. Paper of 12240 x 15840 twips at 50 % gives 6120 x 7920.
    display_ = QSize(paper_.width() * zoom_ / 100, paper_.height() * zoom_ / 100);
    QRect d = twips(picChild);
    d.setSize(display_);
    place(picChild, d);
    updateScrollBars();
    layOut();
    QApplication::restoreOverrideCursor();
    // Only schedules the repaint; the image is fetched in PageView's paint event.
    picChild->update();
    Form_Resize();
}

void frmPreview::layOut()
{
    // The scroll positions are not among the inputs, so callers that change page or zoom first set
    // both bars to 0 to keep bars and page in step.
    const preview::PageGeometry g = preview::layoutPage(outer(), display_, zoom_);
    place(picChild, g.display);
    place(picture1, g.rightShadow);
    place(Label1, g.bottomShadow);
}

void frmPreview::updateScrollBars()
{
    const QRect area = twips(picParent);
    const QSize inner = area.size();
    const preview::ScrollBars s = preview::scrollBars(display_, area.size(), inner);
    vscPreview->setVisible(s.vertical.visible);
    if (s.vertical.visible) {
        // Narrowing the range can pull the bar's value back, which fires valueChanged and moves
        // the page along with it.
        vscPreview->setRange(0, qMax(0, s.vertical.maximum));
        vscPreview->setPageStep(qMax(1, s.vertical.largeChange));
    }
    hscPreview->setVisible(s.horizontal.visible);
    if (s.horizontal.visible) {
        hscPreview->setRange(0, qMax(0, s.horizontal.maximum));
        hscPreview->setPageStep(qMax(1, s.horizontal.largeChange));
    }
    imgCorner->setVisible(s.corner);
}

void frmPreview::resizePageArea()
{
    const QRect area = twips(picParent);
    const int bar = tw(hscPreview->sizeHint().height());
    // hscPreview is a child of picParent and counts from its top, while imgCorner is a child of
    // the window and needs area.top() added to stand at the same height.
    place(hscPreview, QRect(20, area.height() - bar, area.width() - twips(vscPreview).width(), bar));
    const QRect v = twips(vscPreview);
    place(imgCorner, QRect(v.left(), area.top() + area.height() - bar, v.width(), bar));
    updateScrollBars();
}

void frmPreview::Form_Resize()
{
    // Runs first because the page number is centred on the page rectangle that layOut has just
    // stored.
    layOut();
    if (isMinimized())
        return;
    QRect c = twips(picPageNum);
    const QRect d = twips(picChild);
    c.moveLeft(d.left() + d.width() / 2 - c.width() / 2);
    place(picPageNum, c);
    const QSize inner(tw(width()), orv::units::pixelsToTwipsY(height()));
    const int tabH = twips(tabPreview).height();
    place(tabPreview, preview::tabStrip(inner, tabH));
    // The last argument is the strip kept free for the vertical bar: 13335 - 13090 = 245 twips
    // when the width converts exactly.
    place(picParent, preview::pageArea(inner, twips(picToolbar).height(), tabH, inner.width() - twips(vscPreview).left()));
    // Must follow the placing of picParent, whose new rectangle it reads.
    resizePageArea();
}

void frmPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    Form_Activate();
}

void frmPreview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This event comes on losing activation as well, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmPreview::Form_Activate()
{
    // Placed before the guard, so it is repeated on later activations, unlike the set-up below.
    orv::SetOnTop(this, orv::kOnTopTrue);
    if (activated_)
        return; // a later activation keeps the page on show
    activated_ = true;
    place(picChild, QRect(0, 0, paper_.width(), paper_.height()));
    PictureShow();
    Slider1->setMaximum(tabPreview->count());
    // Called directly, because raising the maximum leaves the value at 1 and so sends no
    // valueChanged.
    Slider1_Change();
}

// ---- zoom ------------------------------------------------------------------------

void frmPreview::cboPercent_Click()
{
    if (!loading_) {
        hscPreview->setValue(0);
        vscPreview->setValue(0);
        // A result of 0 or less keeps the zoom in use.
        const int z = preview::zoomOf(cboPercent->currentText());
        if (z > 0)
            zoom_ = z;
        PictureShow();
    }
    Form_Resize();
}

void frmPreview::zoomIn()
{
    // Zooming in steps towards the top of the list, so the entries have to run from the largest
    // zoom to the smallest. Both the first entry and no selection (-1) end here.
    const int i = cboPercent->currentIndex();
    if (i <= 0)
        return;
    cboPercent->setCurrentIndex(i - 1);
    cboPercent_Click();
}

void frmPreview::zoomOut()
{
    const int i = cboPercent->currentIndex();
    if (i < 0 || i >= cboPercent->count() - 1)
        return;
    cboPercent->setCurrentIndex(i + 1);
    cboPercent_Click();
}

// ---- pages -------------------------------------------------------------------------

void frmPreview::Slider1_Change()
{
    const int value = Slider1->value();
    // Slider and tabs set each other, and this test ends the circle. Moving the slider from 1 to 3
    // selects tab index 2, and tabPreview_Click then sets the slider to 3 again, which sends no
    // signal. After a click on a tab the indexes already agree, so only the label and buttons are
    // updated.
    if (tabPreview->currentIndex() != value - 1 && value - 1 < tabPreview->count()) {
        tabPreview->setCurrentIndex(value - 1);
        tabPreview_Click();
        layOut();
    }
    Label2->setText(QStringLiteral("Page %1 of %2").arg(value).arg(Slider1->maximum()));
    preview::PageButtons before{cmdStart->isEnabled(), cmdNext->isEnabled(), cmdEnd->isEnabled()};
    const preview::PageButtons b = preview::pageButtons(value, Slider1->minimum(), Slider1->maximum(), before);
    cmdStart->setEnabled(b.beginning);
    cmdNext->setEnabled(b.next);
    cmdEnd->setEnabled(b.end);
}

void frmPreview::cmdStart_Click() { Slider1->setValue(1); }

void frmPreview::Command4_Click()
{
    if (Slider1->value() != 1)
        Slider1->setValue(Slider1->value() - 1);
}

void frmPreview::cmdNext_Click()
{
    if (Slider1->value() != Slider1->maximum())
        Slider1->setValue(Slider1->value() + 1);
}

void frmPreview::cmdEnd_Click() { Slider1->setValue(Slider1->maximum()); }

void frmPreview::tabPreview_Click()
{
    Form_Resize();
    hscPreview->setValue(0);
    vscPreview->setValue(0);
    // Set before PictureShow, since the repaint asks the slider for the page through currentPage.
    // It also runs Slider1_Change, which refreshes the label and buttons.
    Slider1->setValue(tabPreview->currentIndex() + 1);
    PictureShow();
}

// ---- print ---------------------------------------------------------------------------

void frmPreview::bntPreview_Click()
{
    // The document is printed, not the page pictures.
    if (RichTextBox* box = host_.activeBox())
        printWithDialog(*box);
}

// ---- rendering -------------------------------------------------------------------------

frmPreview* openPreview() { return current; }

frmPreview* RenderPreview(EditorHost& host, RichTextBox& box, int leftMargin, int topMargin, int rightMargin,
                          int bottomMargin, int orientation)
{
    orv::printer::Printer& printer = orv::printer::current();
    if (!printer.installed()) {
        orv::forms::msgBox(kPrinterMessage, orv::forms::MsgButtons::OK, orv::forms::MsgIcon::None,
                           QStringLiteral("Printer Error"));
        return nullptr;
    }
    printer.setOrientation(orientation);
    printer.setScaleMode(1);
    // Fetched after the orientation is set, so that the page layout read from it matches. The
    // preview keeps this pointer for rendering its pages.
    QPrinter* device = printer.device();
    const QRect rc = orv::richtext::marginRect(device->pageLayout(), leftMargin, topMargin, rightMargin, bottomMargin);
    // Margins that leave no room for text end here, before an open preview is closed.
    if (rc.isEmpty()) {
        orv::forms::msgBox(QStringLiteral("5 Invalid procedure call or argument"), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::None, kTitle);
        return nullptr;
    }
    // A preview still open goes; this one renders fresh.
    if (current)
        current->close();

    // The formatter lays out its own copy of the document, which then draws
    // the pages on show: the preview shows the document as it was rendered.
    orv::richtext::TextMap map;
    map.rebuild(*box.document());
    auto pages = std::make_unique<orv::richtext::PageFormatter>();
    orv::richtext::FormatRange r;
    r.target = device;
    r.rc = rc;
    const QRectF paper = device->pageLayout().fullRect(QPageLayout::Millimeter);
    const QRectF paint = device->pageLayout().paintRect(QPageLayout::Millimeter);
    // The unprintable left and top margins, from millimetres to twips: 5 mm gives 283.
    const QPoint offset(static_cast<int>((paint.left() - paper.left()) * 1440 / 25.4 + 0.5),
                        static_cast<int>((paint.top() - paper.top()) * 1440 / 25.4 + 0.5));
    r.rcPage = QRect(-offset.x(), -offset.y(), printer.Width(), printer.Height());
    std::vector<int> starts;
    const int length = map.length();
    // Each round measures one page. With 5000 characters and results 2400, 4700 and 5000, the
    // starts are 0, 2400 and 4700. A result that goes back, or stands still with text left, ends
    // the loop so it cannot run forever. Standing still at the end of the text is allowed while
    // pictures wait, so starts can hold the same position twice.
    for (;;) {
        starts.push_back(r.cpMin);
        const int next = pages->format(*box.document(), 1, map, r, false);
        // The loop SelPrint runs: on while text is left or pictures wait for a page.
        if (pages->complete() || next < r.cpMin || (next == r.cpMin && next < length))
            break;
        r.cpMin = next;
    }
    printer.KillDoc();
    printer.EndDoc();

    auto* window = new frmPreview(host);
    // Pages and paper size must be in place before show, because showing triggers the one-time
    // set-up in Form_Activate.
    window->setPages(std::move(pages), std::move(map), std::move(starts), device, rc,
                     QSize(printer.Width(), printer.Height()), offset);
    window->SizePreview(printer.Width(), printer.Height());
    current = window;
    window->show();
    // The window has no parent and is deleted when closed, so callers should not hold on to this
    // pointer; openPreview gives null after that.
    return window;
}

} // namespace textorvane
