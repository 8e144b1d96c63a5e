// The tool panel, the main toolbar's buttons and the preferences window.

#include "main_fixture.h"

#include "mainwindow/color_panel.h"
#include "mainwindow/frm_prefs.h"
#include "mainwindow/tool_panel.h"

#include "check.h"
#include "units/units.h"
#include "xpbs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QPushButton>
#include <QMdiArea>
#include <QLayout>
#include <QCoreApplication>
#include <QEvent>

#include "document/tool_settings.h"

namespace zuvov::test {
namespace {

using PanelTest = MainTest;

TEST_F(PanelTest, AccordionInAPanel5000TwipsHigh)
{
    ToolPanel panel;
    // 5000 twips is no whole number of pixels: the nearest panel above it.
    panel.resize(panel.width(), 334);
    ASSERT_EQ(panel.heightTwips(), 5010);
    resetToolState();
    panel.cmdTools_Click(0);
    panel.cmdTools_Click(4);
    EXPECT_EQ(panel.accordion().bottom(), 4090);
    panel.cmdTools_Click(3);
    EXPECT_EQ(toolState().CurTool, tool::ColorShift);
    EXPECT_EQ(panel.accordion().bottom(), 5810);
    EXPECT_EQ(panel.PicTools[3]->height(), orv::units::twipsToPixelsY(2500));
    EXPECT_EQ(panel.PicTools[4]->height(), 20);
    EXPECT_EQ(panel.PicTools[4]->y(), orv::units::twipsToPixelsY(310 + 2100 + 300 + 300 + 2500));
    // A click on an open head closes it and keeps the tool.
    panel.cmdTools[0]->click();
    EXPECT_FALSE(panel.accordion().isOpen(0));
    EXPECT_EQ(toolState().CurTool, tool::ColorShift);
}

TEST_F(PanelTest, PenTipsShapesAndOptions)
{
    ToolPanel panel;
    resetToolState();
    // At start "Tip width" is off while its slider is on.
    EXPECT_FALSE(panel.Label1->isEnabled());
    EXPECT_TRUE(panel.Slider1->isEnabled());
    panel.tipButtons[2]->trigger();
    EXPECT_EQ(toolState().PenTip, 2);
    EXPECT_TRUE(panel.Label1->isEnabled());
    panel.tipButtons[0]->trigger();
    EXPECT_EQ(toolState().PenTip, 0);
    EXPECT_FALSE(panel.Slider1->isEnabled());
    EXPECT_FALSE(panel.Label1->isEnabled());

    panel.shapeButtons[3]->trigger();
    EXPECT_EQ(toolState().ShapeKind, 3);
    EXPECT_EQ(panel.shapePictures(), (std::array<int, 4>{6, 8, 10, 12}));
    panel.Option2->click();
    EXPECT_EQ(panel.shapePictures(), (std::array<int, 4>{7, 9, 11, 13}));
    EXPECT_FALSE(panel.Slider3->isEnabled());
    EXPECT_FALSE(panel.Label2->isEnabled());
    EXPECT_EQ(toolState().ShapeKind, 3);
    EXPECT_TRUE(panel.shapeButtons[3]->isChecked());
    panel.Option1->click();
    EXPECT_EQ(panel.shapePictures(), (std::array<int, 4>{6, 8, 10, 12}));
    EXPECT_TRUE(panel.Slider3->isEnabled());

    // Design values of the sliders the canvas reads.
    const struct {
        QSlider* s;
        int min, max, value, page, tick;
    } sliders[] = {{panel.Slider2, 1, 50, 1, 5, 5},  {panel.Slider1, 1, 50, 1, 5, 5},
                   {panel.Slider3, 1, 50, 1, 5, 5},  {panel.Slider5, 1, 100, 1, 1, 10},
                   {panel.Slider4, 1, 10, 1, 1, 1},  {panel.Slider6, 10, 50, 10, 1, 4}};
    for (const auto& c : sliders) {
        EXPECT_EQ(c.s->minimum(), c.min);
        EXPECT_EQ(c.s->maximum(), c.max);
        EXPECT_EQ(c.s->value(), c.value);
        EXPECT_EQ(c.s->pageStep(), c.page);
        EXPECT_EQ(c.s->tickInterval(), c.tick);
    }
    EXPECT_EQ(panel.Combo2->itemText(5), "Current color");
}

TEST_F(PanelTest, CanvasReadsThePanelLive)
{
    ASSERT_TRUE(start());
    ToolPanel& p = *main_->ToolSettings;
    p.Slider2->setValue(17);
    p.Option4->setChecked(true);
    p.Combo2->setCurrentIndex(3);
    p.Slider6->setValue(22);
    EXPECT_EQ(toolSettings().drawThickness(), 17);
    EXPECT_TRUE(toolSettings().cutAndDrag());
    EXPECT_EQ(toolSettings().brushMode(), 3);
    EXPECT_EQ(toolSettings().brushSteps(), 22);
    main_->ColTB->Picture4->setBackColor(0xFFFFFF);
    main_->setCurrentColor(orv::RGB(10, 20, 30));
    EXPECT_EQ(toolSettings().currentColor(), orv::RGB(10, 20, 30));
    EXPECT_EQ(toolSettings().txtGreen(), 20);
    EXPECT_EQ(main_->ColTB->lblColor->text(), "RGB: 10, 20, 30");
}

TEST_F(PanelTest, MainToolbarToolButtons)
{
    acceptNewDialog = true;
    ASSERT_TRUE(start());
    frmMain& m = *main_;
    for (int b = 9; b <= 20; ++b) {
        m.mainButtons[b - 1]->trigger();
        EXPECT_EQ(toolState().CurTool, b + 3) << "button " << b;
    }
    frmImage* f = m.activeForm();
    ASSERT_NE(f, nullptr);
    f->curpoly = false;
    m.mainButtons[15]->trigger(); // "Draw figures"
    EXPECT_EQ(toolState().CurTool, tool::Polyline);
    EXPECT_TRUE(f->curpoly);
    // Tool buttons open no section.
    EXPECT_FALSE(m.ToolSettings->accordion().isOpen(1));
    // "New" runs File > New even while its menu item is disabled.
    m.mnuFileNew->setEnabled(false);
    m.mainButtons[0]->trigger();
    EXPECT_EQ(toolState().ImageCount, 2);
}

TEST_F(PanelTest, ClipboardButtonsRunTheirCommandsWhileTheMenuItemsAreOff)
{
    ASSERT_TRUE(start());
    frmMain& m = *main_;
    // Cut, Copy and Paste start disabled; the toolbar still runs what their
    // items run, and the commands make their own checks.
    int runs[3] = {0, 0, 0};
    QAction* items[3] = {m.mnuEditCut, m.mnuEditCopy, m.mnuEditPaste};
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(items[i]->isEnabled());
        QObject::connect(items[i], &QAction::triggered, [&runs, i] { ++runs[i]; });
    }
    for (int b = 4; b <= 6; ++b)
        m.mainButtons[b - 1]->trigger();
    EXPECT_EQ(runs[0], 1);
    EXPECT_EQ(runs[1], 1);
    EXPECT_EQ(runs[2], 1);
    // The items keep their state.
    for (QAction* a : items)
        EXPECT_FALSE(a->isEnabled());
}

TEST_F(PanelTest, ToolButtonsWorkWithoutAnImageWindow)
{
    ASSERT_TRUE(start());
    main_->mainButtons[13]->trigger(); // Fill
    EXPECT_EQ(toolState().CurTool, tool::Fill);
    main_->mainButtons[15]->trigger(); // Draw figures
    EXPECT_EQ(toolState().CurTool, tool::Polyline);
    main_->mainButtons[2]->trigger();  // Save: nothing without a window
    EXPECT_TRUE(scripted_.fileRequests.empty());
}

TEST_F(PanelTest, PanelCloseButtonsUncheckTheirViewItems)
{
    ASSERT_TRUE(start());
    emit main_->ToolSettings->Command1->Click();
    EXPECT_FALSE(main_->ToolSettings->isVisible());
    EXPECT_FALSE(main_->mnuViewSettingsBar->isChecked());
    main_->mnuViewSettingsBar->trigger();
    EXPECT_TRUE(main_->ToolSettings->isVisible());
    const int before = main_->mdi->width();
    main_->mnuViewColorBox->trigger();
    main_->centralWidget()->layout()->activate();
    EXPECT_FALSE(main_->ColTB->isVisible());
    EXPECT_GT(main_->mdi->width(), before);
}

TEST_F(PanelTest, ButtonsOfPanelsAndDialogsHaveTheXpLookAndTheHand)
{
    ASSERT_TRUE(start());
    frmNew dialog([] { return orv::OleColor(0); });
    const std::pair<orv::XpBs*, const char*> buttons[] = {
        {main_->prefs().Command1, "Preferences OK"}, {main_->ToolSettings->cmdClear, "Clear the Clipboard"},
        {dialog.cmdOK, "New OK"},                    {dialog.cmdCancel, "New Cancel"},
        {dialog.XpBs1, "New size button"},
    };
    for (const auto& [b, name] : buttons) {
        EXPECT_EQ(b->ButtonStyle(), 3) << name;
        EXPECT_EQ(b->MousePointer(), 99) << name;
        EXPECT_EQ(b->cursor().shape(), Qt::PointingHandCursor) << name;
    }
}

TEST_F(PanelTest, PreferencesFirstRunAndOk)
{
    ASSERT_TRUE(start());
    frmPrefs& p = main_->prefs();
    EXPECT_FALSE(p.isVisible());
    main_->options->trigger();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.Combo1->currentText(), "5");
    EXPECT_EQ(p.Check5->value(), 1);
    EXPECT_EQ(p.Combo2->currentText(), "5");
    EXPECT_FALSE(p.Combo2->isEnabled());
    EXPECT_EQ(p.windowTitle(), "Zuvov Orvane 1.3");

    // Unticking enables the three step controls together, ticking disables them.
    p.Check5->setValue(0);
    p.Check5_Click();
    EXPECT_TRUE(p.Combo2->isEnabled());
    EXPECT_TRUE(p.Label5->isEnabled());
    EXPECT_TRUE(p.Label6->isEnabled());
    p.Check5->setValue(1);
    p.Check5_Click();
    EXPECT_FALSE(p.Combo2->isEnabled());

    p.Combo1->setCurrentIndex(3);
    QPointer<frmPrefs> gone(&p);
    p.Command1_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(setting("SavePrompt"), "0");
    EXPECT_EQ(setting("Undoredo"), "1");
    EXPECT_EQ(setting("MRUlist"), "3");
    EXPECT_EQ(setting("UndoSteps"), "0");
    EXPECT_EQ(main_->MRUlimit, 10);
    // The next access makes it again, hidden, from the store.
    EXPECT_EQ(main_->prefs().Combo1->currentIndex(), 3);
    EXPECT_FALSE(main_->prefs().isVisible());
}

TEST_F(PanelTest, PreferencesHoldTheLiveSettings)
{
    setSetting("SavePrompt", "1");
    setSetting("Undoredo", "0");
    setSetting("UndoSteps", "2");
    ASSERT_TRUE(start());
    EXPECT_EQ(main_->savePrompt(), 1);
    EXPECT_EQ(main_->undoStepLimit(), 15);
    frmPrefs& p = main_->prefs();
    // Stored as limited, the box opens unticked and the list still disabled.
    EXPECT_EQ(p.Check5->value(), 0);
    EXPECT_FALSE(p.Combo2->isEnabled());
    // A change without OK is lost when the close box destroys the window.
    p.Combo2->setCurrentIndex(5);
    EXPECT_EQ(main_->undoStepLimit(), 15); // each new state rereads the store
    QPointer<frmPrefs> gone(&p);
    p.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(setting("UndoSteps"), "2");
    // SavePrompt keeps its value through OK: the box cannot be reached.
    main_->prefs().Command1_Click();
    EXPECT_EQ(setting("SavePrompt"), "1");
    setSetting("Undoredo", "1");
    EXPECT_EQ(main_->undoStepLimit(), -1);
}

} // namespace
} // namespace zuvov::test
