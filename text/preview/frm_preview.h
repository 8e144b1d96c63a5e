#pragma once
// frmPreview and Mod_PrintView: the print preview. RenderPreview lays the
// document out page by page for the printer (so its breaks are the
// printout's) and keeps each page's first character; the window draws the
// page on show at the zoom's display resolution, so memory does not grow
// with the page count. Geometry is kept in twips, as the model says.

#include "mainwindow/editor_host.h"
#include "preview/preview_model.h"

#include "richtext/page_format.h"
#include "richtext/text_map.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollBar;
class QTabBar;
class QTextDocument;
class QToolButton;

namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class frmPreview;

// Renders the box's document for the current printer with the margins and
// orientation given and shows the preview (a preview still open closes
// first). Null, after the Part's message, when rendering failed.
frmPreview* RenderPreview(EditorHost& host, orv::richtext::RichTextBox& box, int leftMargin, int topMargin,
                          int rightMargin, int bottomMargin, int orientation);

// The open preview, if any.
frmPreview* openPreview();

// The client area plus the fixed single border's frame: the outer size the
// Part's layout measures against.
constexpr int kFrameWidthTwips = 90;
constexpr int kFrameHeightTwips = 405;

class frmPreview : public QWidget {
    Q_OBJECT
public:
    explicit frmPreview(EditorHost& host);
    ~frmPreview() override;

    // ---- controls ----------------------------------------------------------
    QWidget* picToolbar;
    QToolButton *bntPreview, *Command1, *Command2, *cmdStart, *Command4, *cmdNext, *cmdEnd;
    QComboBox* cboPercent;
    QScrollBar* Slider1;
    QWidget* picParent;
    QWidget* picChild;
    QLabel* picture1; // right shadow
    QLabel* Label1;   // bottom shadow
    QWidget* picPageNum;
    QLabel* Label2;
    QScrollBar* hscPreview;
    QWidget* imgCorner;
    QScrollBar* vscPreview;
    QTabBar* tabPreview;

    // ---- pages ---------------------------------------------------------------
    // Takes the pages as rendered: the formatter that laid them out (its copy
    // of the document draws them), the plain-text map, each page's first
    // character, the text rectangle in the device's twips, the paper and the
    // printable area's offset on it.
    void setPages(std::unique_ptr<orv::richtext::PageFormatter> formatter, orv::richtext::TextMap map,
                  std::vector<int> firstCharacters, QPrinter* device, const QRect& textRect, QSize paperTwips,
                  QPoint printableOffset);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<int>& pageStarts() const { return pages_; }
    // The page on show, 1-based.
    int currentPage() const;
    // Page `page` (1-based) drawn at `zoom` percent of the paper, white.
    QImage pageImage(int page, int zoom);

    void AddPage(int pageNumber);
    void SizePreview(int widthTwips, int heightTwips);
    void PictureShow();

    int zoom() const { return zoom_; }
    // Twips geometry of a control as laid out (tests, and the layout itself).
    QRect twips(const QWidget* control) const { return placed_.value(control); }

    // ---- events --------------------------------------------------------------
    void cboPercent_Click();
    void zoomIn();
    void zoomOut();
    void Slider1_Change();
    void cmdStart_Click();
    void Command4_Click();
    void cmdNext_Click();
    void cmdEnd_Click();
    void tabPreview_Click();
    void bntPreview_Click();
    void Form_Activate();
    void Form_Resize();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class PageView;

    void place(QWidget* control, const QRect& twips);
    void layOut();
    void updateScrollBars();
    void resizePageArea();
    QSize outer() const;

    EditorHost& host_;
    std::unique_ptr<orv::richtext::PageFormatter> formatter_;
    const QTextDocument* doc_ = nullptr; // the formatter's own copy
    orv::richtext::TextMap map_;
    std::vector<int> pages_{0};
    QPrinter* device_ = nullptr;
    QRect textRect_;
    QSize paper_{11906, 16838};
    QPoint offset_;
    QSize display_{11906, 16838}; // the page display, twips
    QHash<const QWidget*, QRect> placed_;
    int zoom_ = 100;
    bool loading_ = false;
    bool activated_ = false;
    int shownPage_ = 0;
    int shownZoom_ = 0;
    QImage shown_;
};

} // namespace textorvane
