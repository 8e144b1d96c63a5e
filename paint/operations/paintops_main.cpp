// paintops: one Image-menu command on a picture file, run through the
// program's own command code on an offscreen image window, the result saved
// as a 24-bit BMP.
//
//   paintops COMMAND IN OUT [LEVEL]
//   paintops frame IN OUT STYLE WIDTH FRAMEWIDTH HIGHLIGHT SHADOW COLOUR OUTLINE INNERLINE
//   paintops borders IN OUT L T R B COLOUR
//   paintops resize IN OUT W H
//
// COMMAND: fliph flipv rot90 rot180 rot270 incred incgreen incblue redred
// redgreen redblue, or an effect by its list text in lower case (sharpen,
// blur, diffuse, greyscale, invert, brighter, darker, outline, emboss,
// pixelate) with LEVEL (default: the lowest of the effect's range).
// frame: the frames wizard answered with STYLE 0-6, the slider positions,
// COLOUR as &HBBGGRR (hex) and OUTLINE, INNERLINE as 0 or 1.
// borders: the Add borders dialog answered with the four widths (unlocked)
// and "Current Color" set to COLOUR. resize: the Resize dialog answered
// with the new size in pixels (unlocked).
// The peak resident size before and after the command goes to stderr.

#include "operations/frm_add_bord.h"
#include "operations/frm_bwiz.h"
#include "operations/frm_resize.h"
#include "operations/frm_filt_brow.h"
#include "operations/paint_operations.h"
#include "operations/pixel_effects.h"

#include "document/frm_image.h"
#include "document/main_window_services.h"
#include "document/tool_settings.h"
#include "document/tool_state.h"

#include "picture/picture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QFile>
#include <QListWidget>
#include <QSlider>

#include "controls/check.h"

#include <cstdio>
#include <map>
#include <vector>

namespace {

long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: paintops COMMAND IN OUT [LEVEL]\n"
                 "       paintops frame IN OUT STYLE WIDTH FRAMEWIDTH HIGHLIGHT SHADOW COLOUR OUTLINE INNERLINE\n"
                 "       paintops borders IN OUT L T R B COLOUR\n"
                 "       paintops resize IN OUT W H\n"
                 "  COMMAND: fliph flipv rot90 rot180 rot270 incred incgreen incblue redred redgreen redblue\n"
                 "           sharpen blur diffuse greyscale invert brighter darker outline emboss pixelate\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return usage();
    const QString command = args[1].toLower();
    // The frame command's answers to the wizard.
    std::vector<long> frame;
    if (command == QLatin1String("frame")) {
        if (args.size() != 12)
            return usage();
        for (int i = 4; i < 12; ++i) {
            QString t = args[i];
            int base = 10;
            if (i == 9) {
                t.remove(QRegularExpression(QStringLiteral("^(&[hH]|0[xX])")));
                base = 16;
            }
            bool ok = false;
            frame.push_back(t.toLong(&ok, base));
            if (!ok)
                return usage();
        }
    } else if (command == QLatin1String("borders") || command == QLatin1String("resize")) {
        const int want = command == QLatin1String("borders") ? 9 : 6;
        if (args.size() != want)
            return usage();
        for (int i = 4; i < want; ++i) {
            QString t = args[i];
            int base = 10;
            if (command == QLatin1String("borders") && i == 8) {
                t.remove(QRegularExpression(QStringLiteral("^(&[hH]|0[xX])")));
                base = 16;
            }
            bool ok = false;
            frame.push_back(t.toLong(&ok, base));
            if (!ok)
                return usage();
        }
    } else if (args.size() > 5) {
        return usage();
    }
    const bool borders = command == QLatin1String("borders"), resize = command == QLatin1String("resize");
    zuvov::DefaultToolSettings colours;
    if (borders) {
        colours.color = static_cast<orv::OleColor>(frame[4]) & 0xFFFFFFu;
        zuvov::setToolSettings(&colours);
    }
    using zuvov::ImageCommand;
    const std::map<QString, ImageCommand> commands = {
        {"fliph", ImageCommand::FlipH},          {"flipv", ImageCommand::FlipV},
        {"rot90", ImageCommand::Rotate90},       {"rot180", ImageCommand::Rotate180},
        {"rot270", ImageCommand::Rotate270},     {"incred", ImageCommand::IncreaseRed},
        {"incgreen", ImageCommand::IncreaseGreen}, {"incblue", ImageCommand::IncreaseBlue},
        {"redred", ImageCommand::ReduceRed},     {"redgreen", ImageCommand::ReduceGreen},
        {"redblue", ImageCommand::ReduceBlue},
    };
    int effect = -1;
    for (int i = 0; i < zuvov::kEffectCount; ++i)
        if (command == QString::fromLatin1(zuvov::effectName(i)).toLower())
            effect = i;
    const auto found = commands.find(command);
    if (found == commands.end() && effect < 0 && frame.empty() && !borders && !resize)
        return usage();
    bool levelOk = true;
    const int level = frame.empty() && args.size() == 5 ? args[4].toInt(&levelOk) : 0;
    if (!levelOk)
        return usage();

    QString error;
    const QImage picture = orv::picture::loadPicture(args[2], &error);
    if (picture.isNull()) {
        std::fprintf(stderr, "paintops: %s: %s\n", qPrintable(args[2]), qPrintable(error));
        return 1;
    }

    zuvov::StandaloneMainWindow main;
    zuvov::setMainWindowServices(&main);
    zuvov::PaintOperations ops;
    zuvov::setImageOperations(&ops);
    bool answered = true;
    ops.setModalRunner([&](QDialog& dialog) {
        if (auto* b = qobject_cast<zuvov::frmAddBord*>(&dialog)) {
            b->ChSym->setValue(0);
            b->txtLeft->setText(QString::number(frame[0]));
            b->txtTop->setText(QString::number(frame[1]));
            b->txtRight->setText(QString::number(frame[2]));
            b->txtBottom->setText(QString::number(frame[3]));
            b->Combo1->setCurrentIndex(5);
            b->cmdApply_Click();
            return;
        }
        if (auto* r = qobject_cast<zuvov::frmResize*>(&dialog)) {
            r->ChAspRatio->setValue(0);
            r->txtPXw->setText(QString::number(frame[0]));
            r->txtPXh->setText(QString::number(frame[1]));
            r->cmdOK_Click();
            if (r->isVisible() || zuvov::toolState().ResizeCancel)
                answered = false;
            return;
        }
        if (auto* wizard = qobject_cast<zuvov::frmBWiz*>(&dialog)) {
            const int style = static_cast<int>(frame[0]);
            wizard->BordList->setCurrentRow(style);
            wizard->SL1->setValue(static_cast<int>(frame[1]));
            wizard->SL2->setValue(static_cast<int>(style == 2 || style == 3 ? frame[2] : frame[3]));
            wizard->SL3->setValue(static_cast<int>(frame[4]));
            zuvov::toolState().BWizColor = static_cast<orv::OleColor>(frame[5]) & 0xFFFFFFu;
            wizard->hc->setBackColor(zuvov::toolState().BWizColor);
            wizard->Check1->setValue(frame[6] ? 1 : 0);
            wizard->Check1_Click();
            wizard->Check2->setValue(frame[7] ? 1 : 0);
            wizard->Check2_Click();
            wizard->cmdApply_Click();
            return;
        }
        auto* browser = qobject_cast<zuvov::frmFiltBrow*>(&dialog);
        if (!browser) {
            answered = false;
            dialog.reject();
            return;
        }
        browser->FiltList->setCurrentRow(effect);
        if (level > 0)
            browser->Slider1->setValue(level);
        browser->cmdApply_Click();
    });

    zuvov::frmImage* form = zuvov::NewImageWindowFor();
    if (!form)
        return 1;
    form->PicMerge->setPicture(picture.convertToFormat(QImage::Format_RGB32));
    zuvov::FitToPicture(*form);
    form->Picsize();
    form->Backup();

    // The peak from here on: loading the file had its own.
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
    }
    const long before = statusKb("VmRSS");
    const ImageCommand run = borders ? ImageCommand::AddBorders
        : resize                     ? ImageCommand::Resize
        : !frame.empty()             ? ImageCommand::BorderWiz
        : effect >= 0                ? ImageCommand::FiltBrow
                                     : found->second;
    ops.run(run, form);
    const long peak = statusKb("VmHWM");
    std::fprintf(stderr, "resident before the command: %ld kB\npeak resident: %ld kB\npicture: %lld kB\n", before,
                 peak, static_cast<long long>(picture.width()) * picture.height() * 4 / 1024);
    if (!answered)
        return 1;

    const auto written = orv::picture::savePicture(form->PicMerge->image(), args[3]);
    delete form;
    if (!written.ok) {
        std::fprintf(stderr, "paintops: %s: %s\n", qPrintable(args[3]), qPrintable(written.error));
        return 1;
    }
    return 0;
}
