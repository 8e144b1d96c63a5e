// The colour box as a user works it: the layout, the quick picks, the
// spectrum and its blow-up, the label, the colour dialog, the swatches, the
// colour files through the dialogs and the RGB/HSL entry's widgets.

#include "main_fixture.h"

#include "mainwindow/color_panel.h"

#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "pointer.h"
#include "units/units.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

namespace zuvov::test {
namespace {

using orv::RGB;
using orv::forms::MsgAnswer;
using orv::forms::MsgIcon;

// The pointer over our own widgets, found by the panel's geometry.
class PanelPointer : public orv::ScriptedPointer {
public:
    // Finds the widget from the panel's own geometry instead of asking the window system, so the
    // answer does not depend on which windows are on the screen.
    QWidget* widgetAt(QPoint global) const override
    {
        if (!root)
            return nullptr;
        const QPoint local = root->mapFromGlobal(global);
        if (!root->rect().contains(local))
            return nullptr;
        QWidget* w = root->childAt(local);
        // childAt passes over hidden children, so a hidden blow-up does not cover what lies under
        // it. Bare background has no child and counts as the panel itself.
        return w ? w : root;
    }
    QWidget* root = nullptr;
};

// Holds a panel of its own together with a scripted pointer and scripted dialogs. Tests send mouse
// events straight to the widgets, queue the dialog answers in advance and then read the widgets,
// the drawn pixels and the tool state.
class ColorBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The tool state is shared between tests, so it is reset before the panel is built.
        // Otherwise colours counted by an earlier test would still be there.
        resetToolState();
        toolState().LabelRGB = true;
        panel = std::make_unique<ColorPanel>();
        panel->resize(panel->width(), 652);
        // The pointer needs its root before it becomes the service, as widgetAt answers null
        // without one.
        pointer_.root = panel.get();
        orv::setPointerService(&pointer_);
        // Picture5 is the black quick pick, so tests begin with black as the current colour.
        panel->setCurrentColor(panel->Picture5->backColor());
    }
    void TearDown() override
    {
        // The service is taken away before the panel is destroyed, so nothing can ask the pointer
        // about a panel that is gone.
        orv::setPointerService(nullptr);
        panel.reset();
    }

    // Mouse input at `local` of `w`, with the pointer put there first.
    void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons held = Qt::NoButton)
    {
        pointer_.moveTo(w, local);
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A move has no button that caused it, so Qt expects NoButton there and the pressed ones in
    // the separate set of held buttons.
    void move(QWidget* w, QPoint local, Qt::MouseButtons held = Qt::NoButton)
    {
        mouse(w, QEvent::MouseMove, local, Qt::NoButton, held);
    }
    void press(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(w, QEvent::MouseButtonPress, local, button, button);
    }
    // By the time of a release the button is no longer held, hence the empty set of held buttons.
    void release(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(w, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
    }
    void click(QWidget* w, QPoint local)
    {
        press(w, local);
        release(w, local);
    }
    // Spectrum pixel colour at a local point.
    orv::OleColor spectrumAt(QPoint p) const { return orv::fromQRgb(panel->Image1->shown().pixel(p)); }
    // Swatches are painted into the box's image and are not widgets, so tests recognise them by
    // the pixel at a point in box coordinates.
    orv::OleColor boxPixel(QPoint p) const { return orv::fromQRgb(panel->ColorBox->image().pixel(p)); }
    QString file(const QString& name) const { return dir_.path() + "/" + name; }
    // A file that cannot be opened gives empty bytes, which then fail the comparison with the
    // expected content.
    QByteArray bytesOf(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Adds colours through the spectrum's left click.
    void collect(std::initializer_list<orv::OleColor> colors)
    {
        // The press takes the colour from the preview box, so setting that box is enough to
        // collect any colour. No move is sent first, because it would replace the preview with the
        // spectrum's own pixel.
        for (orv::OleColor c : colors) {
            panel->Picture6->setBackColor(c);
            press(panel->Image1, QPoint(3, 3));
        }
    }

    QTemporaryDir dir_;
    orv::forms::ScriptedUiServices ui_;
    // The scope points at ui_ and so is declared after it. Members are destroyed in reverse order,
    // so the panel goes first and the scripted services last.
    orv::forms::ScopedUiServices scope_{&ui_};
    PanelPointer pointer_;
    std::unique_ptr<ColorPanel> panel;
};

TEST_F(ColorBoxTest, LayoutFollowsTheDesign)
{
    using namespace orv::units;
    EXPECT_EQ(panel->width(), twipsToPixelsX(2010));
    EXPECT_EQ(panel->Pb->geometry(), QRect(0, 19, twipsToPixelsX(2015), 19));
    EXPECT_EQ(panel->ColorBox->geometry(), QRect(8, 120, 139, 417));
    // Positions are relative to ColorBox. The blow-up is listed for its size; its position is left
    // out of the check below because it depends on the pointer.
    const std::pair<QWidget*, QRect> inBox[] = {
        {panel->lblColor, {0, 0, 113, 17}},   {panel->Image1, {0, 16, 97, 84}},
        {panel->Picture6, {96, 16, 17, 84}},  {panel->TheColor, {0, 104, 81, 17}},
        {panel->Picture4, {80, 104, 17, 17}}, {panel->Picture5, {96, 104, 17, 17}},
        {panel->picColBlowup, {0, 0, 308, 705}},
    };
    for (const auto& [w, r] : inBox) {
        EXPECT_EQ(w->parentWidget(), panel->ColorBox);
        EXPECT_EQ(w->size(), r.size());
        if (w != panel->picColBlowup)
            EXPECT_EQ(w->pos(), r.topLeft());
    }
    EXPECT_TRUE(panel->picColBlowup->isHidden());
    EXPECT_EQ(panel->colorToolbar->geometry(), QRect(-40, 248, 193, 26));
    const std::pair<QToolButton*, const char*> buttons[] = {
        {panel->Command7, "Track colors/Don't track colors"}, {panel->Command8, "Clear color list"},
        {panel->Command5, "Color selector"}, {panel->Command4, "Open"}, {panel->Command3, "Save"}};
    // The buttons are 25 wide and follow in steps of 26, except the last, which starts 27 after
    // its neighbour.
    const int lefts[] = {42, 68, 94, 120, 147};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buttons[i].first->toolTip(), buttons[i].second);
        EXPECT_EQ(buttons[i].first->geometry(), QRect(lefts[i], 0, 25, 25));
    }
    const char* const captions[6] = {"R", "G", "B", "H", "S", "L"};
    const QPoint boxes[6] = {{20, 40}, {20, 66}, {20, 92}, {77, 40}, {77, 66}, {77, 92}};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(panel->entryLabels[f]->text(), captions[f]);
        EXPECT_EQ(panel->entryBoxes[f]->geometry(), QRect(boxes[f], QSize(44, 19)));
        EXPECT_EQ(panel->entryBars[f]->size(), QSize(15, 15));
        // Red, green and blue run to 255, but hue, saturation and lightness to 240, so the first
        // three fields have another maximum than the last three.
        EXPECT_EQ(panel->entryBars[f]->maximum(), f < 3 ? 255 : 240);
    }
    EXPECT_EQ(panel->VSlum->pos(), QPoint(105, 94));
}

TEST_F(ColorBoxTest, StartShowsBlackWithWhiteCurrentAndZeros)
{
    EXPECT_EQ(panel->currentColor(), 0u);
    EXPECT_EQ(panel->lblColor->text(), "RGB: 0, 0, 0");
    // The caption's colour contrasts with the current colour: white on black here, black once
    // white is chosen.
    EXPECT_EQ(panel->LblCurCol->palette().color(QPalette::WindowText), QColor(Qt::white));
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(panel->entryBoxes[f]->text(), "0");
        // A bar at its maximum stands for 0, since the scroll bars count downwards from the limit.
        EXPECT_EQ(panel->entryBars[f]->value(), f < 3 ? 255 : 240);
    }
}

TEST_F(ColorBoxTest, WhiteQuickPickMakesWhiteCurrentWithoutASwatch)
{
    // The quick picks act on a complete click, press and release, unlike the spectrum and the
    // swatches, which act on the press.
    click(panel->Picture4, QPoint(5, 5));
    EXPECT_EQ(panel->currentColor(), 0xFFFFFFu);
    EXPECT_EQ(panel->LblCurCol->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(panel->lblColor->text(), "RGB: 255, 255, 255");
    EXPECT_EQ(panel->txtBlue->text(), "255");
    EXPECT_EQ(toolState().ColorCount, 0);
    EXPECT_FALSE(panel->collection().ColorsAdded);
    // A release outside the box is no click.
    press(panel->Picture5, QPoint(5, 5));
    // Picture5 is 17 pixels wide, so x = 40 lies outside it and the click is dropped.
    release(panel->Picture5, QPoint(40, 5));
    EXPECT_EQ(panel->currentColor(), 0xFFFFFFu);
}

TEST_F(ColorBoxTest, SpectrumPreviewsOnMovesAndCollectsOnAClickUnlessTrackingIsOff)
{
    const QPoint at(40, 30);
    move(panel->Image1, at);
    EXPECT_EQ(panel->Picture6->backColor(), spectrumAt(at));
    EXPECT_EQ(panel->lblColor->text(), RGBText(spectrumAt(at)));
    // Hovering changes the preview and the label but leaves the current colour black.
    EXPECT_EQ(panel->currentColor(), 0u);
    // The tool state stores the pointer in screen coordinates, hence the mapping from the
    // spectrum's own.
    EXPECT_EQ(toolState().CursorPos.X, panel->Image1->mapToGlobal(at).x());

    press(panel->Image1, at);
    EXPECT_EQ(panel->currentColor(), spectrumAt(at));
    EXPECT_EQ(toolState().ColorCount, 1);
    // The first swatch covers x 0 to 15 and y 156 to 171, so this point is in its middle.
    EXPECT_EQ(boxPixel(QPoint(8, 164)), spectrumAt(at));
    EXPECT_EQ(panel->txtRed->text(), QString::number(orv::redOf(spectrumAt(at))));

    // Tracking off: the click still makes the colour current.
    panel->Command7->click();
    // The flag is the opposite of the button: a raised button means the colours are locked and new
    // ones are not collected.
    EXPECT_TRUE(toolState().LockColors);
    EXPECT_FALSE(panel->Command7->isChecked());
    // The move comes first because the press uses the previewed colour. Without it the old preview
    // would be picked again.
    move(panel->Image1, QPoint(70, 50));
    press(panel->Image1, QPoint(70, 50));
    EXPECT_EQ(panel->currentColor(), spectrumAt(QPoint(70, 50)));
    EXPECT_EQ(toolState().ColorCount, 1);
    panel->Command7->click();
    EXPECT_FALSE(toolState().LockColors);
}

TEST_F(ColorBoxTest, RightPressOpensTheBlowupOncePerPointerPosition)
{
    const QPoint at(50, 60);
    press(panel->Image1, at, Qt::RightButton);
    // isVisible also needs every parent to be shown, while isHidden looks at the widget's own
    // state. The second half therefore decides when the panel is not on the screen.
    ASSERT_TRUE(panel->picColBlowup->isVisible() || !panel->picColBlowup->isHidden());
    // The picked colour is kept because later moves over the blow-up change the preview.
    const orv::OleColor picked = spectrumAt(at);
    // One tenth down the blow-up, at the box's left edge.
    EXPECT_EQ(panel->picColBlowup->pos(), QPoint(0, 16 + 60 - 70));
    EXPECT_EQ(orv::fromQRgb(panel->picColBlowup->image().pixel(10, 0)), blowupRowColor(picked, 0));

    // Moves with only the right button held change nothing.
    const orv::OleColor preview = panel->Picture6->backColor();
    // While the right button is held, the spectrum must not preview. Otherwise a small slip during
    // the press would change the colour and hide the blow-up just opened.
    move(panel->Image1, QPoint(20, 20), Qt::RightButton);
    EXPECT_FALSE(panel->picColBlowup->isHidden());
    EXPECT_EQ(panel->Picture6->backColor(), preview);

    // Over the blow-up: pick and preview; a press makes current and keeps it.
    move(panel->picColBlowup, QPoint(30, 200));
    EXPECT_EQ(panel->Picture6->backColor(), blowupRowColor(picked, 200));
    // The middle button picks here as well, so the choice does not depend on the left button. The
    // colour is also collected, which makes the count 1.
    press(panel->picColBlowup, QPoint(30, 200), Qt::MiddleButton);
    EXPECT_EQ(panel->currentColor(), blowupRowColor(picked, 200));
    EXPECT_EQ(toolState().ColorCount, 1);
    EXPECT_FALSE(panel->picColBlowup->isHidden());

    // The label resets the preview and hides the blow-up.
    move(panel->lblColor, QPoint(3, 3));
    EXPECT_TRUE(panel->picColBlowup->isHidden());
    EXPECT_EQ(panel->Picture6->backColor(), panel->currentColor());

    // The same screen position again: nothing; one pixel off: the blow-up.
    press(panel->Image1, at, Qt::RightButton);
    EXPECT_TRUE(panel->picColBlowup->isHidden());
    // The position of the last opening is remembered, and a single pixel of difference is enough
    // to open the blow-up again.
    press(panel->Image1, at + QPoint(1, 0), Qt::RightButton);
    EXPECT_FALSE(panel->picColBlowup->isHidden());

    // The panel background resets too.
    move(panel.get(), QPoint(2, 300));
    EXPECT_TRUE(panel->picColBlowup->isHidden());
}

TEST_F(ColorBoxTest, LabelPressCyclesTheFormatOnTheCurrentColour)
{
    panel->setCurrentColor(RGB(255, 128, 0));
    move(panel->Image1, QPoint(10, 10)); // the label shows a preview
    // The right button does not cycle the label, which keeps showing the preview's text.
    press(panel->lblColor, QPoint(3, 3), Qt::RightButton);
    EXPECT_EQ(panel->lblColor->text(), RGBText(spectrumAt(QPoint(10, 10))));
    // The presses show the current colour, not the previewed one. The label was in RGB format, so
    // LONG comes next: 255 + 128 * 256 = 33023.
    const char* const expected[] = {"LONG: 33023", "HEX:#FF8000", "RGB: 255, 128, 0"};
    for (const char* want : expected) {
        press(panel->lblColor, QPoint(3, 3));
        EXPECT_EQ(panel->lblColor->text(), want);
    }
    // The fourth press goes on to LONG once more. The flags in the tool state follow it, and later
    // previews use the same format.
    press(panel->lblColor, QPoint(3, 3));
    EXPECT_TRUE(toolState().LabelLong);
    EXPECT_FALSE(toolState().LabelRGB);
    move(panel->Image1, QPoint(20, 10));
    EXPECT_TRUE(panel->lblColor->text().startsWith("LONG:"));
}

TEST_F(ColorBoxTest, ColourDialogCancelledKeepsTheColourChosenMakesItCurrent)
{
    panel->setCurrentColor(RGB(1, 2, 3));
    // The scripted dialog reports a cancel as -1, a value that no colour can have.
    ui_.queueColor(-1);
    panel->Command5->click();
    EXPECT_EQ(panel->currentColor(), RGB(1, 2, 3));
    ui_.queueColor(static_cast<std::int32_t>(RGB(200, 100, 50)));
    panel->Command5->click();
    EXPECT_EQ(panel->currentColor(), RGB(200, 100, 50));
    EXPECT_EQ(panel->txtGreen->text(), "100");
    // A colour chosen in the dialog becomes current without being collected, just like the quick
    // picks.
    EXPECT_EQ(toolState().ColorCount, 0);
    EXPECT_EQ(ui_.colorRequests.size(), 2u);
    EXPECT_FALSE(ui_.colorRequests[0].useInitial);
}

TEST_F(ColorBoxTest, SwatchesPreviewOnHoverAndComeBackOnAClick)
{
    // The three swatches start at x = 0, 18 and 36. The second has the same grey as the box's
    // background.
    collect({RGB(10, 20, 30), RGB(192, 192, 192), RGB(250, 0, 0)});
    panel->setCurrentColor(0);
    // The point called empty is in the fourth column of the third row, where nothing has been
    // collected yet.
    const QPoint first(5, 160), grey(20, 160), empty(60, 200);
    move(panel->ColorBox, first);
    EXPECT_EQ(panel->Picture6->backColor(), RGB(10, 20, 30));
    move(panel->ColorBox, empty);  // the background previews nothing
    EXPECT_EQ(panel->Picture6->backColor(), RGB(10, 20, 30));
    // The box tells swatches from background by the pixel's colour alone, so a swatch of RGB(192,
    // 192, 192) can be neither previewed nor picked.
    move(panel->ColorBox, grey);   // a grey swatch is the background's colour
    EXPECT_EQ(panel->Picture6->backColor(), RGB(10, 20, 30));
    press(panel->ColorBox, first);
    EXPECT_EQ(panel->currentColor(), RGB(10, 20, 30));
    EXPECT_EQ(panel->txtBlue->text(), "30");
    // Picking a swatch does not add it to the collection again, so the count stays at 3.
    EXPECT_EQ(toolState().ColorCount, 3);
    press(panel->ColorBox, grey);
    press(panel->ColorBox, empty);
    EXPECT_EQ(panel->currentColor(), RGB(10, 20, 30));

    // A right press opens the blow-up nine tenths above the pointer.
    press(panel->ColorBox, QPoint(40, 160), Qt::RightButton);
    EXPECT_FALSE(panel->picColBlowup->isHidden());
    EXPECT_EQ(panel->picColBlowup->pos(), QPoint(0, 160 - 634));
    EXPECT_EQ(orv::fromQRgb(panel->picColBlowup->image().pixel(0, 0)), blowupRowColor(RGB(250, 0, 0), 0));
    // Above the grid nothing is read.
    press(panel->ColorBox, QPoint(120, 150));
    EXPECT_EQ(panel->currentColor(), RGB(10, 20, 30));
}

TEST_F(ColorBoxTest, The79thColourLandsTopLeft)
{
    for (int i = 1; i <= 79; ++i) {
        panel->setCurrentColor(RGB(i, 0, 0));
        // loadselected collects the current colour, which is why setCurrentColor comes first in
        // every round.
        panel->loadselected();
    }
    EXPECT_EQ(toolState().ColorCount, 1);
    // Both corners of the first swatch have the new colour, so it is painted over in full.
    EXPECT_EQ(boxPixel(QPoint(0, 156)), RGB(79, 0, 0));
    EXPECT_EQ(boxPixel(QPoint(15, 171)), RGB(79, 0, 0));
    // The wrap does not erase the grid: the second swatch still shows colour 2 of the first round.
    EXPECT_EQ(boxPixel(QPoint(18, 156)), RGB(2, 0, 0));
    // The 78th swatch starts at (90, 372), so (105, 387) is its last pixel.
    EXPECT_EQ(boxPixel(QPoint(105, 387)), RGB(78, 0, 0));
    // Swatches are 16 wide in steps of 18, so x = 16 is in the two-pixel gap and must stay
    // background.
    EXPECT_EQ(boxPixel(QPoint(16, 156)), RGB(192, 192, 192));
}

TEST_F(ColorBoxTest, ClearAsksAndThenSaveHasNothingToSave)
{
    collect({RGB(1, 1, 1)});
    ui_.queueAnswer(MsgAnswer::No);
    panel->Command8->click();
    EXPECT_EQ(toolState().ColorCount, 1);
    ui_.queueAnswer(MsgAnswer::Yes);
    panel->Command8->click();
    ASSERT_EQ(ui_.messages.size(), 2u);
    EXPECT_EQ(ui_.messages[1].text, "Weet je zeker dat je de huidige kleuren wilt verwijderen?");
    EXPECT_EQ(ui_.messages[1].buttons, orv::forms::MsgButtons::YesNo);
    EXPECT_EQ(ui_.messages[1].icon, MsgIcon::None);
    EXPECT_EQ(toolState().ColorCount, 0);
    EXPECT_EQ(boxPixel(QPoint(5, 160)), RGB(192, 192, 192));

    // The file dialog comes before the check for an empty collection, so a file name has to be
    // queued even though nothing will be saved.
    ui_.queueFile(file("none.ovc"));
    EXPECT_FALSE(panel->SaveColors());
    EXPECT_EQ(ui_.fileRequests.back().title, "Save");
    EXPECT_EQ(ui_.fileRequests.back().filter, "Zuvov Orvane files (*.ovc)|*.ovc");
    EXPECT_EQ(ui_.messages.back().text, "There are no colors to save!");
    EXPECT_EQ(ui_.messages.back().icon, MsgIcon::Exclamation);
    EXPECT_EQ(ui_.messages.back().title, "Zuvov Orvane 1.3");
    EXPECT_FALSE(QFile::exists(file("none.ovc")));
}

TEST_F(ColorBoxTest, ClearedColoursDoNotComeBackInTheFile)
{
    // Ten colours fill more slots than the two collected later. If clearing reset just the count,
    // slots 2 to 9 would still end up in the file.
    for (int i = 1; i <= 10; ++i)
        collect({RGB(i, 0, 0)});
    ui_.queueAnswer(MsgAnswer::Yes);
    panel->Command8->click();
    collect({RGB(0, 50, 0), RGB(0, 0, 60)});
    ui_.queueFile(file("two.ovc"));
    ASSERT_TRUE(panel->SaveColors());
    // The values are 50 * 256 = 12800 and 60 * 65536 = 3932160.
    EXPECT_EQ(bytesOf(file("two.ovc")), QByteArray("[Colors]\r\n 0= 12800\r\n 1= 3932160\r\n"));

    ui_.queueAnswer(MsgAnswer::No); // save first?
    ui_.queueFile(file("two.ovc"));
    panel->Command4->click();
    // Opening replaces the collection. If the file were added to it, the count would be 4.
    EXPECT_EQ(toolState().ColorCount, 2);
    EXPECT_EQ(ui_.fileRequests.back().title, "Open");
}

TEST_F(ColorBoxTest, OpenFillsTheFirstSwatchesAndTheLastColourIsCurrent)
{
    // The keys 5 and 9 do not decide the place: the colours fill the grid from the first swatch in
    // the order they are read.
    writeFile(file("gaps.ovc"), "[Colors]\n 5 = 255\n9=65280\n");
    ui_.queueFile(file("gaps.ovc"));
    panel->OpenColors();
    EXPECT_EQ(toolState().ColorCount, 2);
    EXPECT_EQ(boxPixel(QPoint(5, 160)), RGB(255, 0, 0));
    EXPECT_EQ(boxPixel(QPoint(23, 160)), RGB(0, 255, 0));
    EXPECT_EQ(boxPixel(QPoint(41, 160)), RGB(192, 192, 192));
    EXPECT_EQ(panel->currentColor(), RGB(0, 255, 0));
    EXPECT_EQ(panel->txtGreen->text(), "255");
    // Full green's lightness is 120: "CURRENT" stays white.
    EXPECT_EQ(panel->LblCurCol->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(ui_.messages.empty()); // nothing collected before: no question

    // Tracking off does not stop a file's colours; odd values.
    toolState().LockColors = true;
    // Text without a number reads as black, and the two values out of range are skipped. That
    // leaves one swatch, and black becomes current.
    writeFile(file("odd.ovc"), "[Colors]\r\n 0= nothing\r\n 1= -5\r\n 2= 4294967296\r\n");
    ui_.queueAnswer(MsgAnswer::No);
    ui_.queueFile(file("odd.ovc"));
    panel->OpenColors();
    EXPECT_EQ(toolState().ColorCount, 1);
    EXPECT_EQ(panel->currentColor(), 0u);

    // An unreadable choice keeps the collection and says so.
    ui_.queueAnswer(MsgAnswer::No);
    ui_.queueFile(dir_.path());
    panel->OpenColors();
    // The file is read before the old collection is cleared, so a failed read costs the user
    // nothing.
    EXPECT_EQ(toolState().ColorCount, 1);
    EXPECT_EQ(ui_.messages.back().icon, MsgIcon::Critical);
}

TEST_F(ColorBoxTest, SaveFirstThenCancelledSaveEndsOpen)
{
    collect({RGB(9, 9, 9)});
    writeFile(file("other.ovc"), "[Colors]\n0=255\n");
    ui_.queueAnswer(MsgAnswer::Yes);
    ui_.queueCancelFile();              // the Save dialog
    ui_.queueFile(file("other.ovc"));   // would be the Open dialog
    panel->OpenColors();
    // The one request is the Save dialog. Cancelling it ends the whole command, or the unsaved
    // colours would be replaced.
    EXPECT_EQ(ui_.fileRequests.size(), 1u);
    EXPECT_EQ(ui_.messages[0].text, "Do you wish to save the currently selected colors first?");
    EXPECT_EQ(ui_.messages[0].buttons, orv::forms::MsgButtons::YesNoCancel);
    EXPECT_EQ(boxPixel(QPoint(5, 160)), RGB(9, 9, 9));
    // The flag must be down again after each way out, or the next Open would skip its question and
    // drop unsaved colours.
    EXPECT_FALSE(panel->SkipSavePrompt);

    // Yes and a save: the Open dialog follows without a second question.
    ui_.files.clear();
    ui_.queueAnswer(MsgAnswer::Yes);
    ui_.queueFile(file("kept.ovc"));
    ui_.queueFile(file("other.ovc"));
    panel->OpenColors();
    // The messages of both runs add up: one question each. A second question in this run would
    // make three.
    EXPECT_EQ(ui_.messages.size(), 2u);
    // RGB(9, 9, 9) is 9 + 9 * 256 + 9 * 65536 = 592137.
    EXPECT_EQ(bytesOf(file("kept.ovc")), QByteArray("[Colors]\r\n 0= 592137\r\n"));
    EXPECT_EQ(panel->currentColor(), RGB(255, 0, 0));
    EXPECT_FALSE(panel->SkipSavePrompt);

    // Cancel at the question: nothing happens.
    ui_.queueAnswer(MsgAnswer::Cancel);
    panel->OpenColors();
    // The count was one from the first run and two from the second; a cancel at the question opens
    // no dialog.
    EXPECT_EQ(ui_.fileRequests.size(), 3u);
}

TEST_F(ColorBoxTest, ReplacingAFileAsksAndAFailedWriteKeepsIt)
{
    collect({RGB(1, 2, 3)});
    const QByteArray old = "[Colors]\n0=7\n";
    writeFile(file("old.ovc"), old);
    ui_.queueFile(file("old.ovc"));
    // Answering No to the replace question ends the save with false and leaves the old bytes as
    // they were.
    ui_.queueAnswer(MsgAnswer::No);
    EXPECT_FALSE(panel->SaveColors());
    EXPECT_EQ(ui_.messages.back().buttons, orv::forms::MsgButtons::YesNo);
    EXPECT_EQ(ui_.messages.back().text, "old.ovc already exists. Do you want to replace it?");
    EXPECT_EQ(bytesOf(file("old.ovc")), old);

    // A folder that is not there, and a read-only one (root writes into those).
    ui_.queueFile(file("missing/c.ovc"));
    EXPECT_FALSE(panel->SaveColors());
    EXPECT_EQ(ui_.messages.back().icon, MsgIcon::Critical);
    EXPECT_TRUE(ui_.messages.back().text.startsWith("The colors could not be saved."));
    // Root can write into read-only folders, so this part would fail for root and is left out; the
    // rest of the test still runs.
    if (::geteuid() != 0) {
        const QString ro = file("ro");
        QDir().mkpath(ro);
        writeFile(ro + "/c.ovc", old);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        ui_.queueFile(ro + "/c.ovc");
        // The user agrees to replace the file, but the write fails afterwards. The old content
        // must survive that too.
        ui_.queueAnswer(MsgAnswer::Yes);
        EXPECT_FALSE(panel->SaveColors());
        // The permission is restored so that the temporary folder can be removed at the end.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(ui_.messages.back().icon, MsgIcon::Critical);
        EXPECT_EQ(bytesOf(ro + "/c.ovc"), old);
    }

    ui_.queueFile(file("old.ovc"));
    ui_.queueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(panel->SaveColors());
    // RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 = 197121, and nothing of the old file is left.
    EXPECT_EQ(bytesOf(file("old.ovc")), QByteArray("[Colors]\r\n 0= 197121\r\n"));
}

TEST_F(ColorBoxTest, EntryWidgetsTypeStepAndPaste)
{
    // The key filter drops the x, and the key-up after the last digit turns 300 into the limit of
    // 255. The bar then stands at 255 - 255 = 0.
    QTest::keyClicks(panel->txtRed, "x300");
    EXPECT_EQ(panel->txtRed->text(), "255");
    EXPECT_EQ(panel->VSred->value(), 0);
    EXPECT_EQ(panel->currentColor(), RGB(255, 0, 0));
    EXPECT_EQ(panel->lblColor->text(), "RGB: 255, 0, 0");
    EXPECT_EQ(panel->txtLum->text(), "120");

    // The upper arrow takes one from the bar's value, 255 to 254, which raises green from 0 to 1.
    panel->VSgreen->triggerAction(QAbstractSlider::SliderSingleStepSub); // the upper arrow
    EXPECT_EQ(panel->txtGreen->text(), "1");
    EXPECT_EQ(panel->currentColor(), RGB(255, 1, 0));
    EXPECT_EQ(panel->lblColor->text(), "RGB: 255, 1, 0");
    EXPECT_EQ(panel->txtHue->text(), QString::number(RGBtoHSL(RGB(255, 1, 0)).Hue));

    QTest::keyClicks(panel->txtHue, "250");
    EXPECT_EQ(panel->txtHue->text(), "240");

    // A pasted number too big for any box.
    QGuiApplication::clipboard()->setText("99999");
    panel->txtBlue->selectAll();
    // Ctrl+V brings in the whole text at once instead of digit by digit, so the number must be
    // clamped after the paste.
    QTest::keyClick(panel->txtBlue, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(panel->txtBlue->text(), "255");
    EXPECT_EQ(orv::blueOf(panel->currentColor()), 255);

    // Emptying green gives 0.
    panel->txtGreen->setText("9");
    // setText sends no key event. The End key changes no text, but its release makes the entry
    // read the box.
    QTest::keyClick(panel->txtGreen, Qt::Key_End);
    // An ASSERT, because emptying the box proves nothing unless green was 9 before.
    ASSERT_EQ(orv::greenOf(panel->currentColor()), 9);
    panel->txtGreen->selectAll();
    QTest::keyClick(panel->txtGreen, Qt::Key_Backspace);
    EXPECT_EQ(panel->txtGreen->text(), "0");
    EXPECT_EQ(orv::greenOf(panel->currentColor()), 0);
}

// Through the main window: the canvas reads the boxes, and the picker's
// members and the colour dialog are real.
TEST_F(MainTest, MainWindowServesTheColourBox)
{
    ASSERT_TRUE(start());
    ColorPanel& box = *main_->ColTB;
    QTest::keyClicks(box.txtGreen, "77");
    // The tool settings read green from the colour box inside the main window, so this fails if
    // the two are not connected.
    EXPECT_EQ(toolSettings().txtGreen(), 77);
    EXPECT_EQ(toolSettings().currentColor(), RGB(0, 77, 0));

    MainWindowServices& services = *main_;
    // The current colour is set before loadselected, which would otherwise collect the green typed
    // above.
    services.setCurrentColor(RGB(5, 6, 7));
    services.txtRGB(RGB(5, 6, 7));
    services.loadselected();
    EXPECT_EQ(toolState().ColorCount, 1);
    EXPECT_EQ(orv::fromQRgb(box.ColorBox->image().pixel(3, 160)), RGB(5, 6, 7));
    scripted_.queueColor(-1);
    // The cancel value comes through PickColor unchanged, so callers have to test for -1 before
    // using the result as a colour.
    EXPECT_EQ(services.PickColor(), -1);
    scripted_.queueColor(0x123456);
    EXPECT_EQ(services.PickColor(), 0x123456);
}

} // namespace
} // namespace zuvov::test
