#pragma once
// CTray: one notification-area icon that borrows a picture box of its host:
// the box's picture is the icon, and the mouse activity on the icon reaches
// the box as the shell's callback, a mouse move whose x (in twips) is the
// mouse message number (512..518) times the twips per pixel. The decoder
// turns those into named events, guarded against re-entry by a busy flag.
//
// The desktop reports click, double click and context request
// (shell/tray.h); they go in as 513 + 514, 515 and 516 + 517.

#include "forms/picture_box.h"
#include "shell/tray.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <memory>

namespace orv::skin {

class CTray : public QObject {
    Q_OBJECT
public:
    explicit CTray(QObject* parent = nullptr);
    ~CTray() override;

    // Remembers the box and receives its events from now on; no shell call.
    void setPicbox(forms::PictureBox* box);
    forms::PictureBox* picbox() const { return mPic_; }

    // The 64-character tip field: the text, a NUL, spaces.
    QString TipText() const { return tip_; }
    void setTipText(const QString& text);
    // The tip as the desktop shows it (the field up to its NUL).
    QString tipShown() const;

    // False without a picture box or a notification area (nothing shown;
    // a later call tries again); True once the icon is shown.
    bool ShowIcon();
    void DeleteIcon();
    // The host changed the box's picture.
    void pictureChanged();

    // The shell's callback as the box reports it: a mouse move at x twips.
    void boxMouseMove(float xTwips);
    // A desktop action on the icon, fed through the decoder.
    void deliver(shell::TrayAction action);

    bool busy() const { return busy_; }
    bool iconShown() const { return icon_ && icon_->isShown(); }

    // The tip field for a text (64 characters: text, NUL, spaces; a text of
    // 64 or more fills it with its first 64).
    static QString tipField(const QString& text);

signals:
    void MouseMoveX();
    void RButtonDown();
    void RButtonUp();
    void RButtonDblClick();
    void LButtonDown();
    void LButtonUp();
    void LButtonDblClick();

private:
    void decode(int message);
    QImage boxPicture() const;

    QPointer<forms::PictureBox> mPic_;
    QMetaObject::Connection moveConn_;
    std::unique_ptr<shell::TrayIcon> icon_;
    QString tip_;
    bool busy_ = false;
};

} // namespace orv::skin
