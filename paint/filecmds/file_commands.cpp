/*
 * Carries out the File menu commands by passing pictures between files and an image window's
 * PicMerge. The host supplies windows and dialogs, and ToolState carries the choices of the
 * new-image dialog. New and Open create a window, fill it, set or clear its file name and call
 * Backup last, so the backup is taken of the finished state. Save works from AFCurfile and falls
 * back to SaveAs when that file does not exist. Both mark the window saved only after a successful
 * write.
 */
#include "filecmds/file_commands.h"

#include "filecmds/file_command_host.h"
#include "filecmds/frm_new.h"

#include "document/file_helpers.h"
#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_state.h"
#include "imagefiles/jpg_file.h"
#include "imagefiles/png_file.h"

#include "basic/basic.h"
#include "forms/ui_services.h"
#include "forms/update_lock.h"
#include "picture/picture.h"
#include "settings/settings.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

namespace zuvov {

namespace {

using orv::forms::MsgButtons;
using orv::forms::MsgIcon;

void critical(const QString& text)
{
    orv::forms::msgBox(text, MsgButtons::OK, MsgIcon::Critical, QString::fromLatin1(kProgramTitle));
}

// The system picture loader of File > Open: every picture kind the loader
// knows except PNG, which has a file type of its own.
QImage loadSystemPicture(const QString& path, QString* error)
{
    QFile file(path);
    // The first eight bytes, the length of a PNG signature, decide this, so a renamed PNG is
    // caught too. A file that cannot be opened goes on to loadPicture. The error pointer must not
    // be null, since it is written to here without a test.
    if (file.open(QIODevice::ReadOnly) && orv::picture::detectKind(file.read(8)) == orv::picture::Kind::Png) {
        *error = QStringLiteral("PNG files open with the file type PNG.");
        return {};
    }
    return orv::picture::loadPicture(path, error);
}

// Transparent parts of a picture (icons, GIFs, metafiles) show the box's
// back colour, as a picture drawn onto it would.
QImage onBackColor(const QImage& picture, orv::OleColor backColor)
{
    if (!picture.hasAlphaChannel())
        return picture;
    // Without an alpha channel the picture is returned as it is; otherwise it is flattened onto an
    // opaque image filled with the back colour.
    QImage out(picture.size(), QImage::Format_RGB32);
    out.fill(orv::toQColor(orv::translateColor(backColor)));
    QPainter p(&out);
    p.drawImage(0, 0, picture);
    p.end();
    return out;
}

} // namespace

// The back colour is merged into the pixels at this moment, so changing the box's colour later
// does not alter the parts that were transparent.
void placeSystemPicture(frmImage& window, const QImage& picture)
{
    window.PicMerge->setAutoSize(true);
    window.PicMerge->setPicture(onBackColor(picture, window.PicMerge->backColor()));
}

// Only PicMerge is touched: the file name, the fit of the window and the backup are left to the
// caller. When the system loader fails, the window keeps the picture it had.
bool loadPictureFile(frmImage& window, const QString& path, QString* why)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && orv::picture::detectKind(file.read(8)) == orv::picture::Kind::Png) {
        // Our handle is given up before the reader opens the same path by itself.
        file.close();
        return LoadPNG(path, *window.PicMerge, why);
    }
    file.close();
    const QImage picture = orv::picture::loadPicture(path, why);
    if (picture.isNull())
        return false;
    placeSystemPicture(window, picture);
    return true;
}

int jpgSaveQuality()
{
    // The setting is read at each call, so a change takes effect at the next Save. A stored 250
    // becomes 100 and a stored 0 becomes 1.
    const QString v = orv::settings::GetSetting(QString::fromLatin1(kProgramTitle), QStringLiteral("Settings"),
                                                QStringLiteral("JPGsaveQuality"), QStringLiteral("50"));
    return orv::basic::toIntClamped(orv::basic::Val(v), 1, 100);
}

// ---- DocumentFileCommandHost ---------------------------------------------

frmImage* DocumentFileCommandHost::activeImage() { return mainWindow().activeForm(); }

frmImage* DocumentFileCommandHost::newImageWindow() { return NewImageWindowFor(); }

void DocumentFileCommandHost::showModal(QDialog& dialog) { dialog.exec(); }

void DocumentFileCommandHost::closeImageWindow(frmImage& window) { window.close(); }

// ---- FileCommands ----------------------------------------------------------

FileCommands::FileCommands(FileCommandHost& host) : host_(host) {}

// The dialog leaves the size and colour in ToolState, so its answer has to be complete before a
// window is made. Without a window nothing further is done.
void FileCommands::New()
{
    ToolState& ts = toolState();
    ts.NewCancel = false;
    {
        // The colour is handed over as a function, so the dialog asks the host for it only when it
        // is needed.
        frmNew dialog([this] { return host_.currentColor(); }, host_.dialogParent());
        dialog.presetSize(kNewOfferWidth, kNewOfferHeight);
        // A remembered index that the list does not have, such as -1, selects the first colour.
        dialog.Combo1->setCurrentIndex(ts.NewColorIndex >= 0 && ts.NewColorIndex < dialog.Combo1->count()
                                           ? ts.NewColorIndex
                                           : 0);
        host_.showModal(dialog);
        // This also covers a host that returns from showModal without the dialog having been
        // closed through its own buttons.
        if (!dialog.SizeAccepted)
            ts.NewCancel = true;
    }
    if (ts.NewCancel)
        return;
    // The request must stand in ToolState before the host is asked for the window.
    ts.NewImagePending = true;
    frmImage* window = host_.newImageWindow();
    if (!window)
        return;
    window->Picsize();
    FitToPicture(*window);
    window->AFCurfile.clear();
    window->Backup();
}

void FileCommands::Open()
{
    const orv::forms::FileDialogResult chosen =
        askFile(orv::forms::FileDialogRequest::Open, QStringLiteral("Open"), QString::fromLatin1(kOpenFilter));
    if (!chosen.accepted)
        return;

    // The lock is taken after the file dialog has closed and lasts until the function returns,
    // unless a failure releases it earlier.
    orv::forms::UpdateLock lock(host_.updateLockWindow());
    frmImage* window = host_.newImageWindow();
    if (!window)
        return;
    // The chosen file type, not the file's extension, picks the reader.
    bool loaded = true;
    if (chosen.filterIndex == kOpenFilterPng) {
        if (!LoadPNG(chosen.fileName, *window->PicMerge)) {
            loaded = false;
            // Redrawing has to resume before the message box appears, since the box waits for the
            // user while the window behind it would stay frozen.
            lock.release();
            critical(QString::fromLatin1(kPngLoadError));
        }
    } else {
        QString why;
        const QImage picture = loadSystemPicture(chosen.fileName, &why);
        if (picture.isNull()) {
            loaded = false;
            lock.release();
            critical(QString::fromLatin1(kPictureLoadError) + QLatin1Char('\n') + why);
        } else {
            placeSystemPicture(*window, picture);
        }
    }
    // A picture either reader refused leaves the window with its initial
    // picture and no file, still a complete document: naming the file would
    // let the next Save write that picture over it.
    window->AFCurfile = loaded ? chosen.fileName : QString();
    // The fit, the layout and the backup run after a refused picture as well.
    FitToPicture(*window);
    window->Picsize();
    window->Backup();
}

void FileCommands::Close()
{
    if (frmImage* window = host_.activeImage())
        host_.closeImageWindow(*window);
}

bool FileCommands::Save()
{
    frmImage* window = host_.activeImage();
    return window ? Save(*window) : false;
}

bool FileCommands::SaveAs()
{
    frmImage* window = host_.activeImage();
    return window ? SaveAs(*window) : false;
}

void FileCommands::Exit() { host_.closeMainWindow(); }

// The filter index goes into the dialog and comes back only when a file was chosen, so cancelling
// keeps the last one. An accepted answer with an empty name counts as cancelled.
orv::forms::FileDialogResult FileCommands::askFile(int kind, const QString& title, const QString& filter)
{
    orv::forms::FileDialogRequest request;
    request.kind = orv::forms::FileDialogRequest::Kind(kind);
    request.title = title;
    request.filter = filter;
    request.filterIndex = filterIndex_;
    orv::forms::FileDialogResult chosen = orv::forms::ui().fileDialog(request);
    if (chosen.fileName.isEmpty())
        chosen.accepted = false;
    if (chosen.accepted)
        filterIndex_ = chosen.filterIndex;
    return chosen;
}

// The failure is reported here, so callers only pass the result on and must not show a second
// message.
bool FileCommands::writeBmp(frmImage& window, const QString& path)
{
    const orv::files::WriteResult written = orv::picture::savePicture(window.PicMerge->image(), path);
    if (!written.ok)
        critical(QString::fromLatin1(kBmpSaveError));
    return written.ok;
}

// The extension alone picks the format, in any letter case, so PHOTO.JPG is written as JPEG. Only
// "jpg" and "bmp" are overwritten in place; "jpeg" and "png" take the last branch. AFCurfile does
// not change there, so saving photo.png twice writes photo.bmp and then photo1.bmp.
bool FileCommands::Save(frmImage& window)
{
    const QString file = window.AFCurfile;
    // A window without a file, or whose file has since been removed, asks for a name. SaveAs then
    // does its own reporting and marking.
    if (!IsExistingFile(file))
        return SaveAs(window);
    const QString extension = ExtensionOf(file).toLower();
    bool saved = false;
    if (extension == QLatin1String("jpg")) {
        saved = WriteJpegFile(window.PicMerge->image(), file, jpgSaveQuality());
        if (!saved)
            critical(QString::fromLatin1(kJpgSaveError));
    } else if (extension == QLatin1String("bmp")) {
        saved = writeBmp(window, file);
    } else {
        // Any other kind is kept as it is; the picture goes to a new BMP
        // beside it (name.bmp, name1.bmp, ...). A name without an extension
        // gets ".bmp" added.
        const QString bmpName = ChangeExtension(file, QStringLiteral("bmp")).value_or(file + QStringLiteral(".bmp"));
        const QString target = UniqueFileName(bmpName);
        // An empty name means there is nothing to write to, so it is reported like a failed write.
        if (target.isEmpty())
            critical(QString::fromLatin1(kBmpSaveError));
        else
            saved = writeBmp(window, target);
    }
    if (saved)
        window.alreadysaved = true;
    return saved;
}

bool FileCommands::SaveAs(frmImage& window)
{
    const orv::forms::FileDialogResult chosen =
        askFile(orv::forms::FileDialogRequest::Save, QStringLiteral("Save"), QString::fromLatin1(kSaveFilter));
    if (!chosen.accepted)
        return false;
    // Open and Save share one filter index, but Save has only three types. A 7 left over from
    // opening a PNG falls back to BMP here, which also keeps the table lookup below in range.
    const int index = chosen.filterIndex >= kSaveFilterBmp && chosen.filterIndex <= kSaveFilterPng
                          ? chosen.filterIndex
                          : kSaveFilterBmp;
    // The order must follow the kSaveFilter constants, which count from 1.
    static const char* const extensions[] = {"bmp", "jpg", "png"};
    // With JPG selected, both "photo" and "photo.png" become "photo.jpg". The target holds a value
    // in either case, so it can be dereferenced without a test.
    const QString extension = QString::fromLatin1(extensions[index - 1]);
    // The selected type's extension replaces the typed one; a typed name
    // without a dot gets it added, as save dialogs do, so that the picture
    // is really written.
    const std::optional<QString> target =
        ChangeExtension(chosen.fileName, extension).value_or(chosen.fileName + QLatin1Char('.') + extension);
    // The dialog asks nothing (the name it returns is not always the one
    // written): the file that will really be replaced is asked about here.
    if (QFileInfo::exists(*target)) {
        const QString question = QFileInfo(*target).fileName()
                                 + QStringLiteral(" already exists. Do you want to replace it?");
        // Any answer but Yes ends the command with nothing written and the window still tied to
        // its old file.
        if (orv::forms::msgBox(question, MsgButtons::YesNo, MsgIcon::Exclamation, QString::fromLatin1(kProgramTitle))
            != orv::forms::MsgAnswer::Yes)
            return false;
    }

    const QImage& picture = window.PicMerge->image();
    switch (index) {
    case kSaveFilterPng:
        if (!SavePNG(picture, *target)) {
            critical(QString::fromLatin1(kPngSaveError));
            return false;
        }
        break;
    case kSaveFilterJpg:
        // Save as writes at quality 100; the JPGsaveQuality setting counts only for Save.
        if (!SaveJPG(picture, *target, 100)) {
            critical(QString::fromLatin1(kJpgSaveError));
            return false;
        }
        break;
    default:
        if (!writeBmp(window, *target))
            return false;
        break;
    }
    // The name changes only after the write has succeeded, so a failed Save as leaves later saves
    // going to the old file.
    window.AFCurfile = *target;
    window.alreadysaved = true;
    return true;
}

} // namespace zuvov
