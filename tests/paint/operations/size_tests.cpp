// Add borders, Resize image and Image properties.

#include "operations_fixture.h"

#include "operations/frm_add_bord.h"
#include "operations/frm_imgprops.h"
#include "operations/frm_resize.h"

#include "document/file_helpers.h"
#include "document/view_layout.h"

#include "controls/check.h"
#include "forms/ui_services.h"
#include "gdi/gdi.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

namespace zuvov::test {
namespace {

using orv::OleColor;
using orv::RGB;

// Checks the border, resize and properties dialogs and the halftone stretch, by their effect on
// pixels, window size and history. Most command tests store a lambda in answer_, which must be
// done before run(): run() brings up the dialog, the lambda fills in its boxes and presses a
// button, and the test then looks at the picture. Other tests build a dialog directly and watch
// its boxes change one another. The dialogs also take input from outside, such as the colour in
// settings_ and the rulers flag in toolState(). One test compares a command-line tool with
// ImageMagick.
class SizeTest : public OperationsTest {};

// ---- Add borders ----------------------------------------------------------------------

TEST_F(SizeTest, BordersDefaultsAndOneSidedRed)
{
    frmImage* f = picture(100, 80, 15, RGB(10, 20, 30));
    // The window is first made larger than the picture needs, so the size checked at the end shows
    // that the command fitted it again.
    restore(*f, 5000, 5000);
    const int states = f->history().count();
    answer_ = [](QDialog& d) {
        auto& b = dynamic_cast<frmAddBord&>(d);
        EXPECT_EQ(b.Combo1->currentText(), "White");
        for (QLineEdit* t : {b.txtTop, b.txtBottom, b.txtLeft, b.txtRight})
            EXPECT_EQ(t->text(), "1");
        EXPECT_EQ(b.ChSym->value(), 1);
        b.cmdApply_Click();
    };
    run(*f, ImageCommand::AddBorders);
    EXPECT_EQ(f->PicMerge->scaleWidth(), 102);
    EXPECT_EQ(f->PicMerge->scaleHeight(), 82);
    EXPECT_EQ(px(*f, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(px(*f, 101, 81), RGB(255, 255, 255));
    // One border pixel per side moves old pixel (0, 0) to (1, 1) and old pixel (99, 79) to (100,
    // 80), which leaves (101, 81) as the far corner of the border.
    EXPECT_EQ(px(*f, 1, 1), RGB(10, 20, 30));
    EXPECT_EQ(px(*f, 100, 80), RGB(10, 20, 30));
    // The selection is left on the old picture inside the border, so it starts at column 1 and is
    // still 100 wide.
    EXPECT_EQ(f->SelectLeft, 1);
    EXPECT_EQ(f->Selectwidth, 100);
    EXPECT_EQ(f->history().count(), states + 1);
    // A pixel counts 15 twips, and the window adds 120 across and 420 down: 102 * 15 + 120 = 1650
    // and 82 * 15 + 420 = 1650.
    EXPECT_DOUBLE_EQ(f->Width(), 102 * 15 + 120);
    EXPECT_DOUBLE_EQ(f->Height(), 82 * 15 + 420);

    frmImage* g = picture(100, 80, 15, RGB(10, 20, 30));
    answer_ = [](QDialog& d) {
        auto& b = dynamic_cast<frmAddBord&>(d);
        // The lock goes off before the widths are set, because while it is on, a width entered on
        // one side is carried to the other three.
        b.ChSym->setValue(0);
        b.txtLeft->setText("10");
        b.txtRight->setText("0");
        b.txtTop->setText("0");
        b.txtBottom->setText("5");
        b.Combo1->setCurrentIndex(2);
        b.cmdApply_Click();
    };
    run(*g, ImageCommand::AddBorders);
    EXPECT_EQ(g->PicMerge->scaleWidth(), 110);
    EXPECT_EQ(g->PicMerge->scaleHeight(), 85);
    // With 10 on the left, column 9 is the last red one and column 10 the first of the picture.
    // With 5 below, the picture keeps rows 0 to 79 and rows 80 to 84 are red.
    EXPECT_EQ(px(*g, 9, 40), RGB(255, 0, 0));
    EXPECT_EQ(px(*g, 10, 0), RGB(10, 20, 30));
    EXPECT_EQ(px(*g, 109, 79), RGB(10, 20, 30));
    EXPECT_EQ(px(*g, 50, 80), RGB(255, 0, 0));
}

TEST_F(SizeTest, BorderWidthsTypedClampedAndLocked)
{
    frmImage* f = picture(20, 20);
    frmAddBord b(f);
    b.show();
    b.txtTop->setFocus();
    b.txtTop->clear();
    // The x and the minus are dropped, and the remaining digits make 999, which is cut to the
    // largest width, 400.
    QTest::keyClicks(b.txtTop, "9x9-9");
    EXPECT_EQ(b.txtTop->text(), "400");
    // The scroll bar runs against the number: its value is 400 minus the width. A step down on the
    // bar is therefore a step up for the width.
    EXPECT_EQ(b.VSTop->value(), 0);
    // The lock is on when the dialog opens, so the other boxes receive the limited 400 and not the
    // 999 that was typed.
    for (QLineEdit* t : {b.txtBottom, b.txtLeft, b.txtRight})
        EXPECT_EQ(t->text(), "400");
    // The upper arrow at 400 and the lower at 0 do nothing.
    b.VSTop->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(b.txtTop->text(), "400");
    // Symmetrical: left 7 gives all 7; unlocked, right 3 changes only the right.
    b.txtLeft->clear();
    QTest::keyClicks(b.txtLeft, "7");
    for (QLineEdit* t : {b.txtTop, b.txtBottom, b.txtLeft, b.txtRight})
        EXPECT_EQ(t->text(), "7");
    b.ChSym->setValue(0);
    b.txtRight->clear();
    QTest::keyClicks(b.txtRight, "3");
    EXPECT_EQ(b.txtRight->text(), "3");
    EXPECT_EQ(b.txtLeft->text(), "7");
    b.VSLeft->setValue(400);
    EXPECT_EQ(b.txtLeft->text(), "0");
    b.VSLeft->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(b.txtLeft->text(), "0");
    // "Current Color" is read at OK; pasted text over 400 counts as 400.
    settings_.color = RGB(1, 2, 3);
    // The colour changes after this entry is chosen, so a dialog that read it at the moment of
    // choosing would paint (1, 2, 3).
    b.Combo1->setCurrentIndex(5);
    settings_.color = RGB(4, 5, 6);
    b.txtTop->setText("999");
    b.cmdApply_Click();
    // The bottom still holds the 7 from the locked entry, so 20 rows become 427.
    EXPECT_EQ(f->PicMerge->scaleHeight(), 20 + 400 + 7);
    EXPECT_EQ(px(*f, 0, 0), RGB(4, 5, 6));
}

TEST_F(SizeTest, BordersCloseBoxChangesNothingAndRefits)
{
    frmImage* f = picture(50, 40);
    restore(*f, 4000, 4000);
    const QImage before = image(*f);
    const int states = f->history().count();
    answer_ = [](QDialog& d) {
        // QDialog rejects on a close event only while it is visible, so it is shown before close()
        // stands in for the close box.
        d.show();
        d.close();
    };
    run(*f, ImageCommand::AddBorders);
    EXPECT_EQ(image(*f), before);
    EXPECT_EQ(f->history().count(), states);
    // Closing without applying still fits the window, from 4000 each way to 50 * 15 + 120 = 870 by
    // 40 * 15 + 420 = 1020.
    EXPECT_DOUBLE_EQ(f->Width(), 50 * 15 + 120);
    EXPECT_DOUBLE_EQ(f->Height(), 40 * 15 + 420);
}

// ---- Resize ---------------------------------------------------------------------------

class ResizeTest : public OperationsTest {
protected:
    // Returns with the dialog on screen instead of waiting for an answer, so a test can change
    // boxes and read them between steps. The size given here is what 100 percent refers to.
    std::unique_ptr<frmResize> dialog(int w = 640, int h = 480)
    {
        auto d = std::make_unique<frmResize>(w, h);
        d->open();
        d->show();
        return d;
    }
    // Sends the text key by key, so the dialog reacts to the short numbers on the way too: 320
    // passes through 3 and 32. setText() would put in the whole number at once.
    static void type(QLineEdit* box, const char* text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
    }
};

TEST_F(ResizeTest, OpensOnThePictureAndTheLockedWidthDrivesEverything)
{
    auto d = dialog();
    EXPECT_EQ(d->txtPXw->text(), "640");
    EXPECT_EQ(d->txtPXh->text(), "480");
    EXPECT_EQ(d->txtPCw->text(), "100");
    EXPECT_EQ(d->txtPCh->text(), "100");
    EXPECT_TRUE(d->Option1->isChecked());
    EXPECT_FALSE(d->txtPCw->isEnabled());
    EXPECT_EQ(d->ChAspRatio->value(), 1);
    type(d->txtPXw, "320");
    // The locked ratio is 640 / 480 = 4 / 3, so a width of 320 gives 240, and both are half of the
    // starting size.
    EXPECT_EQ(d->txtPXh->text(), "240");
    EXPECT_EQ(d->txtPCw->text(), "50");
    EXPECT_EQ(d->txtPCh->text(), "50");
    type(d->txtPXw, "5000");
    // A locked width stops at 2133, and its height is 2133 * 3 / 4 = 1599.75, rounded to 1600.
    EXPECT_EQ(d->txtPXw->text(), "2133");
    EXPECT_EQ(d->txtPXh->text(), "1600");
    // The upper arrow adds 1, and the height follows.
    type(d->txtPXw, "640");
    d->VSPXw->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(d->txtPXw->text(), "641");
    // 641 * 3 / 4 = 480.75, which rounds to 481.
    EXPECT_EQ(d->txtPXh->text(), "481");
    // Percentage 50 in the height box halves both.
    d->Option2->click();
    EXPECT_TRUE(d->txtPCh->isEnabled());
    EXPECT_FALSE(d->txtPXw->isEnabled());
    type(d->txtPCh, "50");
    EXPECT_EQ(d->txtPCw->text(), "50");
    // The pixel boxes are disabled now but still follow the percentage.
    EXPECT_EQ(d->txtPXw->text(), "320");
    EXPECT_EQ(d->txtPXh->text(), "240");
}

TEST_F(ResizeTest, UnlockedLengthCapFilterAndTheLimits)
{
    auto d = dialog();
    d->ChAspRatio->setValue(0);
    type(d->txtPXw, "320");
    // Without the lock a width changes its own percentage, 320 of 640, and leaves the height and
    // its percentage alone.
    EXPECT_EQ(d->txtPCw->text(), "50");
    EXPECT_EQ(d->txtPXh->text(), "480");
    EXPECT_EQ(d->txtPCh->text(), "100");
    // Locking: height = width / R, the height percentage the width's.
    d->ChAspRatio->setValue(1);
    d->ChAspRatio_Click();
    // R is still the starting ratio, 640 / 480, and not that of the unlocked 320 by 480, so 320 /
    // R = 240.
    EXPECT_EQ(d->txtPXh->text(), "240");
    EXPECT_EQ(d->txtPCh->text(), "50");
    // A fifth digit goes back to the last typed text; letters, "." and "-" never appear.
    type(d->txtPXw, "1234");
    // Length and size have different rules: a four-digit 5000 was cut to 2133 above, while a fifth
    // digit is undone.
    QTest::keyClicks(d->txtPXw, "5");
    EXPECT_EQ(d->txtPXw->text(), "1234");
    QTest::keyClicks(d->txtPXw, "a.-");
    EXPECT_EQ(d->txtPXw->text(), "1234");
    // OK at 2134 refuses, 2133 passes; 0 is too small.
    d->ChAspRatio->setValue(0);
    // With the lock off, a width over the limit can stay in the box, so OK has to catch it.
    d->txtPXw->setText("2134");
    d->cmdOK_Click();
    ASSERT_EQ(scripted_.messages.size(), 1u);
    EXPECT_EQ(scripted_.messages[0].text, "This size is much too big!");
    EXPECT_EQ(scripted_.messages[0].icon, orv::forms::MsgIcon::Critical);
    EXPECT_TRUE(d->isVisible());
    d->txtPXw->setText("0");
    d->cmdOK_Click();
    EXPECT_EQ(scripted_.messages.back().text, "This size is much too small!");
    EXPECT_TRUE(d->isVisible());
    d->txtPXw->setText("2133");
    d->cmdOK_Click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_FALSE(toolState().ResizeCancel);
    // The accepted width is handed over in twips: 2133 * 15 = 31995.
    EXPECT_EQ(toolState().ResizeWidth, 31995);
}

// Passes when each change returns. Pixels and percentages update each other, and a rounded
// percentage need not lead back to the same pixels (2 of 3 is 66.67 percent), so the exchange has
// to come to rest. Starting sizes from 1 to 2133 and entries up to 9999 give tiny, uneven and huge
// ratios.
TEST_F(ResizeTest, UnlockedExchangeEndsOverAGridOfSizes)
{
    for (int w : {1, 3, 7, 99, 640, 2133})
        for (int h : {1, 5, 333, 1999}) {
            auto d = dialog(w, h);
            d->ChAspRatio->setValue(0);
            for (int v : {1, 2, 9, 77, 1500, 9999}) {
                // The byte array is a temporary that lives until the end of this statement, long
                // enough for type() to use its pointer.
                type(d->txtPXw, QByteArray::number(v).constData());
                type(d->txtPXh, QByteArray::number(v).constData());
                d->VSPCw->triggerAction(QAbstractSlider::SliderSingleStepSub);
            }
        }
}

TEST_F(ResizeTest, CommandRefitsAndCancelChangesNothing)
{
    frmImage* f = picture(640, 480);
    restore(*f, 4000, 4000);
    const QImage before = image(*f);
    // Counted before both cancelled runs, so the one new state at the end belongs to the confirmed
    // run.
    const int states = f->history().count();
    answer_ = [](QDialog& d) { dynamic_cast<frmResize&>(d).cmdCancel_Click(); };
    run(*f, ImageCommand::Resize);
    answer_ = [](QDialog& d) {
        d.show();
        d.close();
    };
    run(*f, ImageCommand::Resize);
    EXPECT_EQ(image(*f), before);
    EXPECT_EQ(f->history().count(), states);
    toolState().RulersOn = true;
    answer_ = [](QDialog& d) {
        auto& r = dynamic_cast<frmResize&>(d);
        // The width goes in first because the ratio is locked when the dialog opens and the width
        // drives the height. The 200 entered last is what stands.
        r.txtPXw->setText("320");
        r.txtPXh->setText("200");
        r.cmdOK_Click();
    };
    run(*f, ImageCommand::Resize);
    // toolState() is not local to this test, so the rulers are switched off again as soon as the
    // command is done.
    toolState().RulersOn = false;
    EXPECT_EQ(f->PicMerge->scaleWidth(), 320);
    EXPECT_EQ(f->PicMerge->scaleHeight(), 200);
    EXPECT_EQ(f->history().count(), states + 1);
    EXPECT_DOUBLE_EQ(f->Width(), 320 * 15 + layout::kLeftRulerTwips + 120);
    EXPECT_DOUBLE_EQ(f->Height(), 200 * 15 + layout::kTopRulerTwips + 420);
}

TEST(HalftoneStretch, CheckerHalvedIsGreyAndDoublingRepeats)
{
    orv::gdi::Surface checker(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    // The fill colour lies outside the accepted range, so a pixel the stretch did not write would
    // be noticed.
    orv::gdi::Surface half(32, 24, RGB(9, 9, 9));
    orv::gdi::stretchBlt(half, 0, 0, 32, 24, checker, 0, 0, 64, 48, orv::gdi::SRCCOPY, orv::gdi::HALFTONE);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const int g = half.pixel(x, y) & 255;
            // Each new pixel covers a 2 by 2 block with two white and two black pixels. Their mean
            // is 127.5, and rounding either way is accepted.
            ASSERT_GE(g, 127);
            ASSERT_LE(g, 128);
            ASSERT_EQ(half.pixel(x, y), RGB(g, g, g));
        }
    // A third: every new pixel is the weighted mean of the area it covers.
    orv::gdi::Surface third(21, 16);
    orv::gdi::stretchBlt(third, 0, 0, 21, 16, checker, 0, 0, 64, 48, orv::gdi::SRCCOPY, orv::gdi::HALFTONE);
    // Column 10 covers source columns 30.48 to 33.52, where even and odd columns weigh 1.52 each,
    // so the mean is 127.5. Picking a single source pixel would give 0 or 255.
    EXPECT_NEAR(third.pixel(10, 8) & 255, 127.5, 30);
    orv::gdi::Surface twice(128, 96);
    orv::gdi::stretchBlt(twice, 0, 0, 128, 96, checker, 0, 0, 64, 48, orv::gdi::SRCCOPY, orv::gdi::HALFTONE);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(twice.pixel(x, y), checker.pixel(x / 2, y / 2));
}

// Resize and Add borders against ImageMagick.
TEST_F(ResizeTest, PaintopsMatchesConvert)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        GTEST_SKIP() << "convert is not installed";
    const QString dir = tempFolder();
    QImage photo(300, 200, QImage::Format_RGB32);
    // Slow waves make a smooth picture, on which different averaging methods come out close
    // together. The widest swing is 127 plus or minus 120, so each channel stays within 0 to 255.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            photo.setPixel(x, y,
                           qRgb(int(127 + 120 * std::sin(x / 17.0)), int(127 + 120 * std::cos(y / 13.0)),
                                int(127 + 100 * std::sin((x + y) / 23.0))));
    ASSERT_TRUE(photo.save(dir + "/photo.bmp"));
    // Gives the likeness of two pictures in decibels over blue, green and red, leaving out alpha.
    // The first picture's size bounds the loops, so both must have the same size.
    auto psnr = [&](const QString& a, const QString& b) {
        const QImage x(a), y(b);
        double se = 0;
        for (int j = 0; j < x.height(); ++j)
            for (int i = 0; i < x.width(); ++i) {
                const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
                for (int s : {0, 8, 16}) {
                    const double d = int((p >> s) & 255) - int((q >> s) & 255);
                    se += d * d;
                }
            }
        const double mse = se / (3.0 * x.width() * x.height());
        // Equal pictures would mean a division by zero, so they get 99. The limit of 40 used below
        // allows a mean squared error of about 6.5.
        return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    };
    const QString tool = QStringLiteral(ORVANE_TEST_BIN_DIR "/paintops");
    for (auto [w, h] : {std::pair{150, 100}, {100, 67}}) {
        const QString out = dir + "/r.bmp", ref = dir + "/r_ref.bmp";
        // Both sizes use the same file names, so a program that fails has to stop the test before
        // older results are compared.
        ASSERT_EQ(QProcess::execute(tool, {"resize", dir + "/photo.bmp", out, QString::number(w), QString::number(h)}), 0);
        // The exclamation mark makes convert take the size exactly. 100 by 67 is not quite 3 to 2
        // and would otherwise be adjusted.
        ASSERT_EQ(QProcess::execute(convert, {dir + "/photo.bmp", "-resize", QString("%1x%2!").arg(w).arg(h), "BMP3:" + ref}), 0);
        EXPECT_GE(psnr(out, ref), 40) << w;
    }
    ASSERT_EQ(QProcess::execute(tool, {"resize", dir + "/photo.bmp", dir + "/d.bmp", "600", "400"}), 0);
    // -sample repeats pixels without filtering, so here the two results can be compared for
    // equality.
    ASSERT_EQ(QProcess::execute(convert, {dir + "/photo.bmp", "-sample", "200%", "BMP3:" + dir + "/d_ref.bmp"}), 0);
    // QImage equality also looks at the pixel format, so both are brought to the same one first.
    EXPECT_EQ(QImage(dir + "/d.bmp").convertToFormat(QImage::Format_RGB32),
              QImage(dir + "/d_ref.bmp").convertToFormat(QImage::Format_RGB32));
    ASSERT_EQ(QProcess::execute(tool, {"borders", dir + "/photo.bmp", dir + "/b.bmp", "9", "9", "9", "9", "&H00FF00"}), 0);
    // lime is pure green, 00FF00, while plain green is a darker colour to convert.
    ASSERT_EQ(QProcess::execute(convert, {dir + "/photo.bmp", "-bordercolor", "lime", "-border", "9", "BMP3:" + dir + "/b_ref.bmp"}), 0);
    EXPECT_EQ(QImage(dir + "/b.bmp").convertToFormat(QImage::Format_RGB32),
              QImage(dir + "/b_ref.bmp").convertToFormat(QImage::Format_RGB32));
}

// ---- Image properties ------------------------------------------------------------------

TEST_F(SizeTest, PropertiesOfUnsavedAndSavedPictures)
{
    frmImgprops p;
    QImage img(640, 480, QImage::Format_RGB32);
    img.fill(qRgb(1, 2, 3));
    p.fill(img, QString());
    EXPECT_EQ(p.lblInfo[0]->text(), "Untitled.bmp");
    EXPECT_EQ(p.lblInfo[1]->text(), "Not saved");
    EXPECT_EQ(p.lblInfo[2]->text(), "Not saved");
    EXPECT_EQ(p.lblInfo[3]->text(), "480 pixels");
    EXPECT_EQ(p.lblInfo[4]->text(), "640 pixels");
    // The size is that of a 24-bit bitmap: 54 + 480 * 1920 = 921654 bytes, which divided by 1024
    // gives 900.05.
    EXPECT_EQ(p.lblInfo[5]->text(), " 900.05 Kb");
    // The longer side of the thumbnail gets 1215 twips and the other follows: 1215 * 480 / 640 =
    // 911.25.
    EXPECT_FLOAT_EQ(p.thumbWidthTwips, 1215);
    EXPECT_FLOAT_EQ(p.thumbHeightTwips, 911.25f);
    p.fill(QImage(300, 600, QImage::Format_RGB32), QString());
    EXPECT_FLOAT_EQ(p.thumbWidthTwips, 607.5f);
    EXPECT_FLOAT_EQ(p.thumbHeightTwips, 1215);

    const QString cat = tempFolder() + "/pics/cat.jpg";
    QDir().mkpath(tempFolder() + "/pics");
    QFile file(cat);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes are no picture. The path supplies the name, folder and file size, while the
    // image is passed in separately.
    file.write(QByteArray(3000, 'x'));
    file.close();
    p.fill(img, cat);
    EXPECT_EQ(p.lblInfo[0]->text(), "cat.jpg");
    EXPECT_EQ(p.lblInfo[1]->text(), tempFolder() + "/pics");
    // 3000 / 1024 = 2.9297, so the text is cut after two decimals, not rounded.
    EXPECT_EQ(p.lblInfo[2]->text(), " 2.92 Kb");
    QFile::remove(cat);
    p.fill(img, cat);
    EXPECT_EQ(p.lblInfo[2]->text(), "Not found");
    // A picture in the root folder names that folder, not an empty path.
    p.fill(img, QStringLiteral("/cat.jpg"));
    EXPECT_EQ(p.lblInfo[0]->text(), "cat.jpg");
    EXPECT_EQ(p.lblInfo[1]->text(), "/");
    // Three pixels take 9 bytes, and a bitmap row is filled up to a multiple of 4, which makes 12.
    EXPECT_EQ(bitmapFileSize(3, 2), 54 + 12 * 2);

    // Through the command: unsaved drawing shows in the thumbnail and the bitmap size.
    frmImage* f = picture(40, 20);
    // One column wider than the picture was opened, so the labels tell the current drawing from
    // the earlier size.
    f->PicMerge->setPicture(QImage(41, 20, QImage::Format_RGB32));
    answer_ = [](QDialog& d) {
        auto& q = dynamic_cast<frmImgprops&>(d);
        EXPECT_EQ(q.lblInfo[4]->text(), "41 pixels");
        EXPECT_EQ(q.lblInfo[5]->text(), SizeText(static_cast<std::int32_t>(bitmapFileSize(41, 20))));
        q.Command1->Click();
    };
    run(*f, ImageCommand::ImageProperties);
    // The checks inside answer_ run only if a dialog appears, so the count makes sure that they
    // did.
    EXPECT_EQ(dialogs_, 1);
}

} // namespace
} // namespace zuvov::test
