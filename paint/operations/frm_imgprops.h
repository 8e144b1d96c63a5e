#pragma once
// frmImgprops: facts about the active picture: a thumbnail, its file's name,
// folder and size on disk, its size as a bitmap file and its height and
// width. It changes nothing and writes no file.

#include "controls/image_dialog.h"

#include <QImage>

class QLabel;

namespace orv::forms {
class StretchImage;
}

namespace zuvov {

class frmImage;

// The size of the 24-bit BMP that File > Save writes for w x h pixels.
long long bitmapFileSize(int w, int h);

class frmImgprops : public orv::ImageDialog {
    Q_OBJECT
public:
    explicit frmImgprops(QWidget* parent = nullptr);

    // Fills the window from the image window.
    void fill(frmImage& form);
    void fill(const QImage& picture, const QString& file);

    QLabel* lblInfo[6];
    orv::forms::StretchImage* Image1;
    orv::XpBs* Command1;
    // The thumbnail's size in twips (single precision, as computed).
    float thumbWidthTwips = 0, thumbHeightTwips = 0;
};

} // namespace zuvov
