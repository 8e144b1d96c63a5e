/*
 * Builds the tool sections with their controls and turns clicks into changes of the shared
 * ToolState: the current tool, the pen tip and the shape. A click on a section head goes through
 * the accordion, whose tops and heights are then applied to the section boxes. The toolbar
 * handlers also keep the check marks in step, and the Outline and Filled options swap the shape
 * pictures and switch the outline width controls. Positions are given in twips and converted to
 * pixels where a widget is placed.
 */
#include "mainwindow/tool_panel.h"
#include "mainwindow/title_strip.h"

#include "mainwindow/icons.h"

#include "document/tool_state.h"

#include "fonts.h"
#include "forms/picture_box.h"
#include "units/units.h"
#include "xpbs.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>

namespace zuvov {

namespace {

int px(double twips) { return orv::units::twipsToPixelsX(twips); }
int py(double twips) { return orv::units::twipsToPixelsY(twips); }

constexpr int kSectionLeft = 50, kSectionWidth = 2340;
// The position in this list is the section's index throughout: in PicTools, in cmdTools, in the
// accordion's tops and heights, and in cmdTools_Click.
const char* const kHeads[5] = {"Pen", "Shapes", "Selection", "Spray", "Clipboard"};

// The sections' background: a soft vertical shade.
class SectionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The shade is built from the current height at each paint, so it spans the whole box
        // after the accordion has resized it.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0xF4, 0xF2, 0xEC));
        g.setColorAt(1, QColor(0xDD, 0xE3, 0xEA));
        p.fillRect(rect(), g);
    }
};

QToolBar* smallToolbar(QWidget* parent, int left, int top, int width, int height)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setGeometry(px(left), py(top), px(width), py(height));
    bar->setStyleSheet(QStringLiteral("QToolBar { border: 0; background: transparent; spacing: 0; padding: 0; }"
                                     "QToolButton { padding: 1px; margin: 0; }"));
    return bar;
}

} // namespace

// Each control gets a Qt parent, the panel or one of its sections, which deletes it; the member
// pointers do not own anything. The sections must exist before their controls, and all five before
// placeSections runs at the end.
ToolPanel::ToolPanel(QWidget* parent) : QWidget(parent)
{
    const TitleStrip title = makePanel(this, QStringLiteral("ToolSettings"), 2385, 2130, QStringLiteral("Command1"));
    Picture2 = title.strip;
    Command1 = title.close;
    connect(Command1, &orv::XpBs::Click, this, &ToolPanel::closeClicked);

    for (int i = 0; i < 5; ++i) {
        PicTools[i] = new SectionBox(this);
        cmdTools[i] = new QPushButton(QString::fromLatin1(kHeads[i]), PicTools[i]);
        cmdTools[i]->setGeometry(0, 0, px(2295), py(300));
        // A click on a head leaves the keyboard focus where it was.
        cmdTools[i]->setFocusPolicy(Qt::NoFocus);
        QPalette bp = cmdTools[i]->palette();
        bp.setColor(QPalette::Button, orv::toQColor(orv::systemColor(orv::syscolor::Light3D)));
        cmdTools[i]->setPalette(bp);
        // The index is captured by value, so each head keeps its own number after the loop has
        // ended.
        connect(cmdTools[i], &QPushButton::clicked, this, [this, i] { cmdTools_Click(i); });
    }

    // Pen.
    QWidget* pen = PicTools[0];
    Toolbar1 = smallToolbar(pen, 120, 360, 1815, 390);
    // An action group is exclusive by default, so checking one tip unchecks the one before. The
    // handlers count buttons from 1, hence b + 1 in the connection.
    auto* tips = new QActionGroup(this);
    const char* const tipTips[5] = {"Round", "Left slash", "Right slash", "Horizontal bar", "Vertical bar"};
    for (int b = 0; b < 5; ++b) {
        QAction* a = Toolbar1->addAction(icons::imageList2(b + 1), QString::fromLatin1(tipTips[b]));
        a->setCheckable(true);
        tips->addAction(a);
        tipButtons[b] = a;
        connect(a, &QAction::triggered, this, [this, b] { Toolbar1_ButtonClick(b + 1); });
    }
    // setChecked does not emit triggered, so Toolbar1_ButtonClick does not run here and ToolState
    // is not written while the panel is built.
    tipButtons[0]->setChecked(true);
    Label4 = centredLabel(pen, QStringLiteral("Draw thickness"), 0, 840);
    Slider2 = slider(pen, 120, 1080, 1, 50, 5, 5);
    Slider2->setToolTip(QStringLiteral("Draw Thickness"));
    Label1 = centredLabel(pen, QStringLiteral("Tip width"), 120, 1440);
    Label1->setEnabled(false);
    Slider1 = slider(pen, 120, 1680, 1, 50, 5, 5);
    Slider1->setToolTip(QStringLiteral("Length of Slash or Bar"));

    // Shapes.
    QWidget* shapes = PicTools[1];
    Toolbar2 = smallToolbar(shapes, 120, 360, 1575, 390);
    auto* kinds = new QActionGroup(this);
    const char* const shapeTips[4] = {"Square", "Rectangle", "Circle", "Oval"};
    for (int b = 0; b < 4; ++b) {
        QAction* a = Toolbar2->addAction(icons::imageList2(shapePictures_[b]), QString::fromLatin1(shapeTips[b]));
        a->setCheckable(true);
        kinds->addAction(a);
        shapeButtons[b] = a;
        connect(a, &QAction::triggered, this, [this, b] { Toolbar2_ButtonClick(b + 1); });
    }
    shapeButtons[0]->setChecked(true);
    Option1 = new QRadioButton(QStringLiteral("Outline"), shapes);
    Option1->move(px(120), py(840));
    // Checked before the toggled connections are made, so Option1_Click does not run here. It is
    // not needed: shapePictures_ already starts with the outline pictures 6, 8, 10 and 12.
    Option1->setChecked(true);
    Option2 = new QRadioButton(QStringLiteral("Filled"), shapes);
    Option2->move(px(120), py(1080));
    Label2 = centredLabel(shapes, QStringLiteral("Outline width"), 240, 1440);
    Slider3 = slider(shapes, 120, 1680, 1, 50, 5, 5);
    // Changing the choice toggles both buttons, one on and one off; the test lets only the newly
    // chosen one act.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });

    // Selection.
    QWidget* selection = PicTools[2];
    // Radio buttons exclude each other within one parent, so this pair is independent of Outline
    // and Filled in the Shapes section.
    Option3 = new QRadioButton(QStringLiteral("Copy and drag"), selection);
    Option3->move(px(120), py(360));
    Option3->setChecked(true);
    Option4 = new QRadioButton(QStringLiteral("Cut and drag"), selection);
    Option4->move(px(120), py(600));

    // Spray.
    QWidget* spray = PicTools[3];
    Combo2 = new QComboBox(spray);
    Combo2->addItems({QStringLiteral("Brighten"), QStringLiteral("Darken"), QStringLiteral("Red"),
                      QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Current color")});
    Combo2->setGeometry(px(120), py(360), px(1935), py(315));
    Label3 = centredLabel(spray, QStringLiteral("Radius"), 240, 765);
    Slider5 = slider(spray, 120, 960, 1, 100, 1, 10);
    Label5 = centredLabel(spray, QStringLiteral("Intensity"), 240, 1320);
    Slider4 = slider(spray, 120, 1560, 1, 10, 1, 1);
    Label6 = centredLabel(spray, QStringLiteral("Steps"), 240, 1920);
    Slider6 = slider(spray, 120, 2160, 10, 50, 1, 4);

    // Clipboard.
    cmdClear = new orv::XpBs(PicTools[4], QStringLiteral("cmdClear"));
    cmdClear->setButtonStyle(3);
    cmdClear->setMousePointer(99);
    cmdClear->setCaption(QStringLiteral("Clear the Clipboard"));
    cmdClear->setGeometry(px(120), py(360), px(2055), py(375));

    placeSections();
}

// Makes a slider that starts at its minimum, so the Steps slider begins at 10 and the others at 1.
// The range is set before the value because setValue limits the value to the range in force.
QSlider* ToolPanel::slider(QWidget* section, int left, int top, int min, int max, int largeChange, int tick)
{
    auto* s = new QSlider(Qt::Horizontal, section);
    s->setRange(min, max);
    s->setValue(min);
    s->setSingleStep(1);
    s->setPageStep(largeChange);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(tick);
    s->setGeometry(px(left), py(top), px(1695), py(255));
    return s;
}

// The left margin is repeated on the right to keep the text centred: a left of 240 gives a width
// of 2340 - 480 = 1860 twips, with its middle at 1170, half the section's width.
QLabel* ToolPanel::centredLabel(QWidget* section, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, section);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Centred within the section's inner width, starting at its own left.
    l->setGeometry(px(left), py(top), px(kSectionWidth - 2 * left), l->sizeHint().height());
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

int ToolPanel::heightTwips() const { return orv::units::pixelsToTwipsY(height()); }

void ToolPanel::placeSections()
{
    for (int i = 0; i < 5; ++i)
        PicTools[i]->setGeometry(px(kSectionLeft), py(accordion_.top[i]), px(kSectionWidth),
                                 py(accordion_.height[i]));
}

// The accordion needs the panel's present height and the current tool, and returns the tool to use
// from now on. The boxes move only when placeSections applies the new layout.
void ToolPanel::cmdTools_Click(int index)
{
    ToolState& ts = toolState();
    ts.CurTool = accordion_.click(index, heightTwips(), ts.CurTool);
    placeSections();
}

// Buttons count from 1 and the stored tip from 0: button 3 gives PenTip 2. Numbers outside 1 to 5
// change nothing. The button is checked here too, so that a call from code shows the same state as
// a click. Tip width applies to every tip but the round one, button 1.
void ToolPanel::Toolbar1_ButtonClick(int button)
{
    if (button < 1 || button > 5)
        return;
    tipButtons[button - 1]->setChecked(true);
    toolState().PenTip = button - 1;
    const bool slash = button != 1;
    Slider1->setEnabled(slash);
    Label1->setEnabled(slash);
}

// Stores the shape from 0 to 3 for buttons 1 to 4 and ignores other numbers. Whether the shape is
// outlined or filled is not part of ShapeKind.
void ToolPanel::Toolbar2_ButtonClick(int button)
{
    if (button < 1 || button > 4)
        return;
    shapeButtons[button - 1]->setChecked(true);
    toolState().ShapeKind = button - 1;
}

// Outline pictures have the even numbers: button 1 gives 2 * (1 + 2) = 6 and button 4 gives 12.
// The radio buttons themselves are not changed here.
void ToolPanel::Option1_Click()
{
    for (int b = 1; b <= 4; ++b) {
        shapePictures_[b - 1] = 2 * (b + 2);
        shapeButtons[b - 1]->setIcon(icons::imageList2(shapePictures_[b - 1]));
    }
    Label2->setEnabled(true);
    Slider3->setEnabled(true);
}

// Each filled picture follows its outline one, so the buttons get 7, 9, 11 and 13. The outline
// width is greyed but keeps its value for a return to Outline.
void ToolPanel::Option2_Click()
{
    for (int b = 1; b <= 4; ++b) {
        shapePictures_[b - 1] = 2 * (b + 2) + 1;
        shapeButtons[b - 1]->setIcon(icons::imageList2(shapePictures_[b - 1]));
    }
    Label2->setEnabled(false);
    Slider3->setEnabled(false);
}

// The namespace must be named: inside the class a plain printTitle finds this member, which takes
// no arguments, and hides the free function.
void ToolPanel::printTitle() { zuvov::printTitle(Picture2, QStringLiteral("Tools")); }

} // namespace zuvov
