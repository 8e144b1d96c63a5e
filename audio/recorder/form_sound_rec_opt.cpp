/*
 * Builds the effect dialog, turning a layout in twips into pixels, and ties each slider to one
 * setting of an effect chain. Sliders hold whole numbers, so fractional settings travel as tenths
 * and are divided by 10 on the way back. load copies the chain into the sliders with loading_ set,
 * which keeps the handlers from writing rounded values back; after that a moved slider calls its
 * setter through chain_. That pointer is borrowed and null until load, so load must run before a
 * slider can move. Equalizer changes also redraw the curve from points_, which holds one point a
 * band.
 */
#include "recorder/form_sound_rec_opt.h"

#include "basic/basic.h"
#include "fonts.h"
#include "forms/picture_box.h"
#include "gdi/gdi.h"
#include "recorder/effect_chain.h"
#include "recorder/meters.h"
#include "units/units.h"
#include "xpbs.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <cmath>

namespace orv::recorder {

namespace {

int px(int twips) { return units::twipsToPixelsX(twips); }
int py(int twips) { return units::twipsToPixelsY(twips); }

// In twips. The designed band slider, the ones made later, their labels and the curve box use
// these, so the box stays level with the sliders.
constexpr int kBandWidth = 375, kBandTop = 60, kBandHeight = 1500;

} // namespace

FormSoundRecOpt::FormSoundRecOpt(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Audio Orvane 1.3"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(classicFont(QStringLiteral("Tahoma"), 8.25));
    // 6375 x 3090 outside, less a fixed single border's 90 and 360.
    setFixedSize(px(6375 - 90), py(3090 - 360));

    strip = new QTabBar(this);
    const char* tabs[4][2] = {{"Echo", "ECHO"}, {"Phase shift", "SHIFT"}, {"Amplifier", "AMPL"}, {"Equalizer", "EQ"}};
    for (auto& t : tabs)
        strip->setTabData(strip->addTab(QString::fromLatin1(t[0])), QString::fromLatin1(t[1]));
    strip->move(px(120), py(60));
    strip->resize(px(6225), py(300));
    // The panels share one rectangle and start hidden; showTab decides which one is seen.
    for (QWidget** p : {&picReverb, &picShift, &picAmpl, &picEQ}) {
        *p = new QWidget(this);
        (*p)->setGeometry(px(120), py(360), px(6225), py(2130));
        (*p)->hide();
    }
    // Connected after the tabs are added: the first addTab already makes tab 0 current and signals
    // it, before its key is set. That signal is missed here, which is why load calls showTab
    // itself.
    connect(strip, &QTabBar::currentChanged, this,
            [this](int i) { showTab(strip->tabData(i).toString()); });

    sldEchoLength = slider(picReverb, QStringLiteral("Length (ms):"), 120, 1, 1000);
    auto* l1 = new QLabel(QStringLiteral("1 ms"), picReverb);
    l1->move(px(1320), py(480));
    auto* l2 = new QLabel(QStringLiteral("1000 ms"), picReverb);
    l2->adjustSize();
    l2->move(px(6000) - l2->width(), py(480));
    sldEchoAmp = slider(picReverb, QStringLiteral("Amplifier:"), 900, 1, 9);

    // Dry to Sweep range count in tenths: -10 to 10 is -1.0 to 1.0, and a sweep range of 30 to 60
    // is 3.0 to 6.0. Frequency goes to the chain undivided.
    sldDry = slider(picShift, QStringLiteral("Dry:"), 0, -10, 10);
    sldWet = slider(picShift, QStringLiteral("Wet:"), 350, -10, 10);
    sldFeedback = slider(picShift, QStringLiteral("Feedback:"), 700, -9, 9);
    sldSweepRate = slider(picShift, QStringLiteral("Sweep rate:"), 1050, 1, 15);
    sldSweepRange = slider(picShift, QStringLiteral("Sweep range:"), 1400, 30, 60);
    // From 1 Hz: a lower bottom makes the phaser unstable.
    sldFrequency = slider(picShift, QStringLiteral("Frequency:"), 1750, 1, 150);

    sldAmp = slider(picAmpl, QStringLiteral("Amplify by:"), 120, -12, 12);
    lblAmp = new QLabel(picAmpl);
    lblAmp->move(px(1320), py(600));
    lblAmp->resize(px(1500), py(255));

    picEQAmp = new forms::PictureBox(picEQ);
    picEQAmp->setGeometry(px(4920), py(kBandTop), px(1215), py(kBandHeight));
    auto* range = new QLabel(QStringLiteral("[-12;12] dB"), picEQ);
    range->adjustSize();
    range->move(px(4920), py(kBandTop + kBandHeight + 60));
    // The one designed band slider; the others are made for the chain.
    auto* band0 = new QSlider(Qt::Vertical, picEQ);
    band0->setRange(-12, 12);
    band0->setPageStep(5);
    band0->setSingleStep(1);
    band0->resize(px(kBandWidth), py(kBandHeight));
    band0->installEventFilter(this);
    sldEQ.push_back(band0);
    lblEQ.push_back(new QLabel(picEQ));
    connect(band0, &QSlider::valueChanged, this, [this] { bandChanged(0); });

    // The handlers are connected after the ranges are set. setRange(1, 1000) lifts a new slider
    // from 0 to 1, and a handler connected before that would call through the null chain_.
    connect(sldEchoLength, &QSlider::valueChanged, this, [this](int v) {
        if (!loading_)
            chain_->setEchoLength(v);
    });
    connect(sldEchoAmp, &QSlider::valueChanged, this, [this](int v) {
        if (!loading_)
            chain_->setEchoAmp(float(v) / 10);
    });
    const std::pair<QSlider*, void (clsDSP::*)(float)> shifts[] = {
        {sldDry, &clsDSP::setPhaseShiftDry},
        {sldWet, &clsDSP::setPhaseShiftWet},
        {sldFeedback, &clsDSP::setPhaseShiftFeedback},
        {sldSweepRate, &clsDSP::setPhaseShiftSweepRate},
        {sldSweepRange, &clsDSP::setPhaseShiftSweepRange},
    };
    // A structured binding can't be captured by its bare name before C++20, so set = set copies
    // the member pointer into the lambda.
    for (const auto& [s, set] : shifts)
        connect(s, &QSlider::valueChanged, this, [this, set = set](int v) {
            if (!loading_)
                (chain_->*set)(float(v) / 10);
        });
    connect(sldFrequency, &QSlider::valueChanged, this, [this](int v) {
        if (!loading_)
            chain_->setPhaseShiftFrequency(float(v));
    });
    // The label follows even while loading; only the write to the chain is held back.
    connect(sldAmp, &QSlider::valueChanged, this, [this](int v) {
        lblAmp->setText(QString::number(v) + QStringLiteral(" dB"));
        if (!loading_)
            chain_->setAmplifyDB(v);
    });

    cmdClose = new XpBs(this);
    cmdClose->setButtonStyle(3);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->move(px(120), py(2640));
    cmdClose->resize(px(1215), py(330));
    connect(cmdClose, &XpBs::Click, this, &QDialog::accept);
}

// Makes one captioned row, y twips below the panel's top. The panel is the parent of both widgets
// and deletes them, so the caller must not free the result.
QSlider* FormSoundRecOpt::slider(QWidget* panel, const QString& caption, int y, int min, int max)
{
    auto* l = new QLabel(caption, panel);
    l->adjustSize();
    l->move(px(120), py(y + 60));
    auto* s = new QSlider(Qt::Horizontal, panel);
    s->setRange(min, max);
    s->setPageStep(5);
    s->setSingleStep(1);
    s->setGeometry(px(1320), py(y), px(4680), py(330));
    return s;
}

void FormSoundRecOpt::showTab(const QString& key)
{
    QWidget* panel = key == QLatin1String("ECHO")    ? picReverb
                     : key == QLatin1String("SHIFT") ? picShift
                     : key == QLatin1String("AMPL")  ? picAmpl
                     : key == QLatin1String("EQ")    ? picEQ
                                                     : nullptr;
    if (!panel)
        return;
    for (QWidget* p : {picReverb, picShift, picAmpl, picEQ})
        p->setVisible(p == panel);
}

void FormSoundRecOpt::load(clsDSP& chain)
{
    chain_ = &chain;
    // drawCurve takes the number of bands from this size, so it is set before any drawing.
    points_.assign(std::size_t(chain.EqualizerBands()), {0.0, 0.0});
    showTab(strip->tabData(strip->currentIndex()).toString());
    // Without this flag each setValue would write its rounded value into the chain: a wet of 0.25
    // becomes 2 on the slider and would return as 0.2.
    loading_ = true;
    // Truncation would lose a step: 0.7 as a float times 10 is 6.9999999, which must give 7 and
    // not 6.
    const auto r = [](double v) { return int(basic::roundHalfEven(v)); };
    sldEchoAmp->setValue(r(double(chain.EchoAmp()) * 10));
    sldEchoLength->setValue(chain.EchoLength());
    sldDry->setValue(r(double(chain.PhaseShiftDry()) * 10));
    sldWet->setValue(r(double(chain.PhaseShiftWet()) * 10));
    sldFeedback->setValue(r(double(chain.PhaseShiftFeedback()) * 10));
    sldFrequency->setValue(r(chain.PhaseShiftFrequency()));
    sldSweepRange->setValue(r(double(chain.PhaseShiftSweepRange()) * 10));
    sldSweepRate->setValue(r(double(chain.PhaseShiftSweepRate()) * 10));
    sldAmp->setValue(chain.AmplifyDB());
    // setValue signals only a change, so a gain of 0 on a fresh slider would leave the label
    // empty.
    lblAmp->setText(QString::number(sldAmp->value()) + QStringLiteral(" dB"));
    layoutEqualizer();
    loading_ = false;
    // bandChanged returns early while loading, so the curve is drawn once here and not once a
    // band.
    drawCurve();
}

// Needs at least one band, as the panel width is divided by n. With 10 bands the first slider
// starts at 6225 / 10 - 375 = 247 twips; at 15 twips a pixel each next one is 375 + 300 = 675
// further.
void FormSoundRecOpt::layoutEqualizer()
{
    const int n = chain_->EqualizerBands();
    // Positions in twips: the first slider from the panel's width, each
    // next one its width and 20 pixels further.
    int left = 6225 / n - kBandWidth;
    // Just the designed slider exists at the first load; a later load finds the others in place
    // and only moves and sets them.
    if (sldEQ.size() == 1) {
        for (int i = 1; i < n; ++i) {
            auto* s = new QSlider(Qt::Vertical, picEQ);
            s->setRange(-12, 12);
            s->setPageStep(5);
            s->setSingleStep(1);
            s->resize(px(kBandWidth), py(kBandHeight));
            s->installEventFilter(this);
            // A child made while its parent is already on screen stays hidden until it is shown.
            s->show();
            connect(s, &QSlider::valueChanged, this, [this, i] { bandChanged(i); });
            sldEQ.push_back(s);
            auto* l = new QLabel(picEQ);
            l->show();
            lblEQ.push_back(l);
        }
    }
    for (int i = 0; i < n && std::size_t(i) < sldEQ.size(); ++i) {
        if (i > 0)
            left += kBandWidth + units::pixelsToTwipsX(20);
        sldEQ[std::size_t(i)]->move(px(left), py(kBandTop));
        QLabel* l = lblEQ[std::size_t(i)];
        l->move(px(left) + 15, py(kBandTop + kBandHeight + 60));
        // The slider holds the negated gain: +6 dB is stored as -6. bandChanged negates it again,
        // so the two must change together.
        sldEQ[std::size_t(i)]->setValue(int(basic::roundHalfEven(-double(chain_->EqualizerBandGainDB(i)))));
        const std::int32_t f = chain_->EqualizerBandFrequency(i);
        // Exactly 1000 stays in Hz. Above that the integer division drops any fraction, so 16000
        // reads 16 kHz.
        l->setText(f <= 1000 ? QString::number(f) + QStringLiteral(" Hz")
                             : QString::number(f / 1000) + QStringLiteral(" kHz"));
        l->adjustSize();
    }
}

void FormSoundRecOpt::bandChanged(int band)
{
    if (loading_ || !chain_)
        return;
    chain_->setEqualizerBandGainDB(band, -float(sldEQ[std::size_t(band)]->value()));
    drawCurve();
}

bool FormSoundRecOpt::eventFilter(QObject* watched, QEvent* e)
{
    // A right click puts a band back to 0 dB. setValue then signals bandChanged, which updates
    // chain and curve; returning true keeps the press from the slider itself.
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
        for (QSlider* s : sldEQ)
            if (s == watched) {
                s->setValue(0);
                return true;
            }
    return QDialog::eventFilter(watched, e);
}

void FormSoundRecOpt::drawCurve()
{
    if (!chain_)
        return;
    const int n = int(points_.size());
    const int w = picEQAmp->scaleWidth(), h = picEQAmp->scaleHeight();
    picEQAmp->setBackColor(0x2C1F18);
    picEQAmp->cls();
    if (n < 1)
        return;
    // Whole pixels between bands: a width of 81 and 10 bands give 71 / 10, rounded to 7, so the
    // points lie at x = 3, 10 and so on to 66.
    const double c = basic::roundHalfEven(double(w - 10) / n);
    for (int k = 1; k <= n; ++k) {
        const QSlider* s = sldEQ[std::size_t(k - 1)];
        // Slider 0 is the middle line. With h = 100 a gain of +6 dB, slider -6 of 12, gives 50 -
        // 25 = 25, so a boost lies in the upper half.
        points_[std::size_t(k - 1)] = {c * k - 4, h / 2.0 + double(s->value()) / s->maximum() * h / 2.0};
    }
    gdi::DC& dc = picEQAmp->dc();
    dc.setPenWidth(1);
    for (const auto& [x, y] : points_) {
        dc.setPenColor(0x42585E);
        dc.MoveTo(int(x), 2);
        dc.LineTo(int(x), h - 2);
    }
    const auto [x1, y1] = points_.front();
    dc.SetPixel(int(x1), int(basic::roundHalfEven(y1)), 0x839EA7);
    dc.MoveTo(int(x1), int(basic::roundHalfEven(y1)));
    for (int k = 0; k + 1 < n; ++k) {
        const auto [xk, yk] = points_[std::size_t(k)];
        const double yn = points_[std::size_t(k + 1)].second;
        // Walks to the next band in fifths of a pixel, so t runs from 0 to 1. The cosine weight m
        // flattens the curve at both ends and joins the pieces without a kink: from 25 to 75, t =
        // 0.25 gives about 32 and t = 0.5 gives 50.
        for (int j = 0; j <= 5 * int(c); ++j) {
            const double t = j / 5.0 / c;
            const double m = (1 - std::cos(t * M_PI)) / 2;
            const double y = (1 - m) * yk + m * yn;
            const int g = int(basic::roundHalfEven(y - 0.5));
            // The colour depends on the height g, so it is chosen anew for each short piece.
            dc.setPenColor(OleColor(GradientColor(float(h), float(g), 0x122BC, 0x22A8E1, -13312)));
            dc.LineTo(int(basic::roundHalfEven(xk + j / 5.0)), g);
        }
    }
    picEQAmp->refresh();
}

void FormSoundRecOpt::ShowEx(clsDSP& chain, QWidget* owner)
{
    // The dialog lives only for this call and chain_ goes with it, so the chain has to outlast
    // just the modal loop.
    FormSoundRecOpt dlg(owner);
    dlg.load(chain);
    if (const QScreen* s = dlg.screen())
        dlg.move(s->availableGeometry().center() - dlg.rect().center());
    dlg.exec();
}

}  // namespace orv::recorder
