#pragma once
// The colour-box panel ColTB at the main window's right edge: its title
// strip with the close button, the progress bar of the image operations,
// the RGB and HSL entry, and the colour box ColorBox with the colour label,
// the spectrum, the preview strip, the current colour TheColor (the
// program's only store of it) with its "CURRENT" label, the white and black
// quick picks, the blow-up, the colour toolbar and the swatches of the
// colour collection.

#include "mainwindow/color_entry.h"
#include "mainwindow/color_model.h"
#include "mainwindow/color_pick.h"

#include "color/color.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollBar;
class QToolButton;

namespace orv {
class XpBs;
namespace forms {
class PictureBox;
}
}

namespace zuvov {

class ColorPanel : public QWidget, private ColorEntryHost {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget* parent = nullptr);

    orv::forms::PictureBox* Picture1;  // title strip
    orv::XpBs* Command2;               // its "X"
    QProgressBar* Pb;
    orv::forms::PictureBox* ColorBox;
    QLabel* lblColor;
    SpectrumImage* Image1;             // the spectrum
    orv::forms::PictureBox* Picture6;  // preview
    orv::forms::PictureBox* TheColor;  // the current colour
    QLabel* LblCurCol;
    orv::forms::PictureBox* Picture4;  // white quick pick
    orv::forms::PictureBox* Picture5;  // black quick pick
    orv::forms::PictureBox* picColBlowup;
    QWidget* colorToolbar;
    QToolButton* Command7;             // track colours
    QToolButton* Command8;             // clear the list
    QToolButton* Command5;             // colour selector
    QToolButton* Command4;             // open
    QToolButton* Command3;             // save

    // The RGB and HSL entry, in the order red, green, blue, hue,
    // saturation, lightness.
    std::array<QLineEdit*, 6> entryBoxes{};
    std::array<QScrollBar*, 6> entryBars{};
    std::array<QLabel*, 6> entryLabels{};
    QLineEdit *txtRed, *txtGreen, *txtBlue, *txtHue, *txtSat, *txtLum;
    QScrollBar *VSred, *VSgreen, *VSblue, *VShue, *VSsat, *VSlum;

    orv::OleColor currentColor() const;
    // Makes the colour current: TheColor, the "CURRENT" contrast, the
    // entry, the label, and with `collect` (and tracking on) the collection.
    void makeCurrent(orv::OleColor c, bool collect = false);
    void setCurrentColor(orv::OleColor c) { makeCurrent(c, false); }
    // The preview strip takes the colour and the label shows it.
    void ChangeColor(orv::OleColor c);
    // The label shows the colour in the format the tool state selects.
    void showLabel(orv::OleColor c);
    void printTitle();

    void ColorBlowup(orv::OleColor lColor);
    void loadselected();
    void unloadselected();
    // False when nothing was written (cancelled, refused or failed).
    bool SaveColors();
    void OpenColors();
    // The colour dialog; -1 when cancelled.
    std::int32_t PickColor();

    void txtRGB(orv::OleColor c) { entry_.txtRGB(c); }
    void txtRGB2(orv::OleColor c) { entry_.txtRGB2(c); }
    void UpdateColScrolls() { entry_.UpdateColScrolls(); }
    void UpdateHSLscrolls() { entry_.UpdateHSLscrolls(); }
    const ColorEntry& entry() const { return entry_; }
    // The RGB boxes' numbers (the colour-shift brush reads them).
    int entryNumber(int field) const { return entry_.number(field); }

    const ColorCollection& collection() const { return collection_; }
    bool SkipSavePrompt = false;

    // The toolbar's buttons.
    void Command7_Click();
    void Command8_Click();
    void Command5_Click();

    // The screen picks of the spectrum's moves and presses and the blow-up's
    // moves, each with its own LastPickPos.
    ScreenPick spectrumMovePick, spectrumPressPick, blowupMovePick;

signals:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // ColorEntryHost
    orv::OleColor previewColor() const override;
    void setPreviewColor(orv::OleColor c) override;
    void showCurrent(orv::OleColor c) override;
    void entryTextWritten(int field, const QString& text) override;
    void entryBarMoved(int field, int position) override;

    void buildEntry();
    void buildToolbar();
    void paintCurrent(orv::OleColor c);
    // Back to the current colour: blow-up hidden, preview and label.
    void resetPreview();
    void spectrumMove(int button, float x, float y);
    void spectrumDown(int button, float x, float y);
    void blowupMove();
    void blowupDown();
    void colorBoxMove(int button, float x, float y);
    void colorBoxDown(int button, float x, float y);
    void labelPress();
    void boxEdited(int field);

    ColorEntry entry_;
    ColorCollection collection_;
    bool mirroring_ = false;
};

} // namespace zuvov
