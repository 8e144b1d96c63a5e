#pragma once
// frmCharacters, the character map: the 224 characters of codes 32 to 255
// (cp1252) of one font family in a 32 x 7 grid. A press or the arrow keys
// pick a cell, a double click or Select adds it to the copy box, and
// "Insert symbols" puts the collected text at the active document's caret.
// The facts panel, the font list and the magnifier lie outside the client
// area and are kept up to date all the same.

#include "tools/tool_window.h"

#include <QImage>
#include <QPoint>
#include <QSize>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace textorvane {

class EditorHost;

// What the magnifier reads of the screen.
struct ScreenSource {
    std::function<QPoint()> cursorPos;
    std::function<QSize()> screenSize;
    std::function<QImage(const QRect&)> grab;
    static ScreenSource system();
};

// A picture box with persistent drawing: what is drawn stays in its image.
class PixelBox : public QWidget {
public:
    PixelBox(QWidget* parent, bool border);
    QImage image;
    // The drawing area inside the border.
    QSize scaleSize() const;
    void clear(const QColor& colour);
    // Sets the place and sizes the image to match at once.
    void placeAt(const QRect& place);
    void syncImage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool border_;
};

class frmCharacters : public ToolWindowBase {
    Q_OBJECT
public:
    explicit frmCharacters(EditorHost& host, ScreenSource screen = ScreenSource::system(),
                           QWidget* parent = nullptr);
    ~frmCharacters() override;

    QLabel* Label8;
    QLineEdit* Txtcopy;
    PixelBox* Picture1; // the grid
    PixelBox* Picture2; // the enlarged view
    PixelBox* Picture3; // its shadow
    QLabel *Label10, *Label11;
    QPushButton* cmdCopy;
    QLabel* Label9;
    QComboBox* CboFonts;
    QPushButton* cmdSelect;
    QLabel *Label2, *Label3, *Label6;
    QLineEdit *Txt1, *Txt2, *Txt3;
    QLabel *Label7, *Label1, *Label4;
    PixelBox* Picture4; // the magnifier
    QScrollBar* VScroll1;
    QLabel* Label5;
    QTimer* Timer1;

    // The name file, read from the program folder at load.
    static QString asciiSymbolsPath();

    void inserttext();
    void createAsciiList();
    void drawselected(int index);
    void makeCursorInvisible();
    void makeCursorVisible();
    void drawSquare(const QString& fontName);
    void drawfocusColour(std::optional<int> col, std::optional<int> line);

    // The grid box's mouse and key events, in its pixels.
    void Picture1_MouseDown(Qt::MouseButton button, int x, int y);
    void Picture1_MouseMove(int x, int y);
    void Picture1_MouseUp();
    void Picture1_DblClick();
    void Picture1_KeyDown(int key);
    void CboFonts_Click();
    void cmdCopy_Click();
    void cmdSelect_Click();
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Form_KeyUp(int key, Qt::KeyboardModifiers modifiers);
    void Txtcopy_KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Timer1_Timer();
    // One magnifier step; the screen is read only when readScreen is set.
    void magnify(bool readScreen);

    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    std::optional<int> selCol() const { return selCol_; }
    std::optional<int> selLine() const { return selLine_; }
    bool mouseHeld() const { return mouseHeld_; }
    bool cursorShown() const { return cursorShown_; }
    const QStringList& asciiList() const { return AsciiList_; }
    const QString& viewTag() const { return viewTag_; }

    // The character of a cell number (1 to 224).
    static QChar cellChar(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showInfo(int col, int line);
    void load();
    void placeView(int col, int line);
    void hideView();
    void showView();
    void printCentred(PixelBox* box, QChar c, const QRect& area, const QColor& colour);
    void restoreCell(int col, int line, bool centred);
    void drawViewChar(QChar c);

    EditorHost& host_;
    ScreenSource screen_;
    QFont gridFont_;
    int cellWidth_ = 13;
    int cellHeight_ = 18;
    std::optional<int> selCol_, selLine_;
    std::optional<int> lastCol_, lastLine_;
    bool mouseHeld_ = false;
    bool cursorShown_ = true;
    QStringList AsciiList_;
    QString viewTag_;
};

} // namespace textorvane
