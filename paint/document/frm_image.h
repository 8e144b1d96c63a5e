#pragma once
// The image window: one open picture of the paint program, an MDI child of
// the main window. It holds the picture at 1:1 in PicMerge, shows it zoomed
// through Image1 inside PicBG inside the grey frame PicFrame, with rulers,
// scroll bars, the floating selection controls and the undo history.
//
// Its public members are the image document interface: the main window, the
// canvas tools (Canvas, canvas.h) and the image operations use nothing else.
// Geometry follows the classic model: Width and Height are the window's outer
// size in twips (client area + 120 twips across and 420 down); everything in
// PicFrame and PicBG is pixels. The window calls back into the main window
// only through MainWindowServices (main_window_services.h).

#include "document/canvas.h"
#include "document/ruler_strip.h"
#include "document/shape_control.h"
#include "document/undo_history.h"

#include "color/color.h"
#include "forms/picture_box.h"
#include "forms/stretch_image.h"

#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

class QMdiSubWindow;

namespace zuvov {

// Window states as numbered by the classic WindowState property.
enum WindowStates { vbNormal = 0, vbMinimized = 1, vbMaximized = 2 };

class frmImage : public QWidget {
    Q_OBJECT
public:
    explicit frmImage(QWidget* parent = nullptr);
    ~frmImage() override;

    // ---- public variables of the image document interface -------------
    int factorlevel = 15;          // zoom level 0-30, 15 = 1:1
    double factor = 1;             // view pixels per image pixel
    bool curpoly = false;          // the next polyline press starts a new polyline
    int sx = 0, sy = 0;            // previous point of the current stroke
    QString sfilename;             // path of the newest undo snapshot
    std::int32_t SelX = 0, SelY = 0;
    bool selecting = false;
    double SelectLeft = 0, SelectTop = 0, Selectwidth = 0, Selectheight = 0;
    orv::OleColor curtranscolor = 0;
    orv::OleColor curdrawcolor = 0;
    int SelectpicX = 0, SelectpicY = 0;
    QString AFCurfile;             // the picture's file; empty when never saved
    bool alreadysaved = false;     // true right after a save
    // A picture that exists nowhere else (pasted as a new image): closing
    // asks while it has no file, even at its first state.
    bool unsavedNew = false;

    // Per-window state of the canvas tools.
    bool RulersShown = false;
    int TextpicX = 0, TextpicY = 0;
    bool SkipLasso = false;
    int LassoX = 0, LassoY = 0, LassoLeft = 0, LassoTop = 0, LassoRight = 0, LassoBottom = 0;
    int TipX1 = 0, TipY1 = 0, TipX2 = 0, TipY2 = 0;

    // ---- controls other windows reach ---------------------------------
    orv::forms::PictureBox* PicFrame;      // grey frame inside the rulers
    QWidget* PicBG;                        // carries the view; the view's size
    orv::forms::StretchImage* Image1;      // the zoomed view of PicMerge
    orv::forms::PictureBox* PicMerge;      // the picture at 1:1 (hidden)
    orv::forms::PictureBox* Pic1BU;        // the picture without a floating free-form selection
    orv::forms::PictureBox* PicMask;       // lasso mask
    orv::forms::PictureBox* SelHolder;     // selected pixels at 1:1
    orv::forms::PictureBox* picsource;     // snapshot for the brush and the image operations
    orv::forms::PictureBox* picsource1;    // work picture of the resize command (on the window)
    orv::forms::PictureBox* PicSelect;     // floating rectangle selection
    orv::forms::StretchImage* SelectImage; // its picture
    ShapeControl* PicSelectShape;          // its dotted border
    orv::forms::PictureBox* PicFreeSelect; // floating free-form selection
    QLabel* lbltext;                       // floating text
    ShapeControl* SelectShape;             // rubber bands
    ShapeControl* ShSquare;
    ShapeControl* Line1;
    RulerStrip* TopRuler;
    RulerStrip* LeftRuler;
    QWidget* Picture1;                     // corner box of the readout
    QLabel* lblx;
    QLabel* lbly;
    QScrollBar* VS;
    QScrollBar* HS;
    QWidget* piccorner;
    QTimer* Timer1;                        // drag followers (20 ms, off)
    QTimer* TimerFS;
    QTimer* Timer3;
    QTimer* Timer2;                        // rulers poll (250 ms)

    // The undo history (ListBackup, ListBUorder and the position).
    UndoHistory& history() { return history_; }
    const UndoHistory& history() const { return history_; }

    // ---- public operations --------------------------------------------
    void CheckChanged();
    void Picsize();
    void hiderulers();
    void drawrulers();
    QString MyUndo();
    QString MyRedo();
    void Blankme();
    void Backup();

    // Undo and Redo as the Edit commands run them: the snapshot is loaded
    // first and the position moves only when that worked. A missing or
    // unreadable snapshot is reported in a message box and changes nothing.
    bool UndoStep();
    bool RedoStep();

    // ---- window ------------------------------------------------------
    int WindowState() const;
    void setWindowState(int state);
    // Outer size in twips. In the normal state setting it resizes the window
    // and runs the resize layout; otherwise it sets the size the window takes
    // when restored.
    double Width() const;
    double Height() const;
    void setWidth(double twips);
    void setHeight(double twips);
    // The window to lock while it is re-laid out: its MDI frame when hosted.
    QWidget* hwnd();

    // ---- events --------------------------------------------------------
    void Form_Load();
    void Form_Resize();        // the resize layout
    void Form_Activate();
    void Timer2_Timer();       // the rulers poll
    void VS_Change();
    void HS_Change();
    // Sets a bar's value and moves the view to match, also when the value
    // does not change (a hidden bar ignores it).
    void setVSValue(int value);
    void setHSValue(int value);
    void PicFrame_MouseMove(int button, int shift, float x, float y);

    // Ruler marks for a pointer at (x, y) in PicFrame's pixels, and the
    // readout (plain numbers, no leading blank).
    void setPointerMarks(double frameX, double frameY);
    void setReadout(long long x, long long y);

    // The tool handlers behind Image1.
    Canvas& canvas() { return *canvas_; }

    // The picture's background colour as drawn (system colours translated).
    orv::OleColor backgroundColor() const;

    // Deletes every snapshot file of this window that still exists.
    void removeSnapshotFiles();
    // Runs the close check without closing: true when the window may close
    // (after which its snapshot files are gone).
    bool QueryUnload();
    // True once the window has been unloaded (closed for good).
    bool unloaded() const { return unloaded_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void attachToSubWindow();
    QMdiSubWindow* subWindow() const;
    void applyClientSize();
    void updateUndoMenus(bool afterUndo);
    bool loadSnapshot(const QString& path);
    bool stepTo(bool forward);
    void unload();
    void placeFrame();

    UndoHistory history_;
    std::unique_ptr<Canvas> canvas_;
    int state_ = vbNormal;
    double width_ = 6750, height_ = 5070;     // the normal-state size, twips
    bool inLayout_ = false;
    bool unloaded_ = false;
    bool counted_ = false;
    int backups_ = 0;                  // Backup calls so far
    bool snapshotWarned_ = false;      // the failed-snapshot warning was shown
    bool unsnapshottedChange_ = false; // a change whose snapshot failed
    QPointer<QMdiSubWindow> sub_;

    friend void NewImageWindow();
    friend frmImage* NewImageWindowFor();
};

// Adds an image window: counts it, creates it, shows it as the active child
// and runs its load. The caller then puts the picture in, sets AFCurfile,
// calls FitToPicture and Picsize and pushes snapshot 0 with Backup.
void NewImageWindow();
// The same, returning the new window; nullptr, after a message, when the
// new-image picture is too big to be held (nothing is created or counted).
frmImage* NewImageWindowFor();

// Whether a window can hold a picture of w x h: the picture, Pic1BU and the
// view's copy, all at once.
bool pictureBuffersFit(int w, int h);

// Fits the active window's view to its picture and shrinks a restored
// window to it (never grows it).
void FitToPicture();
void FitToPicture(frmImage& form);

// Snapshot files of every open image window; removed when the program ends.
void removeAllSnapshotFiles();

} // namespace zuvov
