/*
 * Builds the conversion dialog and drives a Converter from it. open() takes the input, the target
 * buttons and the slider settle format and bitrate, and Command2_Click asks for an output name and
 * hands it all to converter_.convert(). The blocks_ timer then calls step() until it returns
 * false, while the callbacks set in the constructor bring texts, progress and the outcome back to
 * the controls. converter_.running() is the shared gate: while it is true, new input, a second
 * start and the text reset on activation are ignored.
 */
#include "form3.h"

#include "basic/basic.h"
#include "check.h"
#include "fonts.h"
#include "forms/ui_services.h"
#include "units/units.h"
#include "xpbs.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>

namespace orv::player {

namespace {

int px(int twips) { return units::twipsToPixels(twips); }

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, bool bold = false,
              Qt::Alignment align = Qt::AlignLeft)
{
    auto* l = new QLabel(text, parent);
    // Plain text keeps a file name with angle brackets from being read as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(classicFont(QStringLiteral("MS Sans Serif"), 8.25, bold));
    l->setAlignment(align | Qt::AlignVCenter);
    l->setGeometry(px(x), px(y), px(w), px(240));
    return l;
}

} // namespace

Form3::Form3(PlayerHost& host, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      host_(host), converter_(host)
{
    setWindowTitle(QStringLiteral("Audio Orvane 1.3"));
    setFixedSize(px(kWidthTwips), px(kHeightTwips));

    Inputlbl = label(this, QStringLiteral("Filename:"), 120, 120, 9090);
    // Each button passes its index on as the target number, so the order must match
    // convertTarget() and the numbers tested in Form_Activate and runFinished.
    for (int i = 0; i < kConvertTargets; ++i) {
        convtype[i] = new QRadioButton(QString::fromLatin1(convertTarget(i).caption), this);
        convtype[i]->setGeometry(px(120), px(720 + 240 * i), px(2400), px(240));
        connect(convtype[i], &QRadioButton::clicked, this, [this, i] { convtype_Click(i); });
    }
    bitratesld = new QSlider(Qt::Horizontal, this);
    bitratesld->setGeometry(px(4320), px(720), px(3975), px(630));
    bitratesld->setRange(1, 10);
    bitratesld->setValue(10);
    bitratesld->setTickPosition(QSlider::TicksBelow);
    curbit = label(this, QStringLiteral("320 kbps"), 8415, 960, 900);
    lolbl = label(this, QStringLiteral("32"), 4410, 1440, 600);
    hilbl = label(this, QStringLiteral("320"), 8040, 1440, 600);
    connect(bitratesld, &QSlider::valueChanged, this, [this] { bitratesld_Change(); });
    Check1 = new Check(this, QStringLiteral("Check1"));
    Check1->setCaption(QString());  // the label beside it carries the text
    Check1->setGeometry(px(4320), px(1680), px(255), px(240));
    Label3 = label(this, QStringLiteral("Add equalizer"), 4620, 1680, 2400);
    Check2 = new Check(this, QStringLiteral("Check2"));
    Check2->setCaption(QString());
    Check2->setGeometry(px(4320), px(1920), px(255), px(240));
    Label4 = label(this, QStringLiteral("Add reverb"), 4620, 1920, 2400);
    Command2 = new XpBs(this, QStringLiteral("Command2"));
    Command2->setCaption(QStringLiteral("Convert"));
    Command2->setGeometry(px(7200), px(2520), px(1935), px(375));
    connect(Command2, &XpBs::Click, this, &Form3::Command2_Click);
    Label1 = label(this, QStringLiteral("Converter status: Not busy"), 120, 3000, 6000, true);
    encProg = new QProgressBar(this);
    encProg->setGeometry(px(120), px(3240), px(9015), px(255));
    encProg->setTextVisible(false);
    encProg->setRange(0, 1000);
    Command1 = new XpBs(this, QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Abort"));
    Command1->setGeometry(px(7200), px(3600), px(1935), px(375));
    connect(Command1, &XpBs::Click, this, &Form3::Command1_Click);
    Label2 = label(this, QStringLiteral("0/0 [Position/Length]"), 120, 3600, 6960, false, Qt::AlignHCenter);
    Label5 = label(this, QStringLiteral("Process: -"), 120, 3840, 6960, false, Qt::AlignHCenter);
    // setChecked() emits no clicked signal, so convtype_Click does not run here; outputtype is
    // already 0 and the slider keeps its range of 1 to 10.
    convtype[0]->setChecked(true);

    converter_.status = [this](const QString& t) { Label1->setText(t); };
    converter_.positionText = [this](const QString& t) { Label2->setText(t); };
    converter_.processText = [this](const QString& t) { Label5->setText(t); };
    converter_.progress = [this](qint64 max, qint64 value) { setProgress(max, value); };
    converter_.finished = [this](Converter::Outcome o, int target) { runFinished(o, target); };
    // One block per turn of the event loop: the windows stay usable.
    blocks_.setInterval(0);
    connect(&blocks_, &QTimer::timeout, this, [this] {
        if (!converter_.step())
            blocks_.stop();
    });
    Form_Load();
}

Form3::~Form3()
{
    // Ends a run while the labels still exist: any callback from abort() writes to child widgets,
    // which QWidget deletes only after this body.
    blocks_.stop();
    converter_.abort();
}

void Form3::Form_Load()
{
    Label1->setText(QStringLiteral("Converter status: Not busy"));
    Label2->setText(QStringLiteral("0/0 [Position/Length]"));
    Label5->setText(QStringLiteral("Process: -"));
    Inputlbl->setText(QStringLiteral("Filename:") + inputx);
}

void Form3::Form_Activate()
{
    if (converter_.running())
        return;  // the running conversion's texts stay
    Label1->setText(QStringLiteral("Converter status: Not busy"));
    Label2->setText(QStringLiteral("0/0 [Position/Length]"));
    Label5->setText(QStringLiteral("Process: -"));
    // The encoders are looked for again at each activation outside a run: targets 1 and 2 need
    // lame, target 4 needs oggenc.
    const bool lame = !converter_.findEncoder(QStringLiteral("lame")).isEmpty();
    const bool oggenc = !converter_.findEncoder(QStringLiteral("oggenc")).isEmpty();
    convtype[1]->setEnabled(lame);
    convtype[2]->setEnabled(lame);
    convtype[4]->setEnabled(oggenc);
    Inputlbl->setText(inputx);
}

int Form3::bitrate() const { return bitratesld->value() * 32; }

void Form3::convtype_Click(int index)
{
    const ConvertTarget& t = convertTarget(index);
    // The range comes first because Qt moves a value outside it to the nearest end, and bitrate()
    // below must read the moved value. A slider at 10 given a maximum of 5 would show 160.
    bitratesld->setRange(t.sliderMin, t.sliderMax);
    lolbl->setText(QString::fromLatin1(t.lo));
    hilbl->setText(QString::fromLatin1(t.hi));
    curbit->setText(QString::number(bitrate()) + QStringLiteral("kbps"));
    outputtype = index;
}

void Form3::bitratesld_Change() { curbit->setText(QString::number(bitrate()) + QStringLiteral(" kbps")); }

void Form3::open(const ConvertInput& input)
{
    if (converter_.running())
        return;
    inputx = input.inputx;
    inputtype = input.inputtype;
    // 160 kbps: the step of the slider's 32 kbps that makes it.
    bitratesld->setValue(5);
    Check1->setValue(0);
    Check2->setValue(0);
    show();
    raise();
    activateWindow();
    // Called directly too, since a window that is already active gets no new activation event and
    // would keep the old file name.
    Form_Activate();
}

void Form3::Command2_Click()
{
    if (converter_.running())
        return;
    const ConvertTarget& t = convertTarget(outputtype);
    forms::FileDialogRequest req;
    req.kind = forms::FileDialogRequest::Save;
    req.filter = QString::fromLatin1(t.filter);
    const forms::FileDialogResult r = forms::ui().fileDialog(req);
    if (!r.accepted || r.fileName.isEmpty())
        return;
    // Disabled before convert(): should the run end inside that call, runFinished enables the
    // button again, and disabling it afterwards would leave it grey.
    Command2->setEnabled(false);
    // The guard turns null if the dialog is deleted during convert(), so blocks_ is not touched on
    // a dead object.
    QPointer<Form3> alive(this);
    const bool going = converter_.convert(outputtype, {inputx, inputtype}, bitrate(), r.fileName,
                                          Check1->value() == 1, Check2->value() == 1);
    if (alive && going)
        blocks_.start();
}

void Form3::Command1_Click()
{
    // Nothing runs: nothing to stop (the playing track goes on).
    if (!converter_.running())
        return;
    blocks_.stop();
    converter_.abort();
}

void Form3::unload()
{
    outputtype = 0;
    convtype[0]->setChecked(true);
    // Called by hand because setChecked() emits no clicked signal; it brings the range, the labels
    // and outputtype back in line with the button.
    convtype_Click(0);
    hide();
}

void Form3::setProgress(qint64 max, qint64 value)
{
    progressMax = max;
    progressValue = value;
    // Scaled to the bar's 0 to 1000, as QProgressBar holds an int and the counts are qint64:
    // 2500000 of 10000000 bytes gives 250. A max of zero shows an empty bar instead of dividing by
    // it.
    encProg->setValue(max > 0 ? int(value * 1000 / max) : 0);
}

void Form3::runFinished(Converter::Outcome outcome, int target)
{
    blocks_.stop();
    Command2->setEnabled(true);
    if (outcome == Converter::Outcome::Failed)
        return;  // the dialog stays open with its texts
    // Success with target 0, 3 or 5 also resets the choices. The other targets, which need an
    // external encoder, and any other outcome that gets here hide the dialog with its target kept.
    if (outcome == Converter::Outcome::Done && (target == 0 || target == 3 || target == 5))
        unload();
    else
        hide();
}

bool Form3::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void Form3::closeEvent(QCloseEvent* e)
{
    Command1_Click();
    e->accept();
    hide();
}

void registerConverter(PlayerHost& host, PlayerPlugins& plugins)
{
    // The hooks below share this pointer. It turns null when the main window deletes its child, so
    // a later use finds no dialog rather than a dangling one. The host is held by reference and
    // must outlive the hooks.
    auto form = std::make_shared<QPointer<Form3>>();
    auto get = [&host, form]() -> Form3* {
        if (!*form)
            *form = new Form3(host, host.mainWindow());
        return form->data();
    };
    plugins.convert = [get](PlayerHost&, const ConvertInput& in) { get()->open(in); };
    // Asking or aborting must not create the dialog, so these two test the pointer instead of
    // calling get().
    plugins.converting = [form] { return *form && (*form)->converter().running(); };
    plugins.abortConversion = [form] {
        if (*form)
            (*form)->Command1_Click();
    };
}

} // namespace orv::player
