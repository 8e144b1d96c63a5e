/*
 * Works out and displays the facts about a picture and its file. The frmImage overload of fill
 * passes the merged picture and the file name to the other one, which sizes the thumbnail, reads
 * the file's details from disk and sets the labels. Everything is computed during fill, so a later
 * change to the picture or file shows only after another call.
 */
#include "operations/frm_imgprops.h"

#include "document/file_helpers.h"
#include "document/frm_image.h"
#include "document/main_window_services.h"

#include "forms/stretch_image.h"
#include "units/units.h"

#include <QFileInfo>
#include <QLabel>

namespace zuvov {

// 54 bytes of headers, then rows of 3 bytes a pixel, each padded to a multiple of 4. For 5 x 10
// pixels a row takes 15 bytes, padded to 16, and the file 54 + 160 = 214. The 3LL keeps the
// product in 64 bits.
long long bitmapFileSize(int w, int h)
{
    return 54 + ((3LL * w + 3) & ~3LL) * h;
}

frmImgprops::frmImgprops(QWidget* parent)
    : orv::ImageDialog(QString::fromLatin1(kProgramTitle), QSize(8880, 2025), parent)
{
    setObjectName(QStringLiteral("frmImgprops"));
    addLabel(QStringLiteral("Label3"), QStringLiteral("Original file size:"), 120, 120, 2085, 195);
    addLabel(QStringLiteral("Label4"), QStringLiteral("Image height:"), 120, 600, 2160, 195);
    addLabel(QStringLiteral("Label5"), QStringLiteral("Image width:"), 120, 840, 2220, 195);
    addLabel(QStringLiteral("Label1"), QStringLiteral("Title:"), 120, 1080, 2265, 195);
    addLabel(QStringLiteral("Label2"), QStringLiteral("Path:"), 120, 1320, 2055, 195);
    // In the order of lblInfo: name, folder, size on disk, height, width and size as a bitmap.
    // fill relies on this order.
    const struct {
        int left, top;
    } places[6] = {{2400, 1080}, {2400, 1320}, {2400, 120}, {2400, 600}, {2400, 840}, {2340, 360}};
    for (int i = 0; i < 6; ++i) {
        lblInfo[i] = addLabel(QStringLiteral("lblInfo(%1)").arg(i), QString(), places[i].left, places[i].top, 5000, 195);
        // Keeps adjustSize, called at the end of fill, from making a label lower than its designed
        // height.
        lblInfo[i]->setMinimumHeight(lblInfo[i]->height());
    }
    Image1 = new orv::forms::StretchImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setStretch(true);
    place(Image1, 7560, 120, 1215, 1215);
    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("OK"), 120, 1560, 2175, 375);
    setOkButton(Command1);
    connect(Command1, &orv::XpBs::Click, this, &QDialog::accept);
}

void frmImgprops::fill(frmImage& form) { fill(form.PicMerge->image(), form.AFCurfile); }

void frmImgprops::fill(const QImage& picture, const QString& file)
{
    const int W = picture.width(), H = picture.height();
    // The longer side gets the full 1215 twips and the other follows in proportion: 400 x 200
    // pixels give 1215 x 607.5 twips.
    if (H >= W) {
        thumbHeightTwips = 1215;
        thumbWidthTwips = static_cast<float>(W) / static_cast<float>(H) * 1215.0f;
    } else {
        thumbWidthTwips = 1215;
        thumbHeightTwips = static_cast<float>(H) / static_cast<float>(W) * 1215.0f;
    }
    // A very flat or narrow picture could round to no pixels at all, so each side is at least 1.
    Image1->setGeometry(orv::units::twipsToPixelsX(7560), orv::units::twipsToPixelsY(120),
                        std::max(1, orv::units::twipsToPixelsX(thumbWidthTwips)),
                        std::max(1, orv::units::twipsToPixelsY(thumbHeightTwips)));
    Image1->setPicture(picture);
    if (file.isEmpty()) {
        lblInfo[0]->setText(QStringLiteral("Untitled.bmp"));
        lblInfo[1]->setText(QStringLiteral("Not saved"));
        lblInfo[2]->setText(QStringLiteral("Not saved"));
    } else {
        lblInfo[0]->setText(FileNameOf(file));
        // The root folder has no text before its separator; it is shown as itself.
        const QString folder = FolderOf(file);
        lblInfo[1]->setText(folder.isEmpty() && file.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : folder);
        const QFileInfo info(file);
        // A path that names a folder also counts as not found.
        if (IsExistingFile(file) && info.isFile()) {
            const qint64 size = info.size();
            // The size is capped before it is narrowed to 32 bits; a file of 3 GB would otherwise
            // turn negative.
            lblInfo[2]->setText(SizeText(static_cast<std::int32_t>(std::min<qint64>(size, 0x7FFFFFFF))));
        } else {
            lblInfo[2]->setText(QStringLiteral("Not found"));
        }
    }
    const long long bytes = bitmapFileSize(W, H);
    lblInfo[5]->setText(SizeText(static_cast<std::int32_t>(std::min<long long>(bytes, 0x7FFFFFFF))));
    lblInfo[3]->setText(QString::number(H) + QStringLiteral(" pixels"));
    lblInfo[4]->setText(QString::number(W) + QStringLiteral(" pixels"));
    // Done last, when the texts are known, so that each label fits its own text.
    for (QLabel* l : lblInfo)
        l->adjustSize();
}

} // namespace zuvov
