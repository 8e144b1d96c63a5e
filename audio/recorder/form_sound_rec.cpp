/*
 * Builds the recorder window and runs a recording from it. Starting checks the input, opens the
 * encoder, sets up the effects and only then starts the recorder; stopping halts the recorder
 * before it closes the encoder. Each recorded block comes to gotData, which copies it into copy_,
 * applies the effects there and hands the result to the encoder. A timer reads the same copy_ to
 * draw the spectrum, waveform and level bars, so the display shows the sound with its effects.
 * Rate and channel count go alike to encoder, effects and recorder.
 */
#include "recorder/form_sound_rec.h"

#include "basic/basic.h"
#include "fonts.h"
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "recorder/draw.h"
#include "recorder/form_sound_rec_opt.h"
#include "recorder/recorder_error.h"
#include "units/units.h"
#include "xpbs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <cstdlib>

namespace orv::recorder {

namespace {

const QString kTitle = QStringLiteral("Audio Orvane 1.3");

// Layout figures in this code are twips, 1440 to the inch, and are turned into pixels here and in
// py.
int px(int twips) { return units::twipsToPixelsX(twips); }
int py(int twips) { return units::twipsToPixelsY(twips); }

// Returns the widget so that creating and placing fit in one expression. With width 0 the widget
// keeps its size and height is ignored.
template <class W>
W* place(W* w, int x, int y, int width = 0, int height = 0)
{
    w->move(px(x), py(y));
    if (width > 0)
        w->resize(px(width), py(height));
    return w;
}

// Sized to its text first, because place is called without a width and leaves the size alone.
QLabel* label(QWidget* parent, const QString& text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    return place(l, x, y);
}

// The colour has red in its lowest byte, while a style sheet wants red first: 0x00FAF5EE becomes
// #eef5fa. Padding to two digits keeps a small component from shortening the colour. The QGroupBox
// selector keeps the background off the labels and boxes inside.
QString backStyle(std::uint32_t bgr)
{
    return QStringLiteral("QGroupBox { background-color: #%1%2%3; }")
        .arg(bgr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((bgr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

XpBs* button(QWidget* parent, const QString& caption, int x, int y, int w, int h)
{
    auto* b = new XpBs(parent);
    b->setButtonStyle(3);
    b->setFont(classicFont(QStringLiteral("Tahoma"), 8.25));
    b->setCaption(caption);
    return place(b, x, y, w, h);
}

forms::PictureBox* picture(QWidget* parent, int x, int y, int w, int h)
{
    auto* p = new forms::PictureBox(parent);
    p->setBackColor(0);
    return place(p, x, y, w, h);
}

} // namespace

FormSoundRec::FormSoundRec(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(kTitle);
    setFont(classicFont(QStringLiteral("Tahoma"), 8.25));
    // Loading, step 1.
    smoothL_.SmoothNew(3);
    smoothR_.SmoothNew(3);
    // Both exist before the widgets are filled, since the device list and the format text are read
    // from them.
    recorder_ = std::make_unique<WaveInRecorder>();
    encoder_ = std::make_unique<EncoderWAV>();
    connect(recorder_.get(), &WaveInRecorder::GotData, this,
            [this](std::vector<std::int16_t>& s, std::int32_t n) { gotData(s, n); });

    frmInp = place(new QGroupBox(QStringLiteral("Input"), this), 120, 120, 5055, 1185);
    frmInp->setStyleSheet(backStyle(0x00FAF5EE));
    label(frmInp, QStringLiteral("Device:"), 120, 345);
    cboDev = place(new QComboBox(frmInp), 840, 300, 4095, 315);
    label(frmInp, QStringLiteral("Line:"), 120, 720);
    // A child of the window, not of the Input frame, though it lies over it: 960, 845 is 840, 725
    // inside the frame. Disabling the frame therefore does not disable this list.
    cboRecLine = place(new QComboBox(this), 960, 845, 4095, 315);

    frmOut = place(new QGroupBox(QStringLiteral("Output"), this), 120, 1320, 5055, 1545);
    frmOut->setStyleSheet(backStyle(0x00F7F0E6));
    auto* picOutXP = place(new QWidget(frmOut), 75, 225, 4920, 1230);
    txtFile = place(new QLineEdit(picOutXP), 40, 75, 4290, 285);
    txtFile->setReadOnly(true);
    cmdBrowse = button(picOutXP, QStringLiteral("..."), 4370, 90, 495, 255);
    label(picOutXP, QStringLiteral("Sample rate:"), 40, 510);
    cboSamplerate = place(new QComboBox(picOutXP), 1320, 450, 1290, 315);
    cboSamplerate->setEditable(true);
    cboSamplerate->addItems({QStringLiteral("44100"), QStringLiteral("22050"), QStringLiteral("11025"),
                             QStringLiteral("8000")});
    // A typed rate is used but not added to the list.
    cboSamplerate->setInsertPolicy(QComboBox::NoInsert);
    cboSamplerate->lineEdit()->installEventFilter(this);
    chkStereo = place(new QCheckBox(QStringLiteral("Stereo"), picOutXP), 2720, 495, 1605, 240);
    label(picOutXP, QStringLiteral("WAV format:"), 40, 930);
    txtWAVFmt = place(new QLineEdit(picOutXP), 1320, 900, 3000, 285);
    txtWAVFmt->setReadOnly(true);
    cmdSelFmt = button(picOutXP, QStringLiteral("..."), 4370, 900, 495, 255);

    cmdDo = button(this, QStringLiteral("Start recording"), 3480, 2970, 1695, 330);
    picFreq = picture(this, 120, 3000, 1545, 325);
    picAmpl = picture(this, 1800, 3000, 1545, 325);
    label(this, QStringLiteral("Left channel:"), 120, 3420);
    picVUL = picture(this, 1350, 3390, 3810, 315);
    label(this, QStringLiteral("Right channel:"), 120, 3750);
    picVUR = picture(this, 1350, 3720, 3810, 315);

    frmEffects = place(new QGroupBox(QStringLiteral("Effects"), this), 120, 4080, 5085, 855);
    frmEffects->setStyleSheet(backStyle(0x00F5ECDE));
    const char* fx[4] = {"Echo", "Phase shift", "Amplifier", "Equalizer"};
    const int fxPlace[4][2] = {{120, 240}, {120, 480}, {2040, 240}, {2040, 480}};
    // The order matters: chkFXClick turns index i into the bit 1 << i, which has to match the
    // Effect values 1, 2, 4 and 8 of clsDSP.
    for (int i = 0; i < 4; ++i) {
        chkFX[i] = place(new QCheckBox(QString::fromLatin1(fx[i]), frmEffects), fxPlace[i][0], fxPlace[i][1]);
        chkFX[i]->adjustSize();
        connect(chkFX[i], &QCheckBox::clicked, this, [this, i] { chkFXClick(i); });
    }
    cmdFXOpts = button(frmEffects, QStringLiteral("Settings"), 3600, 240, 1335, 315);

    // The volume slider lies beyond the window's right edge: unseen, but
    // it follows every line and sets its volume.
    label(this, QStringLiteral("Volume:"), 8400, 2040);
    sldVol = place(new QSlider(Qt::Horizontal, this), 9120, 2040, 3090, 345);
    sldVol->setRange(0, 65535);
    sldVol->setPageStep(2000);
    sldVol->setSingleStep(1);
    sldVol->setTickPosition(QSlider::NoTicks);
    lblVolPer = label(this, QStringLiteral("100%"), 12240, 2040);
    lblVolPer->setAlignment(Qt::AlignRight);

    sbar = new QStatusBar(this);
    sbar->setSizeGripEnabled(false);
    const char* texts[3] = {"Size: 0 bytes", "Length: 0:00", "Welcome to sound recorder"};
    for (int i = 0; i < 3; ++i) {
        panels[i] = new QLabel(QString::fromLatin1(texts[i]), sbar);
        // Only the last panel stretches, so messages get the spare width.
        sbar->addWidget(panels[i], i == 2 ? 1 : 0);
    }
    // 5265 across outside, less a fixed single border's 90; down to the
    // status bar's place and its height.
    setFixedSize(px(5265 - 90), py(5010 + 270));
    sbar->setGeometry(0, py(5010), width(), height() - py(5010));

    // The activated and clicked signals come from the user's actions only, so setting the rate and
    // the stereo box below opens no format chooser. The slider's valueChanged also fires when code
    // sets the value.
    connect(cboDev, &QComboBox::activated, this, &FormSoundRec::cboDevClick);
    connect(cboRecLine, &QComboBox::activated, this, &FormSoundRec::cboRecLineClick);
    connect(sldVol, &QSlider::valueChanged, this, &FormSoundRec::volumeChanged);
    connect(cboSamplerate, &QComboBox::activated, this, &FormSoundRec::cboSamplerateClick);
    connect(chkStereo, &QCheckBox::clicked, this, &FormSoundRec::chkStereoClick);
    connect(cmdSelFmt, &XpBs::Click, this, &FormSoundRec::cmdSelFmtClick);
    connect(cmdFXOpts, &XpBs::Click, this, &FormSoundRec::cmdFXOptsClick);
    connect(cmdBrowse, &XpBs::Click, this, &FormSoundRec::cmdBrowseClick);
    connect(cmdDo, &XpBs::Click, this, &FormSoundRec::cmdDoClick);

    // Loading, steps 2 to 6.
    cboSamplerate->setCurrentIndex(0);
    chkStereo->setChecked(true);
    // Silence to draw until the first block arrives.
    copy_.assign(1024, 0);
    loaded_ = true;
    showFormat();
    const std::int32_t n = recorder_->DeviceCount();
    for (std::int32_t i = 0; i < n; ++i)
        cboDev->addItem(QString::fromStdString(recorder_->DeviceName(i)));
    // A combo box selects its first item by itself when filled. That device was not selected in
    // the recorder, so the choice is cleared, and cmdDoClick refuses to start while the index is
    // below 0.
    cboDev->setCurrentIndex(-1);
    if (n == 0)
        panels[2]->setText(QStringLiteral("No recording device found"));
    // The same rate and channel count as the controls show at first, so that the effects are set
    // up before a recording.
    dsp_.setSamplerate(44100);
    dsp_.setChannels(2);

    tmrVis = new QTimer(this);
    // 25 ms gives at most 40 redraws a second.
    tmrVis->setInterval(25);
    connect(tmrVis, &QTimer::timeout, this, &FormSoundRec::tmrVisTimer);
    tmrVis->start();

    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Covers deletion without a close event. The recorder goes before the encoder because its
// callback, gotData, uses the encoder.
FormSoundRec::~FormSoundRec()
{
    if (recorder_ && recorder_->IsRecording())
        stopRecording();
    recorder_.reset();
    encoder_.reset();
}

void FormSoundRec::message(const QString& text)
{
    forms::ui().messageBox({text, kTitle, forms::MsgIcon::Exclamation, forms::MsgButtons::OK, 1});
}

// The old lines are cleared first, so a device that cannot be selected leaves the list empty.
void FormSoundRec::cboDevClick(int index)
{
    cboRecLine->clear();
    if (recorder_->SelectDevice(index))
        fillLines();
    else
        message(QStringLiteral("Couldn't select device"));
}

void FormSoundRec::fillLines()
{
    const std::int32_t n = recorder_->MixerLineCount();
    for (std::int32_t i = 0; i < n; ++i)
        cboRecLine->addItem(QString::fromStdString(recorder_->MixerLineName(i)));
    const std::int32_t sel = recorder_->SelectedMixerLine();
    cboRecLine->setCurrentIndex(sel);
    // Setting the index from code does not emit activated, so the handler is called directly to
    // select the line and show its volume.
    cboRecLineClick(sel);
}

void FormSoundRec::cboRecLineClick(int index)
{
    if (!recorder_->SelectMixerLine(index))
        message(QStringLiteral("Couldn't select mixer line"));
    const std::int32_t v = recorder_->MixerLineVolume();
    if (sldVol->value() != v) {
        // Without the blocker, setValue would run volumeChanged and write the volume back to the
        // line that it was just read from.
        QSignalBlocker block(sldVol);
        sldVol->setValue(v);
    }
    // The line keeps its volume: the routine only shows the percentage here.
    lblVolPer->setText(QString::number(std::int64_t(double(sldVol->value()) / sldVol->maximum() * 100)) +
                       QStringLiteral("%"));
}

// Runs when the slider moves. The percentage is cut, not rounded: 65534 of 65535 is 99.998 and
// shows as 99%, so 100% means the very top.
void FormSoundRec::volumeChanged()
{
    recorder_->setMixerLineVolume(sldVol->value());
    lblVolPer->setText(QString::number(std::int64_t(double(sldVol->value()) / sldVol->maximum() * 100)) +
                       QStringLiteral("%"));
}

// Tells the user about a bad rate and leaves the argument unset, so callers must stop on false.
// The range lies within the 1 to 96000 that clsDSP accepts, so setSamplerate does not raise an
// error for a rate that passed.
bool FormSoundRec::readRate(std::int32_t& rate)
{
    bool ok = false;
    const int r = cboSamplerate->currentText().trimmed().toInt(&ok);
    if (!ok || r < 8000 || r > 96000) {
        message(QStringLiteral("The sample rate must be a number from 8000 to 96000."));
        return false;
    }
    rate = r;
    return true;
}

// Before any choice this reads "PCM - 44.1 kHz 16 Bit Stereo", from the encoder's defaults.
void FormSoundRec::showFormat()
{
    txtWAVFmt->setText(QString::fromStdString(encoder_->FormatTag() + " - " + encoder_->FormatID()));
}

// A cancelled chooser leaves the encoder's format as it was, so the result needs no check.
// SelectFormat raises an error while a file is open; the Output frame, which holds this button, is
// disabled during a recording.
void FormSoundRec::cmdSelFmtClick()
{
    std::int32_t rate;
    if (!readRate(rate))
        return;
    encoder_->SelectFormat(rate, chkStereo->isChecked() ? 2 : 1, this, QStringLiteral("Select format"));
    showFormat();
}

void FormSoundRec::cboSamplerateClick()
{
    if (!loaded_)
        return;
    cmdSelFmtClick();
    std::int32_t rate;
    bool ok = false;
    // Read again without a message, because cmdSelFmtClick has already reported a bad rate.
    // cmdDoClick sets the rate once more from the text, which covers one that was typed and not
    // picked.
    rate = cboSamplerate->currentText().trimmed().toInt(&ok);
    if (ok && rate >= 8000 && rate <= 96000)
        dsp_.setSamplerate(rate);
}

// The effects take the new channel count even when the chooser is cancelled.
void FormSoundRec::chkStereoClick()
{
    if (!loaded_)
        return;
    cmdSelFmtClick();
    dsp_.setChannels(chkStereo->isChecked() ? 2 : 1);
}

// Lets only Backspace and digits through to the rate box; returning true swallows the key. Five
// digits are enough for 96000, so a sixth is refused. Text that arrives without key presses is
// left for readRate to check.
bool FormSoundRec::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cboSamplerate->lineEdit() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Backspace)
            return false;
        const QString t = k->text();
        const bool digit = t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9');
        if (!digit || cboSamplerate->lineEdit()->text().size() >= 5)
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

// Changes one bit and keeps the others: ticking index 2 turns a mask of 1 into 5, and unticking it
// gives 1 again.
void FormSoundRec::chkFXClick(int index)
{
    const std::int32_t bit = 1 << index;
    std::int32_t used = dsp_.EffectsUsed();
    used = chkFX[index]->isChecked() ? (used | bit) : (used & ~bit);
    dsp_.setEffectsUsed(used);
}

void FormSoundRec::cmdFXOptsClick() { FormSoundRecOpt::ShowEx(dsp_, this); }

void FormSoundRec::cmdBrowseClick()
{
    forms::FileDialogRequest r;
    r.kind = forms::FileDialogRequest::Save;
    r.title = QStringLiteral("Save as");
    r.filter = QStringLiteral("WAV|*.") + QString::fromStdString(EncoderWAV::Encoder_Extension());
    r.overwritePrompt = true;
    const forms::FileDialogResult res = forms::ui().fileDialog(r);
    if (!res.accepted || res.fileName.isEmpty())
        return;
    QString name = res.fileName;
    // The test ignores case, so "take.WAV" stays as it is and "take" becomes "take.wav". The file
    // box is read-only, so a name cannot be typed there past this step.
    if (name.right(4).toLower() != QStringLiteral(".wav")) {
        name += QStringLiteral(".wav");
        // The dialog asked about the name as typed; ask again for the name
        // that will be written.
        if (QFileInfo::exists(name)) {
            forms::MessageRequest q{name + QStringLiteral(" already exists.\nDo you want to replace it?"), kTitle,
                                    forms::MsgIcon::Exclamation, forms::MsgButtons::YesNo, 2};
            if (forms::ui().messageBox(q) != forms::MsgAnswer::Yes)
                return;
        }
    }
    txtFile->setText(name);
}

// The Output frame holds the file name, rate, stereo box and format, so none of them can be
// changed by the user while a recording depends on them. The effects and the line list stay
// usable.
void FormSoundRec::setIdle(bool idle)
{
    cmdDo->setCaption(idle ? QStringLiteral("Start recording") : QStringLiteral("Stop recording"));
    frmInp->setEnabled(idle);
    frmOut->setEnabled(idle);
}

// Starts or stops, depending on the recorder's state. The checks that need no file come first, so
// a missing name, device or valid rate does not touch the disk.
void FormSoundRec::cmdDoClick()
{
    if (recorder_->IsRecording()) {
        stopRecording();
        return;
    }
    if (txtFile->text().isEmpty()) {
        message(QStringLiteral("Output file is missing"));
        return;
    }
    if (cboDev->currentIndex() < 0) {
        message(QStringLiteral("No device selected"));
        return;
    }
    std::int32_t rate;
    if (!readRate(rate))
        return;
    const std::int16_t channels = chkStereo->isChecked() ? 2 : 1;
    // Source bytes per second, from which the length is worked out: 44100 in stereo gives 176400.
    // Two bytes make a sample.
    byteRate_ = std::int64_t(rate) * channels * 2;
    // A writer left open by an earlier failed start is finished first.
    if (encoder_->isOpen())
        encoder_->Encoder_EncoderClose();
    // Opened before the recorder starts, because gotData drops blocks while no file is open.
    if (encoder_->Encoder_EncoderInit(rate, channels, txtFile->text().toStdString()) != 0) {
        byteRate_ = 0;
        message(QStringLiteral("Could not initialize encoder"));
        return;
    }
    dsp_.setSamplerate(rate);
    dsp_.setChannels(channels);
    // Zeroed before the start, so that the first block is counted.
    recordedBytes_ = 0;
    if (!recorder_->StartRecord(rate, channels)) {
        // Nothing was recorded: the new file goes again.
        encoder_->Encoder_EncoderClose();
        QFile::remove(txtFile->text());
        byteRate_ = 0;
        message(QStringLiteral("Could not start recording"));
        return;
    }
    setIdle(false);
}

// Closing flushes the held bytes and writes the header, so the recorder has to stop first. The
// encoder may already be closed, which counts as success.
void FormSoundRec::stopRecording()
{
    recorder_->StopRecord();
    const std::int32_t status = encoder_->isOpen() ? encoder_->Encoder_EncoderClose() : 0;
    recordedBytes_ = 0;
    byteRate_ = 0;
    setIdle(true);
    if (status == EncoderWAV::WriteFailed)
        message(QStringLiteral("Write error (mabye no disk space left)"));
}

// Works on a copy, so the recorder's own samples stay unchanged and the timer has the latest block
// to draw. The effects run before the recording check, so the copy is processed even when nothing
// is to be written.
void FormSoundRec::gotData(std::vector<std::int16_t>& samples, std::int32_t bytes)
{
    if (copy_.size() != samples.size())
        copy_.resize(samples.size());
    std::copy(samples.begin(), samples.end(), copy_.begin());
    dsp_.ProcessSamples(copy_);
    if (!recorder_->IsRecording() || !encoder_->isOpen())
        return;
    // Counts source bytes, not bytes in the file, to match byteRate_; a compressed format would
    // otherwise give a wrong length.
    recordedBytes_ += bytes;
    std::int32_t used = 0;
    const std::int32_t status = encoder_->Encoder_Encode(copy_.data(), bytes, used);
    if (status == EncoderWAV::WriteFailed) {
        // Stops before the message, so that the recording does not run on while the box is up.
        stopRecording();
        message(QStringLiteral("Write error (mabye no disk space left)"));
    } else if (status == EncoderWAV::ConvertFailed) {
        stopRecording();
        message(QStringLiteral("The recording could not be converted to the chosen format and was stopped."));
    } else if (status == EncoderWAV::FileTooLarge) {
        stopRecording();
        message(QStringLiteral("The recording was stopped: a WAV file cannot grow past 4 GB."));
    }
}

QString FormSoundRec::sizeText(std::int64_t n)
{
    if (n < 0)
        return {};
    const QChar point = QLocale().decimalPoint().at(0);
    const auto oneDecimal = [&](double v) {
        // Rounding to whole tenths before splitting carries correctly: 1.96 becomes 20 tenths and
        // so 2.0.
        const double tenths = basic::roundHalfEven(v * 10);
        QString s = QString::number(std::int64_t(tenths) / 10) + point + QString::number(std::int64_t(tenths) % 10);
        return s;
    };
    if (n < 1024)
        return QString::number(n) + QStringLiteral(" bytes");
    if (n < 1048576)
        return QString::number(std::int64_t(basic::roundHalfEven(double(n) / 1024))) + QStringLiteral(" KB");
    if (n < 1073741824)
        return oneDecimal(double(n) / 1048576) + QStringLiteral(" MB");
    return oneDecimal(double(n) / 1073741824) + QStringLiteral(" GB");
}

// 88200 bytes at 176400 a second give 500 ms. A byte rate of 0, as when nothing is being recorded,
// gives 0 instead of a division by zero.
std::int64_t FormSoundRec::recordedMs(std::int64_t bytes, std::int64_t byteRate)
{
    // From the total, so that per-block rounding cannot drift.
    return byteRate > 0 ? std::int64_t(basic::roundHalfEven(double(bytes) * 1000 / double(byteRate))) : 0;
}

// Rounds to whole seconds before splitting, so 59500 ms becomes 60 seconds and "1:00", not "0:60".
// Halves go to the even second: 90500 ms is "1:30". Minutes run on past an hour, as in "60:00".
QString FormSoundRec::timeText(std::int64_t ms)
{
    const auto s = std::int64_t(basic::roundHalfEven(double(ms) / 1000));
    return QString::number(s / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

void FormSoundRec::tmrVisTimer()
{
    // Only the size and length are reset; the third panel keeps its message and the pictures keep
    // their last drawing.
    if (!recorder_ || !recorder_->IsRecording()) {
        panels[0]->setText(QStringLiteral("Size: 0 bytes"));
        panels[1]->setText(QStringLiteral("Length: 0:00"));
        return;
    }
    // In stereo the spectrum is made from each frame's mean, so that the
    // bars show the frequencies heard, not the interleaving.
    if (chkStereo->isChecked()) {
        // The stereo box cannot be clicked during a recording, so it still tells how copy_ is laid
        // out. An odd last sample is left out.
        std::vector<std::int16_t> mono(copy_.size() / 2);
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = std::int16_t((int(copy_[2 * i]) + int(copy_[2 * i + 1])) / 2);
        DrawFrequencies(draw_, mono, *picFreq);
    } else {
        DrawFrequencies(draw_, copy_, *picFreq);
    }
    DrawAmplitudes(copy_, *picAmpl);
    int left = 0, right = 0;
    for (std::size_t i = 0; i < copy_.size(); ++i) {
        // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
        const int v = std::abs(int(copy_[i]));
        if (!chkStereo->isChecked()) {
            left = std::max(left, v);
        } else if (i % 2 == 0) {
            left = std::max(left, v);
        } else {
            right = std::max(right, v);
        }
    }
    // Mono has one stream, so both bars show the same level.
    if (!chkStereo->isChecked())
        right = left;
    smoothL_.SmoothAdd(float(left == 0 ? 1 : left));
    smoothR_.SmoothAdd(float(right == 0 ? 1 : right));
    // Scales the smoothed peak to the range up to 1: 16384 gives 0.5 and a bar across half the
    // box.
    levelL_ = smoothL_.SmoothGetMax() / 32768;
    levelR_ = smoothR_.SmoothGetMax() / 32768;
    for (int bar = 0; bar < 2; ++bar) {
        forms::PictureBox* box = bar == 0 ? picVUL : picVUR;
        const float level = bar == 0 ? levelL_ : levelR_;
        const std::int32_t color = GradientColor(1, level, 65280, 2271457, 255);
        box->cls();
        DrawRect(box->dc(), 0, 0, int(basic::roundHalfEven(box->scaleWidth() * double(level))),
                 int(basic::roundHalfEven(box->scaleHeight())), color);
        box->refresh();
    }
    // The size is read from the disk, so it includes the header and follows the output format,
    // while the length comes from the source bytes.
    panels[0]->setText(QStringLiteral("Size: ") + sizeText(QFileInfo(txtFile->text()).size()));
    panels[1]->setText(QStringLiteral("Length: ") + timeText(recordedMs(recordedBytes_, byteRate_)));
}

// Finishes the file while the window still exists, as closing may delete it and stopRecording uses
// its widgets.
void FormSoundRec::closeEvent(QCloseEvent* e)
{
    if (recorder_->IsRecording())
        stopRecording();
    QWidget::closeEvent(e);
}

}  // namespace orv::recorder

namespace orv::recorder {

// Keeps at most one window. It deletes itself when closed, which sets the QPointer to null, so the
// next call builds a new one; while it is open, a call brings it to the front. Callers must not
// delete the result or keep it past closing.
FormSoundRec* showSoundRecorder()
{
    static QPointer<FormSoundRec> window;
    if (!window) {
        window = new FormSoundRec;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace orv::recorder
