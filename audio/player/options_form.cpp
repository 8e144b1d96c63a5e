/*
 * Builds the options dialog and stores its choices in the settings file. The constructor creates
 * three boxes with a label beside each and connects the button to save; setBoxes loads the boxes.
 * save writes them together with the main window's equaliser and reverb controls, so one click
 * stores the settings of both windows.
 */
#include "options_form.h"

#include "check.h"
#include "form1.h"
#include "forms/ui_services.h"
#include "units/units.h"
#include "xpbs.h"
#include "xx.h"

#include <QLabel>
#include <QScrollBar>

namespace orv::player {

namespace {
QRect tw(int x, int y, int w, int h)
{
    return QRect(units::twipsToPixels(x), units::twipsToPixels(y), units::twipsToPixels(w), units::twipsToPixels(h));
}
} // namespace

Form5::Form5(Form1& main) : QDialog(&main), main_(main)
{
    setWindowTitle(QStringLiteral("Audio Orvane 1.3"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(units::twipsToPixels(4515), units::twipsToPixels(1275) + 12);
    setStyleSheet(QStringLiteral("QDialog { background: rgb(192, 192, 192); }"));
    const char* texts[3] = {"Block visualisations", "Block Equalizer/Reverb", "Use lower quality sound (less CPU)"};
    Check** boxes[3] = {&useVis, &useDX8, &usebad};
    const char* names[3] = {"useVis", "useDX8", "usebad"};
    // The pointers in boxes lead to the members, so the loop fills those in. Rows are 240 twips
    // apart (120, 360, 600), which leaves 840 for the button.
    for (int i = 0; i < 3; ++i) {
        *boxes[i] = new Check(this, QString::fromLatin1(names[i]));
        (*boxes[i])->setGeometry(tw(120, 120 + 240 * i, 200, 200));
        auto* l = new QLabel(QString::fromLatin1(texts[i]), this);
        l->setGeometry(tw(360, 120 + 240 * i, 4000, 220));
    }
    Command1 = new XpBs(this, QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Save"));
    Command1->setGeometry(tw(120, 840, 1455, 375));
    connect(Command1, &XpBs::Click, this, &Form5::save);
}

// The boxes block features, so useDX8 takes nodsp and useVis takes novis, unchanged in sense.
void Form5::setBoxes(long bad, long nodsp, long novis)
{
    usebad->setValue(qint32(bad));
    useDX8->setValue(qint32(nodsp));
    useVis->setValue(qint32(novis));
}

void Form5::save()
{
    xx::IniFile() = main_.settingsPath();
    const QString q = QStringLiteral("QVL2");
    bool ok = true;
    // IniPut stands before "&& ok", so later keys are still tried after a failure, while one
    // failure is enough to keep ok false.
    auto put = [&](const QString& key, long v) { ok = xx::IniPut(q, key, QString::number(v)) && ok; };
    for (int i = 0; i < 10; ++i)
        put(QStringLiteral("EQ%1").arg(i + 1), main_.Eq[i]->value());
    put(QStringLiteral("ReverbDelay"), main_.rvb[0]->value());
    put(QStringLiteral("ReverbStrength"), main_.rvb[1]->value());
    put(QStringLiteral("UseBad"), usebad->value());
    put(QStringLiteral("NODSP"), useDX8->value());
    put(QStringLiteral("NOVIS"), useVis->value());
    put(QStringLiteral("IsEQOn"), main_.EQOn->value());
    put(QStringLiteral("IsReverbOn"), main_.rvbon->value());
    if (ok)
        forms::msgBox(QStringLiteral("You'll need to restart Audio Orvane for the changes to take effect"),
                      forms::MsgButtons::OK, forms::MsgIcon::Information, QStringLiteral("Audio Orvane 1.3"));
    else
        forms::msgBox(QStringLiteral("The settings could not be saved."), forms::MsgButtons::OK,
                      forms::MsgIcon::Exclamation, QStringLiteral("Audio Orvane 1.3"));
    // Runs after a failed save too; the dialog is only hidden, so the boxes keep their values.
    hide();
}

} // namespace orv::player
