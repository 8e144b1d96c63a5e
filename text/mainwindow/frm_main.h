#pragma once
// frmMain: the editor's frame. It holds the document windows in its MDI
// area, carries the menus, the toolbar strip Picture1, the hidden command
// table tbToolBar and the status bar, runs the File, View, Window and Help
// commands and the editing commands on the active document, keeps the
// recent-files store, and shuts the program down. Commands and tool windows
// reach the active document only through EditorHost.

#include "mainwindow/editor_host.h"
#include "mainwindow/frm_document.h"
#include "mainwindow/key_indicators.h"
#include "mainwindow/tool_windows.h"

#include "db/recent_files.h"
#include "forms/ui_services.h"

#include <QDateTime>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPrinter;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace textorvane {

// The 32 buttons of the toolbar strip, by tooltip, in order.
struct StripButton {
    const char* tooltip;
    bool needsDocument;
    bool gapBefore; // a group begins here
};
const std::array<StripButton, 32>& stripButtons();
// The strip's button rectangles in pixels (23 x 22 from x 4, y 2, 8 more
// for each gap), in button order.
std::array<QRect, 32> stripButtonRects();
// The hidden toolbar's 27 keys in order.
const std::array<const char*, 27>& hiddenToolbarKeys();

class frmMain : public QMainWindow, public EditorHost {
    Q_OBJECT
public:
    struct Services {
        QString databasePath;                 // empty: "editor.mdb" in the user's data folder
        KeyIndicatorSource keys;              // empty: the X server's
        std::function<QDateTime()> clock;     // empty: the system clock
    };

    explicit frmMain(Services services = Services());
    ~frmMain() override;

    // Start-up: maximised, the first document, the recent files.
    void Load();

    // ---- EditorHost --------------------------------------------------------
    orv::richtext::RichTextBox* activeBox() override;
    QWidget* frame() override { return this; }

    frmDocument* ActiveForm() const;
    QList<frmDocument*> documents() const;
    ToolWindows& toolWindows() { return *toolWindows_; }
    orv::db::RecentFiles& recentFiles() { return recent_; }

    // ---- children ------------------------------------------------------------
    QMdiArea* mdi;
    QWidget* Picture1;
    std::array<QToolButton*, 32> stripButton{};
    QToolBar* tbToolBar;
    std::array<QAction*, 27> tbButton{};
    QStatusBar* sbStatusBar;
    std::array<QLabel*, 6> panel{};

    QMenu *mnuFile, *mnuEdit, *mnuInsert, *mnuExtra, *mnuView, *mnuWindow, *mnuHelp;
    QAction *mnuFileNew, *mnuFileOpen, *mnuFileClose, *mnuFileSaveAs, *mnuFilePrint, *afdrukv, *mnuFileExit;
    std::array<QAction*, 3> mnuRecent{};
    QAction* mnuRecentBar;
    QAction *mnuEditCut, *mnuEditCopy, *mnuEditPaste, *mnuEditFont, *backcolor;
    QAction *b, *i, *ond, *mnuStrikeThru, *lowercase, *uppercase, *sa, *find;
    QAction *tend, *pic, *symbol, *opsommingsteken;
    QAction *ssn, *encdec;
    QAction *mnuViewToolbar, *mnuViewStatusBar;
    QAction *mnuWindowCascade, *mnuWindowTileHorizontal, *mnuWindowTileVertical;
    QAction *help1, *about;

    // ---- commands ------------------------------------------------------------
    frmDocument* NewDocumentWindow();
    void mnuFileOpen_Click();
    void mnuFileSaveAs_Click();
    void mnuFileClose_Click();
    void mnuFilePrint_Click();
    void afdrukv_Click();
    void openRecent(int entry); // 0..2
    void mnuEditCut_Click();
    void mnuEditCopy_Click();
    void mnuEditPaste_Click();
    void mnuEditFont_Click();
    void backcolor_Click();
    void b_Click();
    void i_Click();
    void ond_Click();
    void mnuStrikeThru_Click();
    void lowercase_Click();
    void uppercase_Click();
    void sa_Click();
    void find_Click();
    void tend_Click();
    void pic_Click();
    void symbol_Click();
    void opsommingsteken_Click();
    void ssn_Click();
    void encdec_Click();
    void alignment_Click(int alignment);
    void superscript_Click();
    void subscript_Click();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void arrange(int code); // 0 cascade, 1 tile horizontal, 2 tile vertical
    void help1_Click();
    void about_Click();

    // A strip button's click (0..31) and a hidden toolbar key's.
    void stripButton_Click(int index);
    void tbToolBar_ButtonClick(const QString& key);
    // The hidden buttons brought into line with a box's selection.
    void syncHiddenToolbar(orv::richtext::RichTextBox& box);
    QAction* hiddenButton(const QString& key) const;

    // The status bar's date, time and key panels brought up to date.
    void refreshStatus();
    // The File menu's recent entries from the store.
    void refreshRecent();
    // The Window menu's list of documents.
    void fillWindowList();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The menus' keys go to the menus, also where the box would take them
    // (Ctrl+U deletes a line in X11 editors).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildStrip();
    void buildHiddenToolbar();
    void buildStatusBar();
    bool loadInto(frmDocument& doc, const QString& path);
    void remember(const QString& path);
    QDateTime now() const;

    Services services_;
    std::unique_ptr<ToolWindows> toolWindows_;
    orv::db::RecentFiles recent_;
    QStringList recentPaths_;
    orv::forms::FontChoice lastFont_;
    orv::OleColor lastColor_ = 0;
    orv::OleColor lastBackColor_ = 0xFFFFFF;
    QTimer* statusTimer_ = nullptr;
    QList<QAction*> windowListActions_;
    bool closing_ = false;
};

} // namespace textorvane
