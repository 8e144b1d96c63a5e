// The recorder window and its effect settings, offscreen, with the scripted
// capture, chooser and dialogs.
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "recorder/effect_chain.h"
#include "recorder/form_sound_rec.h"
#include "recorder/form_sound_rec_opt.h"
#include "wave/capture_scripted.h"
#include "wave/codec.h"
#include "wave/format_chooser.h"
#include "xpbs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace orv;
using recorder::FormSoundRec;
using recorder::FormSoundRecOpt;

namespace {

// Drives the recorder window and its effect dialog with scripted devices, choosers and message
// boxes, so no sound hardware and no user is needed. A Window installs the scripted services
// before it builds the form, by default with the single device made by oneDevice(). Tests then set
// a control, call its click handler, hand audio to the backend and read back the controls, the
// messages and the written file. Answers for a dialog must be queued before the call that opens
// it. withDialog() does the same for the modal effect dialog, acting from inside its event loop.
std::shared_ptr<wave::ScriptedCaptureWorld> oneDevice()
{
    auto w = std::make_shared<wave::ScriptedCaptureWorld>();
    w->devices.push_back({"Built-in Audio Analog Stereo",
                          {{"Microphone", 0x1003}, {"Line In", 0x1002}},
                          1,
                          32768});
    return w;
}

// Owns all that one test needs. The order of the members matters: scope points at ui and so comes
// after it, and the form comes last because it is built on everything above.
struct Window {
    std::shared_ptr<wave::ScriptedCaptureWorld> world;
    wave::ScriptedCapture* backend = nullptr;
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
    wave::ScriptedFormatChooser* chooser;
    QTemporaryDir dir;
    std::unique_ptr<FormSoundRec> form;

    explicit Window(std::shared_ptr<wave::ScriptedCaptureWorld> w = oneDevice()) : world(std::move(w))
    {
        // The services go in before the form is made, because its constructor already lists the
        // devices.
        wave::useScriptedCapture(world, &backend);
        auto c = std::make_unique<wave::ScriptedFormatChooser>();
        // Ownership moves to setFormatChooser; the raw pointer stays behind so that tests can
        // queue answers and read requests while this Window lives.
        chooser = c.get();
        wave::setFormatChooser(std::move(c));
        form = std::make_unique<FormSoundRec>();
    }
    // The form goes first, while the scripted services it uses are still installed. The global
    // capture factory and chooser are then put back so that the next test does not inherit them.
    ~Window()
    {
        form.reset();
        wave::setCaptureFactory({});
        wave::setFormatChooser(std::make_unique<wave::QtFormatChooser>());
    }
    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // Returns the texts of all messages so far, oldest first, so a test can compare the whole
    // sequence at once.
    std::vector<QString> messages() const
    {
        std::vector<QString> out;
        for (const auto& m : ui.messages)
            out.push_back(m.text);
        return out;
    }
    // Changing the index from code does not stand in for the user's click, so the handler is
    // called as well. The other tests treat combo and check boxes in the same way.
    void pickDevice(int i)
    {
        form->cboDev->setCurrentIndex(i);
        form->cboDevClick(i);
    }
    // The answer has to be waiting before Browse is clicked, since the click asks for it at once.
    void setFile(const QString& f)
    {
        ui.queueFile(f);
        form->cmdBrowseClick();
    }
    // Handling one event can post another, so a single pass might leave work undone.
    void pump()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST(FormSoundRec, LoadsWithItsControlsAndTexts)
{
    Window w;
    FormSoundRec& f = *w.form;
    EXPECT_EQ(f.windowTitle(), "Audio Orvane 1.3");
    EXPECT_EQ(f.cboSamplerate->currentText(), "44100");
    EXPECT_EQ(f.cboSamplerate->count(), 4);
    EXPECT_TRUE(f.chkStereo->isChecked());
    EXPECT_EQ(f.txtWAVFmt->text(), "PCM - 44.1 kHz 16 Bit Stereo");
    EXPECT_EQ(f.cboDev->count(), 1);
    // The device is listed but not chosen, which is why the line list below is still empty.
    EXPECT_EQ(f.cboDev->currentIndex(), -1);
    EXPECT_EQ(f.cboRecLine->count(), 0);
    EXPECT_EQ(f.cmdDo->Caption(), "Start recording");
    EXPECT_EQ(f.panels[0]->text(), "Size: 0 bytes");
    EXPECT_EQ(f.panels[1]->text(), "Length: 0:00");
    EXPECT_EQ(f.panels[2]->text(), "Welcome to sound recorder");
    // Places in twips at 15 a pixel.
    EXPECT_EQ(f.cmdDo->geometry(), QRect(232, 198, 113, 22));
    EXPECT_EQ(f.cboRecLine->parentWidget(), &f);
    EXPECT_GE(f.sldVol->x(), f.width()); // beyond the window's edge
    // The chain must agree with the rate and stereo boxes from the start, before anything is
    // clicked.
    EXPECT_EQ(f.dsp().samplerate(), 44100);
    EXPECT_EQ(f.dsp().Channels(), 2);
    EXPECT_EQ(f.dsp().EffectsUsed(), 0);
}

TEST(FormSoundRec, DeviceLinesAndVolumeWithoutRewritingIt)
{
    Window w;
    w.pickDevice(0);
    EXPECT_EQ(w.form->cboRecLine->count(), 2);
    EXPECT_EQ(w.form->cboRecLine->currentIndex(), 1); // the active line
    EXPECT_EQ(w.form->sldVol->value(), 32768);
    EXPECT_EQ(w.form->lblVolPer->text(), "50%");
    // Selecting a line never writes its volume back.
    EXPECT_EQ(std::count_if(w.world->log.begin(), w.world->log.end(),
                            [](const std::string& l) { return l.rfind("volume", 0) == 0; }),
              0);
    // Moving the slider does write to the device, unlike selecting a line.
    w.form->sldVol->setValue(65535);
    EXPECT_EQ(w.world->devices[0].volume, 65535u);
    EXPECT_EQ(w.form->lblVolPer->text(), "100%");
    w.world->failSelect = true;
    w.form->cboRecLineClick(0);
    EXPECT_EQ(w.messages(), std::vector<QString>{"Couldn't select mixer line"});
    // When the mixer fails, the lines of the earlier selection must go too, or the list would show
    // lines that belong to no selected device.
    w.world->devices[0].mixerFails = true;
    w.pickDevice(0);
    EXPECT_EQ(w.messages().back(), "Couldn't select device");
    EXPECT_EQ(w.form->cboRecLine->count(), 0);
}

TEST(FormSoundRec, StartRefusalsInOrder)
{
    // Each click gets one check further than the one before, because the step ahead of it mended
    // the previous complaint: file, device, sample rate, then the start itself.
    Window w;
    w.form->cmdDoClick(); // neither file nor device
    w.setFile(w.path("a.wav"));
    w.form->cmdDoClick(); // a file, no device
    w.pickDevice(0);
    // One below the lowest rate allowed.
    w.form->cboSamplerate->setEditText(QStringLiteral("7999"));
    w.form->cmdDoClick();
    w.form->cboSamplerate->setEditText(QStringLiteral("44100"));
    w.world->failStart = true;
    w.form->cmdDoClick();
    EXPECT_EQ(w.messages(), (std::vector<QString>{"Output file is missing", "No device selected",
                                                  "The sample rate must be a number from 8000 to 96000.",
                                                  "Could not start recording"}));
    for (const auto& m : w.ui.messages) {
        EXPECT_EQ(m.title, "Audio Orvane 1.3");
        EXPECT_EQ(m.icon, forms::MsgIcon::Exclamation);
    }
    // A failed start stays idle and leaves no file.
    EXPECT_EQ(w.form->cmdDo->Caption(), "Start recording");
    EXPECT_TRUE(w.form->frmInp->isEnabled());
    EXPECT_TRUE(w.form->frmOut->isEnabled());
    // The file must not stay behind when the start fails.
    EXPECT_FALSE(QFile::exists(w.path("a.wav")));
    // A folder as the file: the writer refuses.
    w.world->failStart = false;
    w.setFile(w.dir.path() + QStringLiteral("/no/such/folder/b.wav"));
    w.form->cmdDoClick();
    EXPECT_EQ(w.messages().back(), "Could not initialize encoder");
}

TEST(FormSoundRec, SaveDialogNameRule)
{
    Window w;
    const struct {
        const char* picked;
        // The ending is compared without regard to case, so .WAV stays as it is. Any other ending
        // is kept and .wav is added after it: a.bak becomes a.bak.wav.
        const char* box;
    } cases[] = {{"/x/TAKE.WAV", "/x/TAKE.WAV"}, {"/x/take1", "/x/take1.wav"}, {"/x/a.bak", "/x/a.bak.wav"}};
    for (const auto& c : cases) {
        w.setFile(QString::fromLatin1(c.picked));
        EXPECT_EQ(w.form->txtFile->text(), QString::fromLatin1(c.box));
    }
    const auto& r = w.ui.fileRequests.back();
    EXPECT_EQ(r.title, "Save as");
    EXPECT_EQ(r.filter, "WAV|*.wav");
    EXPECT_TRUE(r.overwritePrompt);
    // Cancel keeps the box.
    w.ui.queueCancelFile();
    w.form->cmdBrowseClick();
    EXPECT_EQ(w.form->txtFile->text(), "/x/a.bak.wav");
    // The completed name is asked about when it exists; No keeps the box.
    QFile(w.path("take1.wav")).open(QIODevice::WriteOnly);
    w.ui.queueAnswer(forms::MsgAnswer::No);
    w.setFile(w.path("take1"));
    EXPECT_EQ(w.form->txtFile->text(), "/x/a.bak.wav");
    // A single message in the whole test also shows that the earlier picks, whose files did not
    // exist, asked nothing.
    ASSERT_EQ(w.ui.messages.size(), 1u);
    EXPECT_TRUE(w.ui.messages[0].text.contains(QStringLiteral("take1.wav")));
    w.ui.queueAnswer(forms::MsgAnswer::Yes);
    w.setFile(w.path("take1"));
    EXPECT_EQ(w.form->txtFile->text(), w.path("take1.wav"));
}

TEST(FormSoundRec, SampleRateKeyFilter)
{
    Window w;
    w.form->show();
    QLineEdit* e = w.form->cboSamplerate->lineEdit();
    e->clear();
    // The letter and the minus sign are dropped one by one, and the digits around them are kept.
    QTest::keyClicks(e, QStringLiteral("4a41-0"));
    EXPECT_EQ(e->text(), "4410");
    // The 0 still fits as the fifth digit; the 5 after it does not.
    QTest::keyClicks(e, QStringLiteral("05"));
    EXPECT_EQ(e->text(), "44100"); // a sixth digit is refused
    // Backspace is no digit, yet the filter has to let it through.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "4410");
}

TEST(FormSoundRec, RateAndStereoOpenTheChooserAndCancelKeepsTheFormat)
{
    Window w;
    w.chooser->answers.push_back(wave::WaveFormat::pcm16(22050, 1));
    w.form->cboSamplerate->setCurrentIndex(1);
    w.form->cboSamplerateClick();
    ASSERT_EQ(w.chooser->requests.size(), 1u);
    EXPECT_EQ(w.chooser->requests[0].title, "Select format");
    // The chooser is offered the format the controls ask for, still stereo here; the mono answer
    // affects only the output format.
    EXPECT_EQ(w.chooser->requests[0].source, wave::WaveFormat::pcm16(22050, 2));
    EXPECT_EQ(w.form->txtWAVFmt->text(), "PCM - 22.05 kHz 16 Bit Mono");
    EXPECT_EQ(w.form->dsp().samplerate(), 22050);
    w.form->chkStereo->setChecked(false);
    w.form->chkStereoClick(); // the queue is empty: a cancel
    EXPECT_EQ(w.chooser->requests.size(), 2u);
    EXPECT_EQ(w.chooser->requests[1].source, wave::WaveFormat::pcm16(22050, 1));
    EXPECT_EQ(w.form->txtWAVFmt->text(), "PCM - 22.05 kHz 16 Bit Mono");
    // The cancel leaves the output format alone, but the chain still follows the stereo box.
    EXPECT_EQ(w.form->dsp().Channels(), 1);
    // Effect boxes set and clear their bits.
    w.form->chkFX[2]->setChecked(true);
    w.form->chkFXClick(2);
    w.form->chkFX[3]->setChecked(true);
    w.form->chkFXClick(3);
    // Box n stands for bit n: 4 + 8 = 12, and clearing box 2 leaves 8.
    EXPECT_EQ(w.form->dsp().EffectsUsed(), 12);
    w.form->chkFX[2]->setChecked(false);
    w.form->chkFXClick(2);
    EXPECT_EQ(w.form->dsp().EffectsUsed(), 8);
}

TEST(FormSoundRec, NoSourceGivesAnEmptyListAndNoDeviceSelected)
{
    Window w(std::make_shared<wave::ScriptedCaptureWorld>());
    EXPECT_EQ(w.form->cboDev->count(), 0);
    EXPECT_EQ(w.form->panels[2]->text(), "No recording device found");
    // With a file set, the missing device is the only thing left to refuse.
    w.setFile(w.path("a.wav"));
    w.form->cmdDoClick();
    EXPECT_EQ(w.messages(), std::vector<QString>{"No device selected"});
}

TEST(FormSoundRec, SizeAndTimeTexts)
{
    // Halves round to the even number: 1536 bytes are 1.5 KB and 2560 are 2.5 KB, and both show as
    // 2 KB. A negative size gives an empty text.
    const struct {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 bytes"},       {1023, "1023 bytes"}, {1536, "2 KB"},   {2560, "2 KB"},
                 {1572864, "1.5 MB"}, {-1, ""},            {1073741824, "1.0 GB"}};
    for (const auto& s : sizes)
        EXPECT_EQ(FormSoundRec::sizeText(s.bytes), QString::fromLatin1(s.text)) << s.bytes;
    // The default locale is shared by the whole process, so it is put back for the tests that
    // follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormSoundRec::sizeText(1572864), "1,5 MB");
    QLocale::setDefault(before);
    EXPECT_EQ(FormSoundRec::timeText(65000), "1:05");
    // At 176400 bytes a second, that many bytes last exactly one second.
    EXPECT_EQ(FormSoundRec::timeText(FormSoundRec::recordedMs(176400, 176400)), "0:01");
    // 635,043,840 bytes last 3600.02 s. The minutes run on past 59 and do not turn into hours.
    EXPECT_EQ(FormSoundRec::timeText(FormSoundRec::recordedMs(62016LL * 10240, 176400)), "60:00");
}

TEST(FormSoundRec, RecordsSilenceMetersAndClosingFinishesTheFile)
{
    Window w;
    w.pickDevice(0);
    w.setFile(w.path("rec.wav"));
    w.form->cmdDoClick();
    ASSERT_EQ(w.form->cmdDo->Caption(), "Stop recording");
    EXPECT_FALSE(w.form->frmInp->isEnabled());
    EXPECT_FALSE(w.form->frmOut->isEnabled());
    EXPECT_TRUE(w.form->frmEffects->isEnabled());
    EXPECT_TRUE(w.form->cboRecLine->isEnabled());
    EXPECT_EQ(w.world->rate, 44100u);
    EXPECT_EQ(w.world->channels, 2);
    for (int i = 0; i < 18; ++i) { // 18 blocks of 10240 bytes: 184320 bytes, 1.04 s
        // The events are handled after each block, so the window keeps up with the capture as it
        // would while running.
        ASSERT_TRUE(w.backend->deliver(10240));
        w.pump();
    }
    // The handler is called directly, so the test does not have to wait for the real timer.
    w.form->tmrVisTimer();
    // Silence reads as one step of 32768 and not as 0.
    EXPECT_FLOAT_EQ(w.form->levelLeft(), 1.0f / 32768);
    EXPECT_FLOAT_EQ(w.form->levelRight(), 1.0f / 32768);
    EXPECT_EQ(w.form->panels[1]->text(), "Length: 0:01");
    // 184320 / 1024 = 180.
    EXPECT_EQ(w.form->panels[0]->text(), "Size: 180 KB");
    // Closing in the middle of a recording has to finish the file, header included; Stop is never
    // clicked here.
    w.form->close();
    QFile f(w.path("rec.wav"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 46 + 184320);
    const QByteArray head = f.read(46);
    EXPECT_EQ(head.left(4), "RIFF");
    // The size field in the header leaves out its own four bytes and the four of "RIFF", hence the
    // 8.
    EXPECT_EQ(*reinterpret_cast<const quint32*>(head.constData() + 4), quint32(f.size() - 8));
}

TEST(FormSoundRec, StopDeliversTheLastPartAndResets)
{
    Window w;
    w.pickDevice(0);
    w.setFile(w.path("rec.wav"));
    w.form->cmdDoClick();
    // One full block and 1000 bytes of the next. No events are handled before Stop, so Stop itself
    // must bring in everything still waiting.
    w.backend->deliver(10240 + 1000, {1000, -1000});
    w.form->cmdDoClick(); // Stop: the part-filled block is written too
    EXPECT_EQ(w.form->cmdDo->Caption(), "Start recording");
    EXPECT_TRUE(w.form->frmOut->isEnabled());
    EXPECT_EQ(QFileInfo(w.path("rec.wav")).size(), 46 + 11240);
    // The timer handler redraws the panels, so this shows that the counts themselves were reset
    // and not just the texts.
    w.form->tmrVisTimer();
    EXPECT_EQ(w.form->panels[0]->text(), "Size: 0 bytes");
    EXPECT_EQ(w.form->panels[1]->text(), "Length: 0:00");
    EXPECT_TRUE(w.messages().empty());
}

// ---- the effect settings ----

namespace {

// Runs `check` on the dialog once ShowEx has it on screen, then closes it.
void withDialog(recorder::clsDSP& chain, const std::function<void(FormSoundRecOpt&)>& check)
{
    // Stays false if no dialog appeared or the check was never reached, which would otherwise look
    // like a pass.
    bool ran = false;
    // The timer is set before ShowEx because ShowEx blocks until the dialog closes; the call then
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<FormSoundRecOpt*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        check(*d);
        ran = true;
        // Ends the modal loop. A failed assertion inside check only leaves check, so the dialog is
        // closed in that case too.
        d->accept();
    });
    FormSoundRecOpt::ShowEx(chain, nullptr);
    EXPECT_TRUE(ran);
}

// Sets only the rate and the channels; everything else keeps the chain's defaults, which the first
// dialog test reads back.
recorder::clsDSP chain44100()
{
    recorder::clsDSP c;
    c.setSamplerate(44100);
    c.setChannels(2);
    return c;
}

} // namespace

TEST(FormSoundRecOpt, OpensWithTheChainsDefaultsAndWritesNothing)
{
    recorder::clsDSP chain = chain44100();
    // Echo history that an echo set-up would clear.
    chain.setEffectsUsed(recorder::clsDSP::Echo);
    // 4410 stereo frames are 100 ms at 44100 Hz, loud enough to leave a clear echo; the silent
    // block is much shorter.
    std::vector<std::int16_t> loud(4410 * 2, 20000), silent(200 * 2, 0);
    chain.ProcessSamples(loud);
    withDialog(chain, [](FormSoundRecOpt& d) {
        EXPECT_EQ(d.windowTitle(), "Audio Orvane 1.3");
        EXPECT_EQ(d.strip->count(), 4);
        const char* keys[] = {"ECHO", "SHIFT", "AMPL", "EQ"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.strip->tabData(i).toString(), keys[i]);
        EXPECT_TRUE(d.picReverb->isVisible());
        EXPECT_FALSE(d.picEQ->isVisible());
        EXPECT_EQ(d.sldEchoLength->value(), 100);
        EXPECT_EQ(d.sldEchoAmp->value(), 4);
        EXPECT_EQ(d.sldDry->value(), 10);
        EXPECT_EQ(d.sldWet->value(), 10);
        EXPECT_EQ(d.sldFeedback->value(), 5);
        EXPECT_EQ(d.sldFrequency->value(), 100);
        EXPECT_EQ(d.sldSweepRange->value(), 40);
        EXPECT_EQ(d.sldSweepRate->value(), 10);
        EXPECT_EQ(d.sldAmp->value(), 3);
        EXPECT_EQ(d.lblAmp->text(), "3 dB");
        EXPECT_EQ(d.sldFrequency->minimum(), 1);
        EXPECT_EQ(d.sldFrequency->maximum(), 150);
        ASSERT_EQ(d.sldEQ.size(), 7u);
        const char* labels[] = {"80 Hz", "191 Hz", "455 Hz", "1 kHz", "2 kHz", "6 kHz", "14 kHz"};
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(d.sldEQ[std::size_t(i)]->value(), 0);
            EXPECT_EQ(d.lblEQ[std::size_t(i)]->text(), labels[i]);
        }
        // Switching the tab shows its own picture and hides the one before.
        d.strip->setCurrentIndex(3);
        EXPECT_TRUE(d.picEQ->isVisible());
        EXPECT_FALSE(d.picReverb->isVisible());
        // An unknown key leaves the current tab showing.
        d.showTab(QStringLiteral("NONE"));
        EXPECT_TRUE(d.picEQ->isVisible());
    });
    // The echo history is still there: the next silent block echoes.
    chain.ProcessSamples(silent);
    // The input was all zeros, so anything else here can only come from the loud block played
    // before the dialog opened.
    EXPECT_NE(silent[0], 0);
}

TEST(FormSoundRecOpt, SlidersWriteTheChainAndTheCurveFollowsTheBands)
{
    recorder::clsDSP chain = chain44100();
    withDialog(chain, [&](FormSoundRecOpt& d) {
        // The sliders hold whole numbers and the chain gets tenths: 9 becomes 0.9.
        d.sldEchoAmp->setValue(9);
        EXPECT_FLOAT_EQ(chain.EchoAmp(), 0.9f);
        d.sldFeedback->setValue(-9);
        EXPECT_FLOAT_EQ(chain.PhaseShiftFeedback(), -0.9f);
        d.sldAmp->setValue(-12);
        EXPECT_EQ(chain.AmplifyDB(), -12);
        EXPECT_EQ(d.lblAmp->text(), "-12 dB");

        d.strip->setCurrentIndex(3);
        // This QImage keeps the curve as first drawn, for the comparisons after the band has been
        // moved and reset.
        const QImage img = d.picEQAmp->image();
        const int h = d.picEQAmp->scaleHeight(), w = d.picEQAmp->scaleWidth();
        // Counts the pixels of one row that are close to amber. The limits are loose so that
        // softened edges of the line still count.
        const auto amberRow = [&](const QImage& im, int y) {
            int n = 0;
            for (int x = 0; x < w; ++x) {
                const QRgb p = im.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) > 130 && qBlue(p) < 60;
            }
            return n;
        };
        // All bands at 0 dB: a straight line along the middle, near amber.
        int mid = 0;
        // Finds the row with the most amber; on a tie the upper one stays.
        for (int y = 0; y < h; ++y)
            if (amberRow(img, y) > amberRow(img, mid))
                mid = y;
        EXPECT_LE(std::abs(mid - h / 2), 1);
        const int onLine = amberRow(img, mid);
        EXPECT_GE(onLine, w * 2 / 3); // from the first band line to the last
        // Band 2 at -5 (a 5 dB boost), then a right-click puts it back.
        QSlider* s = d.sldEQ[2];
        // The band sliders run upside down: -5 on the slider is +5 dB in the chain.
        s->setValue(-5);
        EXPECT_FLOAT_EQ(chain.EqualizerBandGainDB(2), 5.0f);
        EXPECT_NE(d.picEQAmp->image(), img);
        QTest::mouseClick(s, Qt::RightButton);
        EXPECT_EQ(s->value(), 0);
        EXPECT_FLOAT_EQ(chain.EqualizerBandGainDB(2), 0.0f);
        // The curve has to return to exactly the first picture, with no trace of the boost.
        EXPECT_EQ(d.picEQAmp->image(), img);
    });
    // Reopening: a fresh dialog with seven band sliders, the chain's values.
    withDialog(chain, [&](FormSoundRecOpt& d) {
        EXPECT_EQ(d.sldEQ.size(), 7u);
        // Nine sliders for echo, phaser and amplifier and seven for the bands; a leftover or
        // doubled set would change the total.
        EXPECT_EQ(d.findChildren<QSlider*>().size(), 9u + 7u);
        EXPECT_EQ(d.sldEchoAmp->value(), 9);
        EXPECT_EQ(d.sldAmp->value(), -12);
    });
}

// A user's take: 5 s of a 1 kHz tone at 22050 Hz mono, Amplifier on, saved
// as IMA ADPCM; sox reads 5 s about 3 dB above the source.
TEST(FormSoundRec, FiveSecondsOfToneAmplifiedAsImaAdpcmReadBySox)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
        GTEST_SKIP() << "no sox";
    Window w;
    w.pickDevice(0);
    w.setFile(w.path("take.wav"));
    w.form->chkStereo->setChecked(false);
    w.form->chkStereoClick(); // cancelled: the format stays
    // The index alone opens no chooser, so the answer can still be queued before the click below.
    w.form->cboSamplerate->setCurrentIndex(1); // 22050
    wave::WaveFormat ima;
    // Takes the format from the codec's own list, so its block sizes are ones the codec offers.
    for (const auto& o : wave::convertibleFormats(wave::WaveFormat::pcm16(22050, 1)))
        if (o.format.formatTag == wave::tag::imaAdpcm && o.format.samplesPerSec == 22050 && o.format.channels == 1)
            ima = o.format;
    ASSERT_EQ(ima.formatTag, wave::tag::imaAdpcm);
    w.chooser->answers.push_back(ima);
    w.form->cboSamplerateClick();
    EXPECT_TRUE(w.form->txtWAVFmt->text().startsWith(QStringLiteral("IMA ADPCM - 22.05 kHz")));
    // Only the box is ticked; the gain stays at the chain's default of 3 dB.
    w.form->chkFX[2]->setChecked(true);
    w.form->chkFXClick(2);
    w.form->cmdDoClick();
    ASSERT_EQ(w.form->cmdDo->Caption(), "Stop recording");
    // One second holds 1000 whole cycles, so the samples can be repeated without a jump at the
    // join. The peak of 8000 grows to about 11300 at 3 dB, well below clipping.
    std::vector<std::int16_t> period(22050);
    for (std::size_t i = 0; i < period.size(); ++i)
        period[i] = std::int16_t(std::lround(8000 * std::sin(2 * M_PI * 1000 * double(i) / 22050)));
    // Five seconds are 220500 bytes: 21 full blocks and a last one of 5460.
    for (std::size_t sent = 0; sent < 22050 * 2 * 5; sent += 10240) {
        w.backend->deliver(std::min<std::size_t>(10240, 22050 * 2 * 5 - sent), period);
        w.pump();
    }
    w.form->cmdDoClick();
    EXPECT_TRUE(w.messages().empty());
    QProcess sox;
    sox.start(QStringLiteral("sox"), {w.path("take.wav"), QStringLiteral("-n"), QStringLiteral("stat")});
    ASSERT_TRUE(sox.waitForFinished(20000));
    // sox writes its stat report to the error stream.
    const QString stat = QString::fromUtf8(sox.readAllStandardError());
    // Gives the number after the colon on the first line that starts with key, or -1 when there is
    // none, which fails both checks below.
    const auto value = [&](const char* key) {
        for (const QString& line : stat.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(key)))
                return line.section(QLatin1Char(':'), 1).trimmed().toDouble();
        return -1.0;
    };
    // Up to one codec block more: the last one is filled up with silence.
    EXPECT_NEAR(value("Length (seconds)"), 5.0 + 0.025, 0.03) << stat.toStdString();
    // The source's RMS is 8000 / sqrt 2 of 32768; 3 dB more.
    const double db = 20 * std::log10(value("RMS     amplitude") / (8000 / std::sqrt(2.0) / 32768));
    EXPECT_NEAR(db, 3.0, 0.5) << stat.toStdString();
}

TEST(FormSoundRec, AFileAtItsSizeLimitStopsAndSaysWhy)
{
    Window w;
    w.pickDevice(0);
    w.setFile(w.path("big.wav"));
    w.form->cmdDoClick();
    // Room for the header and exactly three blocks, so the limit is reached without writing
    // gigabytes.
    w.form->encoder()->setFileLimit(46 + 3 * 10240);
    // The fourth block is the one without room. The loop also ends early if the recording has
    // already stopped.
    for (int i = 0; i < 4 && w.form->clsRecorder()->IsRecording(); ++i) {
        w.backend->deliver(10240);
        w.pump();
    }
    EXPECT_FALSE(w.form->clsRecorder()->IsRecording());
    EXPECT_EQ(w.form->cmdDo->Caption(), "Start recording");
    EXPECT_EQ(w.messages(),
              std::vector<QString>{"The recording was stopped: a WAV file cannot grow past 4 GB."});
    // Three whole blocks are kept, and nothing of a fourth.
    EXPECT_EQ(QFileInfo(w.path("big.wav")).size(), 46 + 3 * 10240);
}
