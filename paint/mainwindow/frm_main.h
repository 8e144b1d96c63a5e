#pragma once
// frmMain: the paint program's frame window. It starts the program (the
// settings, the command line and the hand-over to a running instance), hosts
// the image windows in its MDI area, carries the menus, the main toolbar, the
// tool panel and the colour box, keeps the command state with its 30 ms
// timer, and shuts the program down. It reaches image windows only through
// their public members and is reached by them through MainWindowServices.

#include "mainwindow/handoff.h"

#include "document/main_window_services.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QToolBar;

namespace zuvov {

class ColorPanel;
class EditCommands;
class FileCommands;
class frmText;
class ToolPanel;
class frmPrefs;

class frmMain : public QMainWindow, public MainWindowServices {
    Q_OBJECT
public:
    // `lock` marks this instance as the running one; without one the window
    // makes its own.
    explicit frmMain(std::unique_ptr<InstanceLock> lock = {});
    ~frmMain() override;

    // Start-up with the command line's text. False when the path was handed
    // to a running instance: the program then ends without a window.
    bool Load(const QString& commandLine);
    void StartupConfig();
    // With `defer`, the first image window (the start file or the new-image
    // dialog) and the panel's first sections come on the first turn of the
    // event loop, once the frame is on the screen; otherwise within Load.
    void setDeferFirstImage(bool defer) { deferFirstImage_ = defer; }

    // ---- children --------------------------------------------------------
    QMdiArea* mdi;
    QToolBar* Toolbar4;                  // the main toolbar
    std::array<QAction*, 23> mainButtons{};
    QWidget* ToolsTB;                    // never shown
    ToolPanel* ToolSettings;
    ColorPanel* ColTB;
    QTimer* Timer1;

    // ---- menus -----------------------------------------------------------
    QMenu *mnuFile, *mnuEdit, *mnuImage, *mnuView, *extra, *mnuWindow, *mnuhelp;
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileClose, *mnuFileSave, *mnuFileSaveAs, *convert, *mnuFileExit;
    QAction *mnuEditUndo, *mnuEditRedo, *mnuEditCut, *mnuEditCopy, *mnuEditPaste, *mnuEditPasteNew;
    QAction *mnuEditSelectAll, *mnuEditSelectNone;
    QAction *mnuImageProperties, *mnuFlipV, *mnuFlipH, *mnuRotate90, *mnuRotate180, *mnuRotate270;
    QAction *mnuResize, *mnuAddBorders, *mnuBorderWiz, *mnuFiltBrow;
    QMenu *mnuIncCol, *mnuRedCol;
    std::array<QAction*, 3> mnuColInc{}, mnuColRed{};
    QAction *mnuViewToolbar, *mnuViewColorBox, *mnuViewSettingsBar, *mnuViewRulers;
    QAction* mnuZoomActual;
    QMenu *mnuZoomIn, *mnuZoomOut;
    std::array<QAction*, 16> mnuZoomInX{}, mnuZoomOutX{};
    QAction* options;
    QAction *mnuWindowCascade, *mnuWindowTileHorizontal, *mnuWindowTileVertical;
    QAction *help, *about;

    // ---- state -----------------------------------------------------------
    int MRUlimit = 5;
    QString startFile() const { return startFile_; }
    bool hasStartFile() const { return startFileFlag_; }
    bool holdsInstanceLock() const;

    // ---- public procedures -----------------------------------------------
    void ImgMenuEnable(bool mEn);
    void Timer1_Timer();
    // The preferences window, created hidden (and loaded) when there is none.
    frmPrefs& prefs();
    // Opens a picture file in a new image window (start file and hand-over).
    void openPictureWindow(const QString& path);

    // Menu commands.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSave_Click();
    void mnuFileSaveAs_Click();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuZoomInX_Click(int index);
    void mnuZoomOutX_Click(int index);
    void mnuZoomActual_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void help_Click();
    void about_Click();
    void options_Click();
    // Main toolbar button 1 to 23.
    void mainToolbar_Click(int button);

    // How modal dialogs of the File commands run (tests answer them).
    void setModalRunner(std::function<void(QDialog&)> runner) { modalRunner_ = std::move(runner); }
    FileCommands& fileCommands() { return *fileCommands_; }
    EditCommands& editCommands() { return *editCommands_; }
    // The text tool's window, created hidden when there is none.
    frmText& textDialog();

    // ---- MainWindowServices ----------------------------------------------
    void showImageWindow(frmImage& window) override;
    frmImage* activeForm() override;
    bool MySaveAs(frmImage& window) override;
    void setUndoEnabled(bool on) override;
    void setRedoEnabled(bool on) override;
    void EnableImageMenus() override;
    void DisableImageMenus() override;
    void setCutCopyEnabled(bool on) override;
    int savePrompt() override;
    int undoStepLimit() override;
    orv::OleColor previewColor() override;
    void setPreviewColor(orv::OleColor c) override;
    void writeColorLabel(orv::OleColor c) override;
    void setCurrentColor(orv::OleColor c) override;
    void txtRGB(orv::OleColor c) override;
    void loadselected() override;
    ProgressBar& Pb() override;
    QWidget* hWnd() override { return this; }
    std::int32_t PickColor() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class FileHost;
    class EditHost;
    class PanelSettings;

    void buildMenus();
    void buildToolbar();
    void syncZoomMenus();
    void fillWindowList();
    void tile(bool vertical);
    void runImageCommand(int command);
    void Unload();
    void firstImage();

    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<FileHost> fileHost_;
    std::unique_ptr<FileCommands> fileCommands_;
    std::unique_ptr<EditHost> editHost_;
    std::unique_ptr<EditCommands> editCommands_;
    QPointer<frmText> text_;
    std::unique_ptr<PanelSettings> panelSettings_;
    std::function<void(QDialog&)> modalRunner_;
    QPointer<frmPrefs> prefs_;
    QString startFile_;
    bool startFileFlag_ = false;
    QString handOffPath_;
    bool inHandOff_ = false;
    bool closing_ = false;
    bool deferFirstImage_ = false;
    int ticks_ = 0;
    QList<QAction*> windowListActions_;
    std::unique_ptr<ProgressBar> pb_;
};

} // namespace zuvov
