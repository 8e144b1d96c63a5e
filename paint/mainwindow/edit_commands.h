#pragma once
// The Edit commands of the main window on its active image window: Cut,
// Copy, Paste and Paste as a new image through the desktop clipboard, Undo
// and Redo through the window's history, Select all, Select none, and
// emptying the clipboard. They reach the main window only through the host.

class QWidget;

namespace zuvov {

class frmImage;

class EditCommandsHost {
public:
    virtual ~EditCommandsHost() = default;
    virtual frmImage* activeImage() = 0;
    // A new image window, active; nullptr when none could be made.
    virtual frmImage* newImageWindow() = 0;
    // The window whose drawing Paste as a new image freezes.
    virtual QWidget* frameWindow() = 0;
    virtual void setCutCopyEnabled(bool on) = 0;
    virtual void setSelectNoneEnabled(bool on) = 0;
};

class EditCommands {
public:
    explicit EditCommands(EditCommandsHost& host) : host_(host) {}

    void Cut();
    void Copy();
    void Paste();
    void PasteNew();
    void Undo();
    void Redo();
    void SelectAll();
    void SelectNone();
    // "Are you sure you want to clear the Clipboard?"; Yes empties it.
    void ClearClipboard();

private:
    // Copy and Cut: the floating selection's pixels go to the clipboard.
    // The free-form path when `free`, else the rectangle one; false when
    // nothing of that kind floats.
    bool putSelection(frmImage& w, bool& free);

    EditCommandsHost& host_;
};

} // namespace zuvov
