/*
 * Shows a tray icon with the picture of a borrowed picture box and turns mouse activity into named
 * signals. Desktop actions enter at deliver, are encoded as an x position in twips and pass
 * through boxMouseMove, the same path that real mouse moves of the box take, to decode. The
 * desktop icon is created by the first ShowIcon that has a box; DeleteIcon just hides it for
 * reuse.
 */
#include "tray.h"

#include "basic/basic.h"
#include "forms/picture_box.h"
#include "units/units.h"

namespace orv::skin {

CTray::CTray(QObject* parent) : QObject(parent), tip_(64, QChar(0)) {}

CTray::~CTray()
{
    DeleteIcon();
    mPic_.clear();
}

QString CTray::tipField(const QString& text)
{
    if (text.size() >= 64)
        return text.left(64);
    // "Skin demo" has 9 characters, so a NUL and 54 spaces follow. A text of 63 gets the NUL and
    // no spaces.
    QString f = text + QChar(0);
    return f + QString(64 - f.size(), QChar(' '));
}

QString CTray::tipShown() const
{
    const int nul = tip_.indexOf(QChar(0));
    return nul < 0 ? tip_ : tip_.left(nul);
}

QImage CTray::boxPicture() const
{
    if (!mPic_)
        return {};
    return mPic_->hasPicture() ? mPic_->picture() : QImage();
}

void CTray::setPicbox(forms::PictureBox* box)
{
    // Drops the previous box's connection, or its moves would still be decoded.
    if (moveConn_)
        disconnect(moveConn_);
    mPic_ = box;
    if (box)
        moveConn_ = connect(box, &forms::PictureBox::mouseMove, this,
                            [this](int, int, float x, float) { boxMouseMove(float(units::pixelsToTwipsExactX(x))); });
}

void CTray::setTipText(const QString& text)
{
    tip_ = tipField(text);
    if (icon_)
        icon_->setToolTip(tipShown());
}

bool CTray::ShowIcon()
{
    if (!mPic_)
        return false;
    if (!icon_) {
        icon_ = shell::trayBackend().create();
        icon_->onAction = [this](shell::TrayAction a) { deliver(a); };
    }
    icon_->setIcon(boxPicture());
    icon_->setToolTip(tipShown());
    return icon_->show();
}

void CTray::DeleteIcon()
{
    if (icon_)
        icon_->hide();
}

void CTray::pictureChanged()
{
    if (icon_)
        icon_->setIcon(boxPicture());
}

void CTray::boxMouseMove(float xTwips)
{
    emit MouseMoveX();
    const int message = int(basic::roundHalfEven(xTwips / units::twipsPerPixelX()));
    // A signal handler may cause another move while decode is running. That move still emits
    // MouseMoveX but isn't decoded.
    if (busy_)
        return;
    busy_ = true;
    decode(message);
    busy_ = false;
}

void CTray::decode(int message)
{
    switch (message) {
    case 513: emit LButtonDown(); break;
    case 514: emit LButtonUp(); break;
    case 515: emit LButtonDblClick(); break;
    case 516: emit RButtonDown(); break;
    case 517: emit RButtonUp(); break;
    case 518: emit RButtonDblClick(); break;
    default: break;
    }
}

void CTray::deliver(shell::TrayAction action)
{
    // The inverse of the division in boxMouseMove: at 15 twips per pixel, 513 goes in as 7695 and
    // comes out as 513.
    auto send = [this](int message) { boxMouseMove(float(message * units::twipsPerPixelX())); };
    switch (action) {
    case shell::TrayAction::Click: send(513); send(514); break;
    case shell::TrayAction::DoubleClick: send(515); break;
    case shell::TrayAction::Context: send(516); send(517); break;
    // decode has no case for 512, so a middle click emits only MouseMoveX.
    case shell::TrayAction::MiddleClick: send(512); break;
    }
}

} // namespace orv::skin
