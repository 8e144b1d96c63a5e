#pragma once
// frmText, the text tool's window: a line of text with its font, style,
// size, colour, underline and strikethrough, shown in the preview lblDisplay,
// which carries the whole choice. OK hands it to the active image window's
// floating label lbltext. Modeless and on top; created once, closing only
// hides it until the program ends.

#include "color/color.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace orv {
class Check;
class XpBs;
namespace forms {
class PictureBox;
}
}

namespace zuvov {

class frmImage;

class frmText : public QDialog {
    Q_OBJECT
public:
    // `target` gives the active image window at OK (nullptr: none).
    explicit frmText(std::function<frmImage*()> target, QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QComboBox* ComboFont;
    QComboBox* ComboStyle;
    QComboBox* ComboSize;
    orv::forms::PictureBox* picFontcol;
    orv::XpBs* Command1;          // "..."
    orv::Check* chkStrikeTh;
    orv::Check* chkUnderlined;
    QLineEdit* rtftext;
    QWidget *Line1, *Line2, *Line3, *Line4;
    QLabel* lblDisplay;
    orv::XpBs* Command2;          // "OK"

    // Shows the window (the first time: on top, first font, "Bold", "8").
    void showText();
    bool created() const { return created_; }

    void ComboFont_Click();
    void ComboStyle_Click();
    void ComboSize_Click();
    void chkStrikeTh_Click();
    void chkUnderlined_Click();
    void rtftext_Change();
    void Command1_Click();
    void Command2_Click();

    // The preview's size in points.
    double previewPoints() const { return points_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Form_Load();
    void setPreviewFont(const std::function<void(QFont&)>& change);

    std::function<frmImage*()> target_;
    QImage background_;
    QStringList fonts_;
    double points_ = 8;
    bool created_ = false;
};

} // namespace zuvov
