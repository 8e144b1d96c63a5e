/*
 * Builds and shows the About box of one program. showAbout() asks instance() for the box, and
 * instance() looks in a table of guarded pointers indexed by Program, making a frmAbout when the
 * slot is empty. The constructor takes its texts and twip rectangles from aboutLayout(), draws the
 * icon and background into images once, and places the labels and the OK button. Closing the box
 * deletes it, which empties its slot, so the next showAbout() starts with a new one.
 */
#include "about.h"

#include "fonts.h"
#include "gdi_pixels.h"
#include "units/units.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <array>

namespace orv {

namespace {

QString label(const QString& basicText)
{
    // A label shows "&&" as one "&" (a single one would mark an access key).
    QString s = basicText;
    // In the audio text "MP2 && MP1" becomes "MP2 & MP1"; a lone "&" stays as it is.
    s.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return s;
}

std::array<QPointer<frmAbout>, 5>& boxes()
{
    // One slot per Program value, in enum order. A QPointer turns null by itself when its box is
    // deleted, by closing or along with its parent, so no code has to clear the slot.
    static std::array<QPointer<frmAbout>, 5> b;
    return b;
}

QColor accentOf(Program p)
{
    switch (p) {
    case Program::Paint: return QColor(214, 96, 40);
    case Program::Text: return QColor(44, 104, 190);
    case Program::Audio: return QColor(40, 150, 90);
    case Program::Tweak: return QColor(120, 80, 170);
    case Program::Launcher: return QColor(200, 150, 30);
    }
    // Reached only by a value cast from outside the enum. The switch has no default, which lets a
    // compiler warn when a new program has no colour.
    return Qt::gray;
}

} // namespace

const AboutLayout& aboutLayout(Program p)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The index is the numeric value of Program: a[0] is Paint and a[4] is Launcher, so
    // reordering the enum would swap the boxes. Fields are filled by position; the three flags at
    // the end are backColorE0, dialogBorder and inTaskBar.
    static const std::array<AboutLayout, 5> layouts = [] {
        std::array<AboutLayout, 5> a;
        a[0] = {QStringLiteral("Zuvov Orvane 1.3"),
                QStringLiteral("Zuvov Orvane is a drawing program. You can save your images to BMP, JPG and PNG and "
                               "with the converter you can convert them to 7 other formats. It also has several other "
                               "effects and tools for making your images top quality."),
                QSize(6510, 3945), QRect(120, 120, 480, 480), QRect(720, 120, 4965, 360),
                QRect(720, 480, 5685, 2475), QRect(720, 3480, 1695, 375), QStringLiteral("XpBs1"), false, true, true};
        a[1] = {QStringLiteral("Text Orvane 1.3"),
                QStringLiteral("Text Orvane is an advanced text editor. You can open and save many text formats. It "
                               "contains tools like encrypt/decrypt and sticky note that make this program very "
                               "advanced. Also all the functions are included, like underline and strikethru."),
                QSize(6825, 3945), QRect(120, 120, 480, 480), QRect(720, 120, 5325, 360),
                QRect(720, 480, 6045, 2535), QRect(720, 3480, 1800, 375), QStringLiteral("XpBs1"), false, true, true};
        a[2] = {QStringLiteral("Audio Orvane 1.3"),
                QStringLiteral("Audio Orvane is an audio player that plays MP3, WAV, WMA, OGG, MP2 && MP1. It contains "
                               "tools like an equalizer, sound recorder, volume control, converter and track tag "
                               "editor."),
                QSize(6315, 3810), QRect(120, 120, 480, 480), QRect(720, 120, 7095, 375),
                QRect(720, 480, 5535, 2295), QRect(720, 3360, 1695, 375), QStringLiteral("BtnEnh1"), true, false, true};
        a[3] = {QStringLiteral("Zuruv Orvane 1.3"),
                QStringLiteral("Zuruv Orvane is an advanced tweaking program to make Windows to your own wishes. It "
                               "contains much options which make Windows easier, nicer, more usefull, quicker and "
                               "sometimes even better."),
                QSize(6570, 3825), QRect(120, 120, 480, 480), QRect(720, 120, 7095, 375),
                QRect(720, 480, 5775, 2295), QRect(720, 3360, 1695, 375), QStringLiteral("BtnEnh1"), true, false, true};
        // The one entry with inTaskBar false, for which the constructor adds Qt::Tool.
        a[4] = {QStringLiteral("Orvane Studio 1.3"),
                QStringLiteral("Orvane Studio is the AutoRun program in this package. From this program, you can run "
                               "all the other programs."),
                QSize(5865, 3690), QRect(120, 120, 480, 480), QRect(720, 120, 6525, 360),
                QRect(720, 480, 5085, 2235), QRect(720, 3240, 1800, 375), QStringLiteral("XpBs1"), false, true, false};
        return a;
    }();
    return layouts[static_cast<int>(p)];
}

QImage programIcon(Program p, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared; the area outside the rounded
    // square then stays transparent.
    img.fill(Qt::transparent);
    QPainter g(&img);
    g.setRenderHint(QPainter::Antialiasing);
    // Every shape below is given on a 32 x 32 grid. A size of 16 scales by 0.5, so the corner
    // radius of 6 becomes 3 pixels and the pens get thinner in the same proportion.
    g.scale(size / 32.0, size / 32.0);
    const QColor accent = accentOf(p);
    QLinearGradient face(0, 0, 0, 32);
    face.setColorAt(0, accent.lighter(140));
    face.setColorAt(1, accent.darker(120));
    g.setPen(QPen(accent.darker(160), 1));
    g.setBrush(face);
    g.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    g.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Drops the gradient brush of the face; a case that needs a filled shape sets a white brush
    // itself.
    g.setBrush(Qt::NoBrush);
    switch (p) {
    case Program::Paint: // a brush over a stroke of colour
        g.drawLine(QPointF(9, 23), QPointF(22, 9));
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(8.5, 23.5), 2.5, 2.5);
        break;
    case Program::Text: // lines of a page
        for (int y = 9; y <= 23; y += 5)
            g.drawLine(QPointF(8, y), QPointF(y == 23 ? 17 : 24, y));
        break;
    case Program::Audio: { // a note
        g.drawLine(QPointF(19, 8), QPointF(19, 21));
        g.drawLine(QPointF(19, 8), QPointF(24, 11));
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(15.5, 21.5), 3.5, 2.8);
        break;
    }
    case Program::Tweak: // a slider pair
        g.drawLine(QPointF(8, 11), QPointF(24, 11));
        g.drawLine(QPointF(8, 21), QPointF(24, 21));
        g.setBrush(Qt::white);
        g.drawEllipse(QPointF(13, 11), 2.6, 2.6);
        g.drawEllipse(QPointF(20, 21), 2.6, 2.6);
        break;
    case Program::Launcher: { // a star
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Ten points, 36 degrees apart, alternate between radius 10 (tips) and 4.5 (notches).
            // The angle starts at -90 degrees and y grows downward, so point 0 is the top tip at
            // (16, 6.5).
            const double r = i % 2 ? 4.5 : 10.0, a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(16 + r * std::cos(a), 16.5 + r * std::sin(a));
            i ? star.lineTo(pt) : star.moveTo(pt);
        }
        star.closeSubpath();
        g.setBrush(Qt::white);
        g.drawPath(star);
        break;
    }
    }
    return img;
}

QImage dialogBackground(QSize size)
{
    // An empty size would give a null image that cannot be painted on, so each side is at least
    // one pixel.
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter g(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(250, 250, 247));
    sky.setColorAt(1, QColor(226, 230, 238));
    g.fillRect(img.rect(), sky);
    // Soft diagonal bands toward the lower right.
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    // Each band starts on the bottom edge and curves up to the right edge: band 0 from 0.45 of the
    // width to 0.3 of the height, band 2 from 0.75 to 0.14. The fill is mostly transparent (alpha
    // 28 of 255), so the tint deepens where bands overlap.
    for (int i = 0; i < 3; ++i) {
        QPainterPath band;
        const double w = img.width(), h = img.height();
        band.moveTo(w * (0.45 + 0.15 * i), h);
        band.cubicTo(w * (0.7 + 0.1 * i), h * 0.7, w * 0.9, h * (0.45 - 0.1 * i), w, h * (0.3 - 0.08 * i));
        band.lineTo(w, h);
        band.closeSubpath();
        g.setBrush(QColor(170, 190, 225, 28));
        g.drawPath(band);
    }
    return img;
}

frmAbout::frmAbout(Program p, QWidget* parent)
    : QDialog(parent), program_(p)
{
    const AboutLayout& l = aboutLayout(p);
    setObjectName(QStringLiteral("frmAbout"));
    // close() then deletes the box instead of just hiding it, and this is what empties the slot in
    // boxes(). Pointers to the box must not be kept past its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
    if (!l.inTaskBar)
        flags |= Qt::Tool; // a tool window stays out of the task bar
    setWindowFlags(flags);
    setWindowTitle(l.title);
    setWindowIcon(QIcon(QPixmap::fromImage(programIcon(p, 32))));
    setModal(false);
    setFixedSize(units::twipsToPixels(l.window));
    // Must come after setFixedSize(), since size() is the final client size only from then on. The
    // size never changes, so one image serves every repaint.
    background_ = dialogBackground(size());
    if (l.backColorE0) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, toQColor(RGB(224, 224, 224)));
        setPalette(pal);
    }
    // A colour value with the top bit set names a system colour instead of holding red, green and
    // blue, so it is resolved before it is converted.
    const QColor text = l.backColorE0 ? toQColor(ctl::ResolveColor(0x80000012u)) : QColor(Qt::black);

    icon_ = new QLabel(this);
    icon_->setObjectName(QStringLiteral("Image1"));
    icon_->setGeometry(units::twipsToPixels(l.icon));
    // Drawn at the label's own width, so setGeometry() has to come first; the picture then fits
    // without being scaled.
    icon_->setPixmap(QPixmap::fromImage(programIcon(p, icon_->width())));

    auto makeLabel = [&](const char* name, const QString& t, const QRect& tw, const QFont& f, bool wrap) {
        auto* lab = new QLabel(label(t), this);
        lab->setObjectName(QString::fromLatin1(name));
        // Fixes the format, as QLabel would otherwise guess from the text whether it is rich text.
        // A label without a buddy shows "&" literally, which is why label() has already reduced
        // the doubled ones.
        lab->setTextFormat(Qt::PlainText);
        lab->setGeometry(units::twipsToPixels(tw));
        lab->setFont(f);
        lab->setWordWrap(wrap);
        lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QPalette pal = lab->palette();
        pal.setColor(QPalette::WindowText, text);
        lab->setPalette(pal);
        lab->setAutoFillBackground(false);
        return lab;
    };
    title_ = makeLabel("lblTitle", l.title, l.titleLabel, classicFont(QStringLiteral("Arial"), 14.25, true), false);
    description_ = makeLabel("lblDescription", l.description, l.descriptionLabel,
                             classicFont(QStringLiteral("Verdana"), 9.75), true);

    ok_ = new XpBs(this, l.okName);
    ok_->setGeometry(units::twipsToPixels(l.okButton));
    ok_->setButtonStyle(3);
    ok_->setMousePointer(99);
    ok_->setCaption(QStringLiteral("OK"));
    // The box goes once the click is over (deleteLater): the button's own
    // handling has returned by then.
    connect(ok_, &XpBs::Click, this, &QWidget::close);
}

frmAbout::~frmAbout() = default;

void frmAbout::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().color(QPalette::Window));
    g.drawImage(0, 0, background_);
}

frmAbout* frmAbout::instance(Program p, bool createHidden, QWidget* parent)
{
    // Taken by reference, so that the assignment below fills the table itself.
    QPointer<frmAbout>& slot = boxes()[static_cast<int>(p)];
    // The parent counts only when a box is made; a box that already exists keeps the one it has.
    if (!slot && createHidden)
        slot = new frmAbout(p, parent);
    // Null when there is no box and createHidden is false, so such callers must check the result.
    return slot;
}

frmAbout* frmAbout::showAbout(Program p, QWidget* parent)
{
    frmAbout* box = instance(p, true, parent);
    // show() does nothing for a box that is already visible; raise() and activateWindow() are what
    // bring an open one to the front.
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}

} // namespace orv
