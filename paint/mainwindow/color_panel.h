#pragma once
// The colour-box panel ColTB at the main window's right edge: its title
// strip with the close button, the progress bar of the image operations,
// the colour label, the preview strip, the current colour TheColor (the
// program's only store of it) with its "CURRENT" label and the white and
// black quick picks.

#include "color/color.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace orv {
class XpBs;
namespace forms {
class PictureBox;
}
}

namespace zuvov {

// The label texts: "HEX:#FF8000", "RGB: 255, 128, 0", "LONG: 33023".
QString HexText(orv::OleColor c);
QString RGBText(orv::OleColor c);
QString LongText(orv::OleColor c);
// The text of the label format that is on (hex, RGB, long tested in turn).
QString colorLabelText(orv::OleColor c, bool labelHex, bool labelRGB, bool labelLong);

class ColorPanel : public QWidget {
    Q_OBJECT
public:
    explicit ColorPanel(QWidget* parent = nullptr);

    orv::forms::PictureBox* Picture1;  // title strip
    orv::XpBs* Command2;               // its "X"
    QProgressBar* Pb;
    QWidget* ColorBox;
    QLabel* lblColor;
    orv::forms::PictureBox* Picture6;  // preview
    orv::forms::PictureBox* TheColor;  // the current colour
    QLabel* LblCurCol;
    orv::forms::PictureBox* Picture4;  // white quick pick
    orv::forms::PictureBox* Picture5;  // black quick pick

    orv::OleColor currentColor() const;
    // Make current: TheColor, the "CURRENT" contrast, the entry values and
    // the label.
    void setCurrentColor(orv::OleColor c);
    // The preview strip takes the colour and the label shows it.
    void ChangeColor(orv::OleColor c);
    // The label shows the colour in the format the tool state selects.
    void showLabel(orv::OleColor c);
    void printTitle();

    // The RGB entry's values (filled by txtRGB).
    int entryRed = 0, entryGreen = 0, entryBlue = 0;
    void txtRGB(orv::OleColor c);

signals:
    void closeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zuvov
