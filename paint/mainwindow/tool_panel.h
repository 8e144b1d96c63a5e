#pragma once
// The tool-settings panel at the main window's left edge: the title strip
// with its close button and the accordion of the Pen, Shapes, Selection,
// Spray and Clipboard sections with the pen-tip and shape toolbars, the
// sliders, options and the brush mode list that the canvas reads live.

#include "mainwindow/accordion.h"

#include <QWidget>

#include <array>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolBar;

namespace orv {
class XpBs;
namespace forms {
class PictureBox;
}
}

namespace zuvov {

class ToolPanel : public QWidget {
    Q_OBJECT
public:
    explicit ToolPanel(QWidget* parent = nullptr);

    orv::forms::PictureBox* Picture2;     // title strip
    orv::XpBs* Command1;                  // its "X"
    std::array<QWidget*, 5> PicTools{};
    std::array<QPushButton*, 5> cmdTools{};

    QToolBar* Toolbar1;                   // pen tips
    std::array<QAction*, 5> tipButtons{};
    QToolBar* Toolbar2;                   // shapes
    std::array<QAction*, 4> shapeButtons{};
    QLabel* Label4;
    QSlider* Slider2;                     // draw thickness
    QLabel* Label1;
    QSlider* Slider1;                     // tip width
    QRadioButton* Option1;                // Outline
    QRadioButton* Option2;                // Filled
    QLabel* Label2;
    QSlider* Slider3;                     // outline width
    QRadioButton* Option3;                // Copy and drag
    QRadioButton* Option4;                // Cut and drag
    QComboBox* Combo2;                    // brush mode
    QLabel* Label3;
    QSlider* Slider5;                     // radius
    QLabel* Label5;
    QSlider* Slider4;                     // intensity
    QLabel* Label6;
    QSlider* Slider6;                     // steps
    orv::XpBs* cmdClear;

    // The accordion; Index 0 to 4.
    void cmdTools_Click(int index);
    const Accordion& accordion() const { return accordion_; }
    // The panel's height in twips, as the accordion measures it.
    int heightTwips() const;

    void Toolbar1_ButtonClick(int button); // 1 to 5
    void Toolbar2_ButtonClick(int button); // 1 to 4
    void Option1_Click();
    void Option2_Click();
    // The picture (1-13) each shape button shows now.
    std::array<int, 4> shapePictures() const { return shapePictures_; }

    void printTitle();

signals:
    void closeClicked();

private:
    void placeSections();
    QSlider* slider(QWidget* section, int left, int top, int min, int max, int largeChange, int tick);
    QLabel* centredLabel(QWidget* section, const QString& text, int left, int top);

    Accordion accordion_;
    std::array<int, 4> shapePictures_{6, 8, 10, 12};
};

} // namespace zuvov
