#pragma once
// What the File commands need of the main window that owns them, and nothing
// more. The main window (frmMain) implements this interface, owns one
// FileCommands and calls it from its File menu and toolbar; tests implement
// it with a stand-in main window.
//
// The message boxes and the open and save dialogs go through the forms
// layer's UiServices (orv::forms::ui()), so tests script them there.

#include "color/color.h"

class QDialog;
class QWidget;

namespace zuvov {

class frmImage;

class FileCommandHost {
public:
    virtual ~FileCommandHost() = default;

    // The active image window (frmMain's ActiveForm), or nullptr.
    virtual frmImage* activeImage() = 0;
    // NewImageWindow: counts, creates and shows a new image window and makes
    // it the active one; returns it (nullptr when none could be made).
    virtual frmImage* newImageWindow() = 0;
    // The window whose redrawing Open freezes with the window-update lock
    // (nullptr: nothing is frozen).
    virtual QWidget* updateLockWindow() = 0;
    // The parent of the new-image dialog.
    virtual QWidget* dialogParent() = 0;
    // Shows a dialog modally and returns when it has closed.
    virtual void showModal(QDialog& dialog) = 0;
    // The current drawing colour (TheColor's back colour).
    virtual orv::OleColor currentColor() = 0;
    // File > Close: asks the image window to close (its closing check runs).
    virtual void closeImageWindow(frmImage& window) = 0;
    // File > Exit: closes the main window, which shuts the program down.
    virtual void closeMainWindow() = 0;
};

// A host on the image document's own services: the active window and
// NewImageWindow come from paint/document (mainWindow(), NewImageWindowFor),
// dialogs run with exec(), closing closes the window. The main window and
// tests override what they need.
class DocumentFileCommandHost : public FileCommandHost {
public:
    frmImage* activeImage() override;
    frmImage* newImageWindow() override;
    QWidget* updateLockWindow() override { return nullptr; }
    QWidget* dialogParent() override { return nullptr; }
    void showModal(QDialog& dialog) override;
    orv::OleColor currentColor() override { return 0; }
    void closeImageWindow(frmImage& window) override;
    void closeMainWindow() override {}
};

} // namespace zuvov
