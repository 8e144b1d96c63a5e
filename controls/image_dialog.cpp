/*
 * Builds fixed-size modal dialogs from twips coordinates over one background image. The
 * constructor sets size, font and background before a derived constructor runs, so the add helpers
 * can rely on all three. Each helper creates a child owned by the dialog, sets its name and look,
 * then positions it through place. The image is shared by two users: paintEvent draws it under the
 * children, and the push buttons get it to blend their own drawing with it.
 */
#include "image_dialog.h"

#include "about.h"
#include "check.h"
#include "fonts.h"

#include "units/units.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace orv {

ImageDialog::ImageDialog(const QString& title, QSize clientTwips, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setWindowTitle(title);
    setModal(true);
    setFixedSize(units::twipsToPixelsX(clientTwips.width()), units::twipsToPixelsY(clientTwips.height()));
    setFont(classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // Must follow setFixedSize, because the image is made for the final pixel size and paintEvent
    // draws it unscaled.
    background_ = dialogBackground(size());
}

void ImageDialog::place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(units::twipsToPixelsX(left), units::twipsToPixelsY(top), units::twipsToPixelsX(width),
                   units::twipsToPixelsY(height));
}

void ImageDialog::controlBack(QWidget* w)
{
    // Works on a copy of the widget's palette, so the other colour roles keep their values.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, toQColor(kControlBack));
    p.setColor(QPalette::Button, toQColor(kControlBack));
    w->setPalette(p);
}

QLabel* ImageDialog::addLabel(const QString& name, const QString& text, int left, int top, int width, int height,
                              bool bold)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    // Text that looks like markup is shown literally instead of being detected as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setAttribute(Qt::WA_TranslucentBackground);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    place(l, left, top, width, height);
    return l;
}

XpBs* ImageDialog::addButton(const QString& name, const QString& caption, int left, int top, int width, int height)
{
    auto* b = new XpBs(this, name);
    b->setButtonStyle(3);
    b->setCaption(caption);
    b->setFont(classicFont(QStringLiteral("MS Sans Serif"), 8.25));
    // The button paints itself opaquely, so it needs the background image to draw what lies behind
    // it.
    b->setParentBackground(background_);
    place(b, left, top, width, height);
    return b;
}

Check* ImageDialog::addCheck(const QString& name, const QString& caption, int left, int top, int width, int height)
{
    auto* c = new Check(this, name);
    c->setCaption(caption);
    c->setBackColor(kControlBack);
    place(c, left, top, width, height);
    return c;
}

QRadioButton* ImageDialog::addOption(const QString& name, const QString& caption, int left, int top, int width,
                                     int height)
{
    auto* o = new QRadioButton(caption, this);
    o->setObjectName(name);
    // Without this the Window colour set by controlBack would not be filled in behind the option.
    o->setAutoFillBackground(true);
    controlBack(o);
    place(o, left, top, width, height);
    return o;
}

QGroupBox* ImageDialog::addFrame(const QString& name, const QString& caption, int left, int top, int width,
                                 int height)
{
    auto* g = new QGroupBox(caption, this);
    g->setObjectName(name);
    g->setAutoFillBackground(true);
    controlBack(g);
    place(g, left, top, width, height);
    return g;
}

void ImageDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, background_);
}

void ImageDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An XpBs with the focus ignores Enter, so the key arrives here. Only the Click signal is
        // sent: the button shows no pressed look, plays no sound and opens no address. The key is
        // accepted even when there is no usable button, which keeps QDialog's default-button
        // handling out of it.
        if (ok_ && ok_->isEnabled() && ok_->isVisible())
            emit ok_->Click();
        event->accept();
        return;
    case Qt::Key_Escape:
        // As the close box: the dialog's own close handling decides.
        close();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace orv
