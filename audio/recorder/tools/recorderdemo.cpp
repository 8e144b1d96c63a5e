// recorderdemo [--device TEXT --file PATH [--effects MASK] --seconds S]
// Shows the recorder window alone. With the options it clicks as a user
// would: the first device whose name contains TEXT, PATH as the save
// dialog's answer, the effect boxes of MASK, Start, and Stop after S
// seconds; then it closes the window and exits 0. A message box on the
// way is printed to standard error and ends the run with exit 2.

#include "forms/ui_services.h"
#include "recorder/form_sound_rec.h"
#include "xpbs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

using namespace orv;

namespace {

// Message boxes end the run; everything else is the real thing.
class DemoServices : public forms::QtUiServices {
public:
    forms::MsgAnswer messageBox(const forms::MessageRequest& r) override
    {
        std::fprintf(stderr, "recorderdemo: %s\n", r.text.toLocal8Bit().constData());
        std::fflush(stderr);
        ::_Exit(2);
    }
    forms::FileDialogResult fileDialog(const forms::FileDialogRequest& r) override
    {
        if (file.isEmpty())
            return forms::QtUiServices::fileDialog(r);
        forms::FileDialogResult res;
        res.accepted = true;
        res.fileName = file;
        res.fileNames = {file};
        return res;
    }
    QString file;
};

int usage()
{
    std::fprintf(stderr, "usage: recorderdemo [--device TEXT --file PATH [--effects MASK] --seconds S]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("audioorvane"));
    forms::setProgramTitle(QStringLiteral("Audio Orvane 1.3"));
    QString device, file;
    int effects = 0;
    double seconds = -1;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return usage();
        bool ok = true;
        if (a == QLatin1String("--device"))
            device = args[++i];
        else if (a == QLatin1String("--file"))
            file = args[++i];
        else if (a == QLatin1String("--effects"))
            effects = args[++i].toInt(&ok);
        else if (a == QLatin1String("--seconds"))
            seconds = args[++i].toDouble(&ok);
        else
            return usage();
        if (!ok || effects < 0 || effects > 15)
            return usage();
    }
    const bool scripted = !device.isEmpty() || !file.isEmpty() || seconds >= 0;
    if (scripted && (device.isEmpty() || file.isEmpty() || seconds < 0))
        return usage();

    DemoServices services;
    if (scripted) {
        services.file = file;
        forms::setUiServices(&services);
    }
    auto* form = new recorder::FormSoundRec;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    if (!scripted)
        return app.exec();

    QTimer::singleShot(0, form, [&, form] {
        int index = -1;
        for (int i = 0; i < form->cboDev->count(); ++i)
            if (form->cboDev->itemText(i).contains(device)) {
                index = i;
                break;
            }
        if (index < 0) {
            std::fprintf(stderr, "recorderdemo: no device contains \"%s\"\n", device.toLocal8Bit().constData());
            ::_Exit(2);
        }
        form->cboDev->setCurrentIndex(index);
        form->cboDevClick(index);
        form->cmdBrowseClick();
        for (int i = 0; i < 4; ++i)
            if (effects & (1 << i)) {
                form->chkFX[i]->setChecked(true);
                form->chkFXClick(i);
            }
        form->cmdDoClick();
        QTimer::singleShot(int(seconds * 1000), form, [form] {
            form->cmdDoClick();
            form->close();
        });
    });
    return app.exec();
}
