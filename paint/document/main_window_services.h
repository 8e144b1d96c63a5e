#pragma once
// The doors between the paint program's main window and its image windows.
//
// Who implements what:
// - frmImage (frm_image.h) is the image document: the main window, the
//   canvas tools and the image operations reach the active image window
//   through its public members only.
// - The main window implements MainWindowServices (this file): hosting the
//   image windows in its MDI area, its menu items that the image window
//   switches, File > Save for a window that asks on closing, the live
//   preferences and the colour-box members the colour picker writes. It
//   installs itself with setMainWindowServices().
// - The main window implements ToolSettings (tool_settings.h): the tool
//   panel's values the canvas reads while it draws.
// - The zoom menus bind to the program-wide ZoomMenus model (zoom.h).
// - Tests install a StandaloneMainWindow (below) or a subclass of it.

#include "color/color.h"

#include <QList>
#include <cstdint>
#include <QMdiArea>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace zuvov {

class frmImage;

// The main window's progress bar Pb as the image operations drive it: a
// maximum and a value in single precision (the minimum stays 0), and whether
// it is shown. The bar on the screen counts in whole numbers.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    virtual float Max() const = 0;
    virtual void setMax(float max) = 0;
    virtual float Value() const = 0;
    virtual void setValue(float value) = 0;
    virtual bool Visible() const = 0;
    virtual void setVisible(bool visible) = 0;
};

// A progress bar without a widget that records every value it is given.
class RecordingProgressBar : public ProgressBar {
public:
    float Max() const override { return max; }
    void setMax(float m) override
    {
        max = m;
        maxima.push_back(m);
    }
    float Value() const override { return value; }
    void setValue(float v) override
    {
        value = v;
        if (record)
            values.push_back(v);
    }
    bool Visible() const override { return visible; }
    void setVisible(bool v) override
    {
        visible = v;
        visibility.push_back(v);
    }
    void clear()
    {
        values.clear();
        maxima.clear();
        visibility.clear();
    }

    float max = 100, value = 0;
    bool visible = true;
    bool record = true;
    std::vector<float> values, maxima;
    std::vector<bool> visibility;
};

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Hosting: shows a new image window as a maximised child of the main
    // window and makes it the active one.
    virtual void showImageWindow(frmImage& window) = 0;
    // The main window's active image window (ActiveForm), or nullptr.
    virtual frmImage* activeForm() = 0;

    // File > Save run on `window` (not necessarily the active one). True
    // when the picture was written; false when cancelled or failed.
    virtual bool MySaveAs(frmImage& window) = 0;

    // Menu items the image window switches directly; the main window's
    // command-state timer re-derives them on its next tick.
    virtual void setUndoEnabled(bool on) = 0;      // mnuEditUndo
    virtual void setRedoEnabled(bool on) = 0;      // mnuEditRedo
    virtual void EnableImageMenus() = 0;
    virtual void DisableImageMenus() = 0;          // every item off
    virtual void setCutCopyEnabled(bool on) = 0;   // mnuEditCut and mnuEditCopy

    // Live preferences (the preferences window's controls).
    // "SavePrompt": 0 asks to save a changed picture on closing.
    virtual int savePrompt() = 0;
    // Undo step limit L (the current state plus L steps back), or -1 for
    // unlimited ("Undoredo" other than 0).
    virtual int undoStepLimit() = 0;

    // Colour-box members the colour picker writes.
    virtual orv::OleColor previewColor() = 0;              // Picture6's back colour
    virtual void setPreviewColor(orv::OleColor c) = 0;
    virtual void writeColorLabel(orv::OleColor c) = 0;     // lblColor, in the label formats shown
    virtual void setCurrentColor(orv::OleColor c) = 0;     // TheColor and the "CURRENT" label's contrast
    virtual void txtRGB(orv::OleColor c) = 0;              // RGB and HSL entry boxes
    virtual void loadselected() = 0;                       // add the current colour to the collection
    // The colour dialog on the main window: the chosen colour, or -1 when
    // the user cancels (callers keep their colour then).
    virtual std::int32_t PickColor();

    // The colour box's progress bar (ColTB.Pb) the image operations report on.
    virtual ProgressBar& Pb() = 0;
    // The main window itself, whose redrawing the quarter turns lock.
    virtual QWidget* hWnd() = 0;
};

// The installed services (not owned); nullptr restores the standalone one.
MainWindowServices& mainWindow();
void setMainWindowServices(MainWindowServices* services);

// A main window without a window: image windows are shown top-level, the
// last one shown or activated is the active one, menu states are recorded,
// preferences come from the settings store, MySaveAs reports failure, and
// the colour-box values are kept in fields. Tests subclass it.
class StandaloneMainWindow : public MainWindowServices {
public:
    void showImageWindow(frmImage& window) override;
    frmImage* activeForm() override;
    bool MySaveAs(frmImage& window) override;
    void setUndoEnabled(bool on) override { undoEnabled = on; }
    void setRedoEnabled(bool on) override { redoEnabled = on; }
    void EnableImageMenus() override { imageMenusEnabled = true; }
    void DisableImageMenus() override { imageMenusEnabled = false; }
    void setCutCopyEnabled(bool on) override { cutCopyEnabled = on; }
    int savePrompt() override;
    int undoStepLimit() override;
    orv::OleColor previewColor() override { return preview; }
    void setPreviewColor(orv::OleColor c) override { preview = c; }
    void writeColorLabel(orv::OleColor c) override { colorLabel = c; }
    void setCurrentColor(orv::OleColor c) override { current = c; }
    void txtRGB(orv::OleColor c) override { rgbBoxes = c; }
    void loadselected() override { ++collected; }
    ProgressBar& Pb() override { return progress; }
    // No window: nothing to lock.
    QWidget* hWnd() override { return lockWindow; }

    // Marks `window` as the active one (what a click on it does in the MDI area).
    void activate(frmImage* window);

    bool undoEnabled = false, redoEnabled = false, imageMenusEnabled = false, cutCopyEnabled = false;
    orv::OleColor preview = 0, colorLabel = 0, current = 0, rgbBoxes = 0;
    int collected = 0;
    int saveCalls = 0;
    RecordingProgressBar progress;
    QWidget* lockWindow = nullptr;
    QPointer<frmImage> lastSaved;

private:
    QPointer<frmImage> active_;
};

// A standalone main window whose image windows are children of an MDI area:
// shown maximised in it, the area's active child being the active form.
class MdiHostedMainWindow : public StandaloneMainWindow {
public:
    explicit MdiHostedMainWindow(QMdiArea* area) : area_(area) {}
    void showImageWindow(frmImage& window) override;
    frmImage* activeForm() override;
    QMdiArea* area() const { return area_; }

private:
    QPointer<QMdiArea> area_;
};

// The settings the preferences window holds live, read from the store:
// "SavePrompt" (default "0"), "Undoredo" (default "1"), "UndoSteps"
// (default "0", index into 5, 10, ... 30).
int savePromptSetting();
int undoStepLimitSetting();

// Settings of the paint program live under this title, section "Settings".
inline constexpr const char* kProgramTitle = "Zuvov Orvane 1.3";

} // namespace zuvov
