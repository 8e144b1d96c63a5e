/*
 * Implements a window that loads an image file and inserts it in the active document, and a small
 * frameless note that sets itself on top. In the first, Command1_Click fills picture_ and enables
 * Command2, whose click passes the picture to the active box and closes the window. The note has
 * its own text box, paints its own background and closes through a label watched by an event
 * filter. Both place themselves on the primary screen while being built.
 */
#include "picture_windows.h"

#include "fonts.h"
#include "shell_open.h"
#include "xpbs.h"

#include "color/color.h"
#include "forms/ui_services.h"
#include "mainwindow/editor_host.h"
#include "picture/picture.h"
#include "richtext/rich_text_box.h"
#include "units/units.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>

namespace textorvane {

frmImageOpen::frmImageOpen(EditorHost& host, QWidget* parent) : ToolWindowBase(5235, 3690, parent), host_(host)
{
    Label1 = new QLabel(QStringLiteral("Location:"), this);
    Label1->setGeometry(twipsRect(120, 120, 5055, 255));
    Text1 = new QLineEdit(this);
    // The user cannot type a path here; Command1_Click writes it together with picture_.
    Text1->setReadOnly(true);
    Text1->setGeometry(twipsRect(120, 360, 4695, 285));
    Command1 = new orv::XpBs(this, QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("..."));
    Command1->setGeometry(twipsRect(4920, 360, 255, 255));
    Picture1 = new QLabel(this);
    Picture1->setGeometry(twipsRect(120, 720, 5055, 2415));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setAutoFillBackground(true);
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Window, orv::toQColor(orv::systemColor(orv::syscolor::HighlightText)));
    Picture1->setPalette(p);
    Command2 = new orv::XpBs(this, QStringLiteral("Command2"));
    Command2->setCaption(QStringLiteral("Insert"));
    Command2->setGeometry(twipsRect(120, 3240, 5055, 375));
    // Nothing to insert before a picture is chosen.
    Command2->setEnabled(false);
    connect(Command1, &orv::XpBs::Click, this, &frmImageOpen::Command1_Click);
    connect(Command2, &orv::XpBs::Click, this, &frmImageOpen::Command2_Click);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmImageOpen::Command1_Click()
{
    orv::forms::FileDialogRequest request;
    request.kind = orv::forms::FileDialogRequest::Open;
    request.title = QStringLiteral("Select");
    request.filter = QStringLiteral("JPEG, JPG, GIF, BMP, WMF|*.jpeg;*.jpg;*.gif;*.bmp;*.wmf;");
    const orv::forms::FileDialogResult r = orv::forms::ui().fileDialog(request);
    // Cancelling leaves the earlier picture, path and button state as they were.
    if (!r.accepted || r.fileName.isEmpty())
        return;
    // Loaded into a local first: a file that fails to load must not replace a picture already
    // chosen, which Insert can still use.
    const QImage image = orv::picture::loadPicture(r.fileName);
    if (image.isNull()) {
        orv::forms::msgBox(QStringLiteral("The picture could not be loaded."), orv::forms::MsgButtons::OK,
                           orv::forms::MsgIcon::Exclamation, QStringLiteral("Text Orvane 1.3"));
        return;
    }
    picture_ = image;
    // Shown at its own size from the corner, clipped by the box.
    Picture1->setPixmap(QPixmap::fromImage(image));
    Text1->setText(r.fileName);
    Command2->setEnabled(true);
}

void frmImageOpen::Command2_Click()
{
    // With no active box the window stays open and keeps the picture, so Insert can be tried
    // again.
    orv::richtext::RichTextBox* box = host_.activeBox();
    if (!box || picture_.isNull())
        return;
    box->insertPicture(picture_);
    close();
}

QPoint stickyNotePlace(const QRect& available, QSize size)
{
    // right() + 1 is the true edge, since QRect::right() is left + width - 1. At 15 twips to the
    // pixel the design x is 836; an area 800 wide starting at 0 and a note 187 wide give 800 - 187
    // = 613 instead. The outer qMax favours the left and top edges when the note is larger than
    // the area.
    const int x = qMax(available.left(), qMin(orv::units::twipsToPixelsX(12540), available.right() + 1 - size.width()));
    const int y = qMax(available.top(), qMin(orv::units::twipsToPixelsY(9315), available.bottom() + 1 - size.height()));
    return {x, y};
}

Form195::Form195(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setFixedSize(twipsRect(0, 0, 2805, 1755).size());
    Label1 = new QLabel(QStringLiteral("Text Orvane 1.3"), this);
    Label1->setGeometry(twipsRect(90, 70, 2775, 255));
    Label1->setFont(orv::classicFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    RichTextBox1 = new orv::richtext::RichTextBox(this);
    RichTextBox1->setGeometry(twipsRect(100, 360, 2590, 1290));
    RichTextBox1->setBackColor(orv::RGB(255, 255, 225));
    Picture1 = new QLabel(this);
    Picture1->setGeometry(twipsRect(2520, 60, 210, 210));
    QPixmap close(Picture1->size());
    close.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is handed to the label.
        QPainter p(&close);
        p.setPen(QPen(QColor(90, 70, 0), 2));
        p.drawLine(3, 3, close.width() - 4, close.height() - 4);
        p.drawLine(close.width() - 4, 3, 3, close.height() - 4);
    }
    Picture1->setPixmap(close);
    Picture1->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter looks for the mouse release.
    Picture1->installEventFilter(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(stickyNotePlace(screen->availableGeometry(), size()));
}

void Form195::Picture1_Click() { close(); }

bool Form195::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Picture1 && event->type() == QEvent::MouseButtonRelease) {
        Picture1_Click();
        // Handled here, so the label does not see the release.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form195::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    orv::SetOnTop(this, orv::kOnTopTrue);
}

void Form195::paintEvent(QPaintEvent*)
{
    // A note's yellow, a shade darker towards its foot.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(255, 244, 150));
    g.setColorAt(1, QColor(245, 222, 110));
    p.fillRect(rect(), g);
    p.setPen(QColor(200, 170, 60));
    // One less each way, because a one-pixel pen draws the right and bottom lines just outside the
    // given rectangle.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace textorvane
