#pragma once
// The File menu of the paint program: New, Open, Close, Save, Save as and
// Exit, and MySaveAs, through which a closing image window saves itself.
// Every command works on the active image window (or the one given) through
// the image document interface; PNG and JPEG go through paint/imagefiles,
// other pictures through the system picture loader, BMP through our writer.
// Every write goes through safe replace, and every failed write is reported
// and leaves the picture marked unsaved.

#include "forms/ui_services.h"

#include <QImage>
#include <QString>

namespace zuvov {

class FileCommandHost;
class frmImage;

// The common dialog's filters, as stored.
inline constexpr const char* kOpenFilter = "BMP|*.bmp|JPG|*.jpg|GIF|*.gif|ICO|*.ico|WMF|*.wmf|EMF|*.emf|PNG|*.png|";
inline constexpr const char* kSaveFilter = "BMP|*.bmp|JPG|*.jpg|PNG|*.png|";
inline constexpr int kOpenFilterPng = 7;
inline constexpr int kSaveFilterBmp = 1, kSaveFilterJpg = 2, kSaveFilterPng = 3;

// Messages, as the program shows them.
inline constexpr const char* kPngLoadError = "An error occured while loading the PNG file";
inline constexpr const char* kPngSaveError = "An error occured while saving the PNG file";
inline constexpr const char* kJpgSaveError = "An error occured while saving the JPG file";
inline constexpr const char* kBmpSaveError = "An error occured while saving the BMP file";
inline constexpr const char* kPictureLoadError = "The picture could not be loaded.";

// The size File > New offers.
inline constexpr int kNewOfferWidth = 694, kNewOfferHeight = 631;

// The quality of File > Save of a .jpg: the "JPGsaveQuality" setting
// (default "50"), rounded half to even, kept within 1 to 100.
int jpgSaveQuality();

// Puts a picture read by the system picture loader into `window`'s PicMerge,
// its transparent parts (icons, GIFs, metafiles) on the picture's back
// colour, as a picture drawn onto the box would show them.
void placeSystemPicture(frmImage& window, const QImage& picture);

// Reads a file given by path alone (the start file, the hand-over) into
// `window`: PNG by content through its own reader, everything else through
// the system picture loader as File > Open places it. False, with the
// reader's reason in `why`, when nothing could be read.
bool loadPictureFile(frmImage& window, const QString& path, QString* why);

class FileCommands {
public:
    explicit FileCommands(FileCommandHost& host);

    void New();
    void Open();
    void Close();
    // On the active image window; false when there is none or nothing was saved.
    bool Save();
    bool SaveAs();
    void Exit();

    // File > Save on `window`; true when the picture was written.
    bool Save(frmImage& window);
    bool SaveAs(frmImage& window);
    bool MySaveAs(frmImage& window) { return Save(window); }

    // The common dialog's filter index (1-based), shared by Open and Save as
    // as one dialog control keeps it.
    int filterIndex() const { return filterIndex_; }

private:
    // The open or save dialog; not accepted when cancelled or without a name.
    orv::forms::FileDialogResult askFile(int kind, const QString& title, const QString& filter);
    bool writeBmp(frmImage& window, const QString& path);

    FileCommandHost& host_;
    int filterIndex_ = 1;
};

} // namespace zuvov
