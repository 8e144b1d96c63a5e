/*
 * Builds the audio player's main window and runs it: the playlist, the stream being played, its
 * equalizer and reverb, the visualisation and the saved settings. Starting an entry goes through
 * PlayMP3, which restarts the sound library, opens a new stream in curchan, puts the effects on it
 * and starts two timers. From then on filetimer moves the position bar and starts the next entry
 * when the stream is at its end, while vistimer draws. MediaType ("MP3", "CD" or "CONV") decides
 * what the buttons and ticks act on. CD playing and conversion come in through the function slots
 * in plugins, which are tested before each call because they may be empty.
 */
#include "form1.h"

#include "about.h"
#include "basic/basic.h"
#include "bass_errors.h"
#include "check.h"
#include "files/files.h"
#include "fonts.h"
#include "forms/mouse_args.h"
#include "forms/picture_box.h"
#include "forms/ui_services.h"
#include "shell_open.h"
#include "tags_form.h"
#include "options_form.h"
#include "skin/titlebar.h"
#include "skin/transform.h"
#include "skin/tray.h"
#include "units/units.h"
#include "widgets.h"
#include "xx.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <chrono>

namespace orv::player {

namespace {

// About 66 ticks a second. PlayMP3 gives this interval to both timers; until then filetimer stands
// at 250 ms.
constexpr int kTimerMs = 15; // the end-of-track and visualisation ticks

int px(int twips) { return units::twipsToPixels(twips); }

// Takes twips, as nearly all the coordinates in buildControls do. The toolbar is the exception and
// is laid out directly in pixels.
void place(QWidget* w, int x, int y, int width, int height)
{
    w->setGeometry(px(x), px(y), px(width), px(height));
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h, bool bold = true)
{
    auto* l = new QLabel(text, parent);
    // Titles come from file names and tags. As plain text, a name such as "<b>x</b>" is shown as
    // written and not taken as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setFont(classicFont(QStringLiteral("Tahoma"), bold ? 9 : 8.25, bold));
    l->setStyleSheet(QStringLiteral("color: rgb(225, 230, 240); background: transparent;"));
    place(l, x, y, w, h);
    return l;
}

QTreeWidget* listView(QWidget* parent, const QStringList& columns)
{
    auto* t = new QTreeWidget(parent);
    t->setHeaderLabels(columns);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setAllColumnsShowFocus(true);
    // Cutting long entries in the middle keeps both the start of a path and the file name at its
    // end readable.
    t->setTextElideMode(Qt::ElideMiddle);
    // Column 0 takes the free width and column 1 stays at 64 pixels. With the last section
    // stretching as well, the length column would not keep its size.
    t->header()->setStretchLastSection(false);
    t->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    t->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    t->header()->resizeSection(1, 64);
    return t;
}

QScrollBar* bar(QWidget* parent, Qt::Orientation o, int lo, int hi, int value)
{
    auto* s = new QScrollBar(o, parent);
    s->setRange(lo, hi);
    s->setValue(value);
    // A page is a tenth of the range: 29 for an equalizer bar (0 to 299), 7 for the volume (0 to
    // 75). The lower bound of 1 keeps paging working on a very short range.
    s->setPageStep(std::max(1, (hi - lo) / 10));
    return s;
}

// Centre frequencies in Hz, one for each band. The index is shared with Eq, the sliders, and eqfx,
// the effect handles.
constexpr int kEqCentres[10] = {80, 120, 230, 460, 690, 919, 1838, 3675, 7350, 14700};

// An integer setting: a missing, empty, non-numeric or out-of-range value
// leaves the control as it is.
void loadBar(QScrollBar* s, const QString& text)
{
    // A value that differs from the bar's current one fires valueChanged, so gainStep, reverbStep
    // or applyVolume can run while settings are loaded, before any stream exists. With the range
    // check, "300" for an equalizer bar is ignored, as its maximum is 299.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (ok && v >= s->minimum() && v <= s->maximum())
        s->setValue(v);
}

// The flags read with this are compared with 1, so text that is no number counts as off.
long loadFlag(const QString& text)
{
    bool ok = false;
    const long v = text.trimmed().toLong(&ok);
    return ok ? v : 0;
}

} // namespace

// The lists start without widgets and get them in buildControls. That must run before startUp,
// because loading the settings writes into the bars and check boxes. The clock as seed gives each
// program start its own shuffle order.
Form1::Form1(audio::AudioEngine& engine, QWidget* parent)
    : QWidget(parent), lists(nullptr, nullptr), engine_(engine),
      random_(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()))
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(QIcon(QPixmap::fromImage(programIcon(Program::Audio, 32))));
    endProgram = [] { QApplication::quit(); };
    popup = [](QMenu* m, QPoint at) { m->exec(at); };
    buildControls();
    startUp();
}

// A running conversion ends while the window it reports to is whole.
Form1::~Form1() { abortConversion(); }

void Form1::buildControls()
{
    resize(px(kWidthTwips), px(kHeightTwips));
    setMouseTracking(false);

    WMTitleBar1 = new skin::WMTitleBar(this);
    WMTitleBar1->setCaption(QString::fromLatin1(kCaption));
    // The title bar's own buttons are off; Picture1 and Picture2 take their place. Those two are
    // created after the bar, so as later siblings they lie on top of it and receive the clicks.
    WMTitleBar1->setHasClose(false);
    WMTitleBar1->setHasMin(false);
    WMTitleBar1->setIcon(programIcon(Program::Audio, 16));
    place(WMTitleBar1, 0, 0, 8475, 360);
    WMTitleBar1->SizeIt();

    using art::Glyph;
    Picture2 = new ClickPicture(art::transport(Glyph::Minimise, 17), this);
    place(Picture2, 7845, 45, 255, 255);
    Picture1 = new ClickPicture(art::transport(Glyph::Close, 17), this);
    place(Picture1, 8160, 45, 255, 255);
    connect(Picture2, &ClickPicture::clicked, this, [this] { showMinimized(); });
    connect(Picture1, &ClickPicture::clicked, this, &Form1::closePictureClick);

    static const char* tips[12] = {"Open",
                                   "Save",
                                   "Randomnize",
                                   "Remove a track from playlist",
                                   "Clear playlist",
                                   "Move a track up",
                                   "Move a track down",
                                   "Options",
                                   "Volume control",
                                   "Sound recorder",
                                   "Help",
                                   "About"};
    // The button index is the contract with toolbarClick: tips, art::toolIcon and the switch there
    // must keep the same order.
    for (int i = 0; i < 12; ++i) {
        auto* b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setToolTip(QString::fromLatin1(tips[i]));
        b->setIcon(QIcon(QPixmap::fromImage(art::toolIcon(i, 20))));
        b->setIconSize(QSize(20, 20));
        b->setGeometry(25 * i, 24, 25, 25);
        connect(b, &QToolButton::clicked, this, [this, i] { toolbarClick(i); });
        toolbar[i] = b;
    }

    Playlist1 = listView(this, {QStringLiteral("Title"), QStringLiteral("len")});
    place(Playlist1, 120, 840, 8250, 3810);
    // Lies over Playlist1 in almost the same rectangle. showPlaylist and showCdList hide one
    // before showing the other.
    cdplaylistW = listView(this, {QStringLiteral("Title"), QStringLiteral("len")});
    place(cdplaylistW, 120, 840, 8235, 3825);
    cdplaylistW->hide();
    // A hidden companion to Playlist1. PlaylistLists gets both widgets, so code should change
    // entries through lists and not in one widget alone, or the rows could drift apart.
    filename1 = listView(this, {QStringLiteral("Filename"), QStringLiteral("Length")});
    filename1->setGeometry(px(9000), px(9000), 100, 100);
    filename1->hide();
    lists = PlaylistLists(Playlist1, filename1);
    connect(Playlist1, &QTreeWidget::itemDoubleClicked, this, [this] { playlistDoubleClick(); });
    connect(cdplaylistW, &QTreeWidget::itemDoubleClicked, this, [this] {
        QTreeWidgetItem* it = cdplaylistW->currentItem();
        // An entry's user data is its track number, or the text "DATA" for a track that cannot be
        // played.
        if (!it || cdplaylistW->topLevelItemCount() == 0 || it->data(0, Qt::UserRole).toString() == QLatin1String("DATA"))
            return;
        // A conversion works on the player's channel, so it has to end before a track takes that
        // channel.
        abortConversion();
        if (plugins.PlayCDTrack)
            plugins.PlayCDTrack(*this, it->data(0, Qt::UserRole).toInt());
    });
    // Mouse events over the rows of a tree widget go to its viewport. A filter on the widget
    // itself would not see the right-button release that opens the menu.
    Playlist1->viewport()->installEventFilter(this);
    cdplaylistW->viewport()->installEventFilter(this);

    Position = new PositionBar(this);
    place(Position, 75, 4680, 8280, 330);
    connect(Position, &PositionBar::mouseAt, this, &Form1::seekAt);

    Titlelbl = label(this, QStringLiteral("Welcome to Audio Orvane 1.3"), 120, 5040, 6405, 300);
    Label4 = label(this, QString(), 120, 5280, 8250, 300);
    Tracktime = label(this, QString(), 120, 5520, 2295, 300);
    Label3 = label(this, QString(), 2790, 5520, 2580, 300);

    const int xs5[5] = {6600, 6960, 7320, 7680, 8040};
    const Glyph glyphs[5] = {Glyph::Prev, Glyph::Play, Glyph::Pause, Glyph::Stop, Glyph::Next};
    // Runs in step with xs5 and glyphs, from left to right. The members are not in numeric order:
    // Picture10 is Previous and comes first.
    ClickPicture** pics[5] = {&Picture10, &Picture6, &Picture7, &Picture8, &Picture9};
    for (int i = 0; i < 5; ++i) {
        *pics[i] = new ClickPicture(art::transport(glyphs[i], 21), this, art::transport(glyphs[i], 21, true));
        place(*pics[i], xs5[i], 5040, 315, 315);
    }
    connect(Picture6, &ClickPicture::clicked, this, &Form1::playPictureClick);
    connect(Picture7, &ClickPicture::clicked, this, &Form1::Pause);
    connect(Picture8, &ClickPicture::clicked, this, &Form1::StopPlay);
    connect(Picture9, &ClickPicture::clicked, this, &Form1::NextTrack);
    connect(Picture10, &ClickPicture::clicked, this, &Form1::PrevTrack);

    // The second set, outside the visible area.
    const int xb[5] = {9360, 9675, 9960, 10260, 10560};
    const char* btips[5] = {"Previous", "Play", "Pause", "Stop", "Next"};
    // Same order as glyphs and btips. These buttons lead to the same methods as the visible set,
    // except that PlayB does not load the tags as Picture6 does.
    ClickPicture** bs[5] = {&PrevTrkB, &PlayB, &PauResB, &StopB, &NextTrkB};
    for (int i = 0; i < 5; ++i) {
        *bs[i] = new ClickPicture(art::transport(glyphs[i], 20), this, art::transport(glyphs[i], 20, true));
        place(*bs[i], xb[i], 2040, 300, 300);
        (*bs[i])->setToolTip(QString::fromLatin1(btips[i]));
    }
    connect(PlayB, &ClickPicture::clicked, this, &Form1::PlayB_Click);
    connect(PauResB, &ClickPicture::clicked, this, &Form1::Pause);
    connect(StopB, &ClickPicture::clicked, this, &Form1::StopPlay);
    connect(NextTrkB, &ClickPicture::clicked, this, &Form1::NextTrack);
    connect(PrevTrkB, &ClickPicture::clicked, this, &Form1::PrevTrack);

    Visbox = new forms::PictureBox(this);
    place(Visbox, 90, 5880, 3585, 1800);
    Visbox->setBackColor(RGB(0, 0, 0));
    Visbox->cls();
    // Button 1 is the left one; only its release moves on to the next visualisation.
    connect(Visbox, &forms::PictureBox::mouseUp, this, [this](int b, int, float, float) {
        if (b == 1)
            visboxClick();
    });
    VisBar = vis::makeVisBar();

    Label5 = label(this, QStringLiteral("Playlist:"), 3840, 5880, 900, 300, false);
    Picture4 = new ClickPicture(art::captionButton(QStringLiteral("Files"), px(705), px(300)), this);
    place(Picture4, 3840, 6240, 705, 300);
    Picture3 = new ClickPicture(art::captionButton(QStringLiteral("CD"), px(705), px(300)), this);
    place(Picture3, 3840, 6600, 705, 300);
    connect(Picture4, &ClickPicture::clicked, this, &Form1::showPlaylist);
    connect(Picture3, &ClickPicture::clicked, this, &Form1::showCdList);

    EQOn = new Check(this, QStringLiteral("EQOn"));
    place(EQOn, 4800, 5880, 195, 195);
    label(this, QStringLiteral("Equalizer"), 5040, 5880, 1200, 255, false);
    connect(EQOn, &Check::Click, this, &Form1::EQOn_Click);
    for (int i = 0; i < 10; ++i) {
        // The top of the bar is 0 and the bottom 299. The middle start value, 149, is the one
        // resetClick returns to. Connecting after the value is set keeps gainStep from running
        // during construction.
        Eq[i] = bar(this, Qt::Vertical, 0, 299, 149);
        place(Eq[i], 4800 + 360 * i, 6210, 255, 1470);
        connect(Eq[i], &QScrollBar::valueChanged, this, [this, i] { gainStep(i); });
    }
    resetimg = new ClickPicture(art::transport(Glyph::Reset, 12), this);
    place(resetimg, 8040, 5880, 180, 180);
    resetimg->setToolTip(QStringLiteral("Reset"));
    connect(resetimg, &ClickPicture::clicked, this, &Form1::resetClick);

    rvbon = new Check(this, QStringLiteral("rvbon"));
    place(rvbon, 120, 7800, 195, 195);
    label(this, QStringLiteral("Reverb"), 360, 7800, 1200, 255, false);
    connect(rvbon, &Check::Click, this, &Form1::rvbon_Click);
    // rvb[0] is the reverb time and rvb[1] goes into the mix. The lower limit of 1 matters for
    // rvb[1], because reverbStep divides by its value.
    rvb[0] = bar(this, Qt::Horizontal, 1, 3000, 2000);
    place(rvb[0], 1560, 8010, 2460, 255);
    label(this, QStringLiteral("Chorus:"), 120, 8070, 1400, 255, false);
    rvb[1] = bar(this, Qt::Horizontal, 1, 250, 200);
    place(rvb[1], 1560, 8325, 2460, 255);
    label(this, QStringLiteral("Strength:"), 120, 8355, 1400, 255, false);
    for (QScrollBar* r : rvb)
        connect(r, &QScrollBar::valueChanged, this, [this] { reverbStep(); });

    Label6 = label(this, QStringLiteral("Volume:"), 4800, 7920, 1000, 255, false);
    Volume = bar(this, Qt::Horizontal, 0, 75, 75);
    place(Volume, 5880, 7920, 2415, 255);
    connect(Volume, &QScrollBar::valueChanged, this, [this] { applyVolume(); });

    // Never shown to the user: it holds the 16-pixel program icon for the tray, which startUp
    // hands to ct.
    iconbox = new forms::PictureBox(this);
    place(iconbox, 2760, 9240, 270, 270);
    iconbox->hide();

    filetimer.setInterval(250);
    vistimer.setInterval(kTimerMs);
    connect(&filetimer, &QTimer::timeout, this, &Form1::fileTimerTick);
    connect(&vistimer, &QTimer::timeout, this, &Form1::visTimerTick);

    // listRightRelease finds the entries to disable by the text "Convert", so a new caption in
    // either menu must be changed there too.
    mnump3 = new QMenu(QStringLiteral("mp3"), this);
    connect(mnump3->addAction(QStringLiteral("Edit track tags")), &QAction::triggered, this, &Form1::editTags);
    connect(mnump3->addAction(QStringLiteral("Convert")), &QAction::triggered, this, [this] { convertSelected(false); });
    mnucd = new QMenu(QStringLiteral("cd"), this);
    connect(mnucd->addAction(QStringLiteral("Convert")), &QAction::triggered, this, [this] { convertSelected(true); });

    background_ = art::background(size());
}

void Form1::startUp()
{
    vistype = 1;
    ct = std::make_unique<skin::CTray>();
    iconbox->setPicture(programIcon(Program::Audio, 16));
    ct->setPicbox(iconbox);
    ct->setTipText(windowTitle());
    connect(ct.get(), &skin::CTray::LButtonDblClick, this, &Form1::ct_LButtonDblClick);
    // Written files live in the user's data folder; shipped ones beside the program.
    ap = files::userDataFolder(QStringLiteral("audioorvane"));
    // From here on ap is either empty or ends in a slash. settingsPath relies on this when it cuts
    // off the last character, and SaveSettings when it appends a file name.
    if (!ap.isEmpty() && !ap.endsWith(QLatin1Char('/')))
        ap += QLatin1Char('/');
    // On a first start this writes the controls' initial values, so LoadSettings then has a file
    // to read.
    if (!FileExists(settingsPath()))
        SaveSettings();
    // Must come before the test of nodsp below, which is read here.
    LoadSettings();
    MediaType = QStringLiteral("MP3");
    resize(px(kWidthTwips), px(kHeightTwips));
    // The available area leaves out panels and task bars. Subtracting half the window's own size
    // turns the centre of the screen into the top left corner.
    if (QScreen* sc = QGuiApplication::primaryScreen())
        move(sc->availableGeometry().center() - rect().center());
    SpecInfo = vis::SpecInfo();
    // With effects switched off in the settings the sound device is not probed at all, and DXVerX
    // keeps the value it had.
    if (nodsp == 1) {
        disableEffects();
        return;
    }
    audio::DeviceInfo info;
    info.size = 60;
    // A trial start, only to learn the DirectX version. The library is freed again afterwards
    // because restartLibrary opens it anew for each entry.
    if (!engine_.BASS_Init(1, 44100, 0, this, nullptr)) {
        // No sound server: nothing will play; say so and go on.
        Titlelbl->setText(BassErrorText(engine_.BASS_ErrorGetCode()));
        DXVerX = 0;
        engine_.BASS_Free();
        return;
    }
    engine_.BASS_GetInfo(info);
    DXVerX = long(info.dsver);
    // Below 8 there are no effects. Exactly 8 allows them but PlayMP3 still opens streams without
    // the float flag, which it adds from 9 on.
    if (DXVerX < 8) {
        engine_.BASS_Free();
        Titlelbl->setText(QStringLiteral("DirectX 8 was not installed, Equalizer and Reverb are disabled"));
        disableEffects();
    }
    engine_.BASS_Free();
}

// The boxes are cleared and not just greyed, because applyEffectsAndVolume goes by their values
// for each new stream: a disabled box still at 1 would go on attaching effects. The zeros are also
// what SaveSettings stores later.
void Form1::disableEffects()
{
    EQOn->setValue(0);
    rvbon->setValue(0);
    EQOn->setEnabled(false);
    rvbon->setEnabled(false);
    rvb[0]->setEnabled(false);
    rvb[1]->setEnabled(false);
    for (QScrollBar* e : Eq)
        e->setEnabled(false);
}

// ap loses its closing slash because findNoCase takes the folder and the name apart. Without a
// data folder the current directory is used.
QString Form1::settingsPath() const { return files::findNoCase(ap.isEmpty() ? QStringLiteral(".") : ap.chopped(1), QStringLiteral("Settings.ini")); }

// ---- small procedures

bool Form1::FileExists(const QString& FileName) { return xx::FileExists(FileName); }

QString Form1::GetFileName(const QString& dd)
{
    // Playlists can hold paths of either style, so the later of the two separators counts:
    // "C:\music\a.mp3" gives "a.mp3". A text without a separator comes back whole.
    const int at = std::max(dd.lastIndexOf(QLatin1Char('/')), dd.lastIndexOf(QLatin1Char('\\')));
    return at < 0 ? dd : dd.mid(at + 1);
}

float Form1::BytesToSeconds(audio::Handle handle, qint64 bytes)
{
    return float(engine_.BASS_ChannelBytes2Seconds(handle, bytes));
}

bool Form1::SetChannelPosition(audio::Handle handle, qint64 bytes)
{
    // The clamp comes before the cast: a negative position would otherwise turn into a huge
    // unsigned one.
    return engine_.BASS_ChannelSetPosition(handle, std::uint64_t(std::max<qint64>(0, bytes)));
}

// ---- effects

void Form1::removeEffects()
{
    // Needs curchan and the library as they were when the effects were set, so callers run it
    // before they free either.
    engine_.BASS_ChannelRemoveFX(curchan, fxr);
    for (audio::Handle fx : eqfx)
        engine_.BASS_ChannelRemoveFX(curchan, fx);
}

// Runs on a click and again for each new stream, since effects belong to one channel and do not
// move on to the next. A value of 2, which the settings may hold, changes nothing.
void Form1::EQOn_Click()
{
    switch (EQOn->value()) {
    case 0:
        for (audio::Handle fx : eqfx)
            engine_.BASS_ChannelRemoveFX(curchan, fx);
        break;
    case 1:
        for (audio::Handle& fx : eqfx)
            fx = engine_.BASS_ChannelSetFX(curchan, audio::FxParamEq);
        // Each band first gets its centre and width with a flat gain. The second loop must follow,
        // because gainStep reads the parameters back and replaces the gain alone.
        for (int i = 0; i < 10; ++i) {
            audio::ParamEqParams p;
            p.fCenter = float(kEqCentres[i]);
            p.fBandwidth = 1.0f;
            p.fGain = 0;
            engine_.BASS_FXSetParameters(eqfx[i], p);
        }
        for (int i = 0; i < 10; ++i)
            gainStep(i);
        break;
    default:
        break;
    }
}

// Turns a slider position into decibels, in tenths: 0 at the top gives +15, 149 gives +0.1 and 299
// at the bottom gives -14.9. Reading the parameters first keeps the band's centre and width.
void Form1::gainStep(int band)
{
    audio::ParamEqParams p;
    engine_.BASS_FXGetParameters(eqfx[band], p);
    p.fGain = 15.0f - float(Eq[band]->value()) / 10.0f;
    engine_.BASS_FXSetParameters(eqfx[band], p);
}

// Works like EQOn_Click with one effect. The new handle must be in fxr before reverbStep, which
// sets its parameters through that member.
void Form1::rvbon_Click()
{
    switch (rvbon->value()) {
    case 0: engine_.BASS_ChannelRemoveFX(curchan, fxr); break;
    case 1:
        fxr = engine_.BASS_ChannelSetFX(curchan, audio::FxReverb);
        reverbStep();
        break;
    default: break;
    }
}

void Form1::reverbStep()
{
    audio::ReverbParams r;
    engine_.BASS_FXGetParameters(fxr, r);
    r.fInGain = 0;
    // A higher slider value brings the mix closer to 0 and so gives more reverb: 100 gives 80 *
    // -0.12 = -9.6, the initial 200 gives -4.8 and 250 gives -3.84.
    r.fReverbMix = float(8000.0 / rvb[1]->value() * -0.12);
    r.fReverbTime = float(rvb[0]->value());
    engine_.BASS_FXSetParameters(fxr, r);
}

void Form1::resetClick()
{
    // Each bar that moves fires valueChanged, and gainStep then updates its band. Bars already at
    // 149 stay silent.
    for (QScrollBar* e : Eq)
        e->setValue(149);
}

// The volume belongs to the channel as well, so it has to be set again for each new stream and not
// only when the slider moves.
void Form1::applyVolume() { engine_.BASS_ChannelSetAttributes(curchan, 0, Volume->value(), 0); }

// Expects curchan to be the new stream already; the three steps read the controls and act on that
// handle.
void Form1::applyEffectsAndVolume()
{
    rvbon_Click();
    EQOn_Click();
    applyVolume();
}

// ---- playing

bool Form1::restartLibrary()
{
    // The effects come off while the old stream and library still exist; after BASS_Free their
    // handles mean nothing.
    removeEffects();
    engine_.BASS_Free();
    // The usebad setting trades quality for a lighter load: 22,050 Hz mono in place of 44,100 Hz
    // stereo.
    const bool bad = usebad == 1;
    if (!engine_.BASS_Init(1, bad ? 22050 : 44100, bad ? audio::DeviceMono : 0, this, nullptr)) {
        Titlelbl->setText(BassErrorText(engine_.BASS_ErrorGetCode()));
        return false;
    }
    engine_.BASS_SetConfig(audio::ConfigFloatDsp, 1);
    return true;
}

void Form1::playFailed(const QString& path)
{
    // The error text is fetched first, because BASS keeps only the code of the latest call and
    // BASS_Free would replace it.
    const QString why = BassErrorText(engine_.BASS_ErrorGetCode());
    engine_.BASS_Free();
    Titlelbl->setText(QStringLiteral("Could not play %1: %2").arg(GetFileName(path), why));
    ++failedInRow_;
}

// Opens and starts the entry with this number, counted from 1. Each early return adds one to
// failedInRow_, and just a start that reaches the end sets it back to 0; fileTimerTick uses the
// count to give up on a list without playable entries. The timers are left as they are on failure,
// so a running filetimer can go on to the next entry.
void Form1::PlayMP3(long tracknumber, const QString&)
{
    if (!restartLibrary()) {
        ++failedInRow_;
        return;
    }
    const QString path = lists.path(int(tracknumber));
    if (tracknumber < 1 || !FileExists(path)) {
        ++failedInRow_;
        return;
    }
    const std::uint32_t flags = DXVerX > 8 ? (audio::StreamAutoFree | audio::SampleFloat) : audio::StreamAutoFree;
    const std::string file = QFile::encodeName(path).toStdString();
    // Windows Media files need the stream opener of the WMA add-on. The last three letters decide,
    // in any case.
    curchan = path.right(3).toUpper() == QLatin1String("WMA")
                  ? engine_.BASS_WMA_StreamCreateFile(false, file, 0, 0, flags)
                  : engine_.BASS_StreamCreateFile(false, file, 0, 0, flags);
    if (curchan == 0) {
        playFailed(path);
        return;
    }
    const qint64 length = engine_.BASS_StreamGetLength(curchan);
    // The position bar is scaled in bytes, like the channel's position, so a tick or a seek needs
    // no conversion. A length it does not accept counts as a failed start.
    if (length <= 0 || !Position->setMax(length)) {
        playFailed(path);
        return;
    }
    const float seconds = BytesToSeconds(curchan, length);
    // Written as a negation so that a NaN is refused too. The bitrate below divides by this value.
    if (!(seconds > 0)) {
        playFailed(path);
        return;
    }
    // Two forms of one length: the rounded time for the eye, and the seconds with seven digits,
    // about what a float holds. For 215.4 seconds that is FormatTime(215) and "215.4".
    lists.setLengths(int(tracknumber), FormatTime(long(basic::roundHalfEven(seconds))),
                     QString::number(double(seconds), 'g', 7));
    s = GetFileName(path);
    QString title;
    // WAV files are not searched for a tag and go straight to the file name.
    if (path.right(3).toUpper() != QLatin1String("WAV")) {
        xx::GetTag(path);
        if (xx::HasTag())
            title = xx::boxText(xx::TagArtist()).trimmed() + QStringLiteral(" - ") +
                    xx::boxText(xx::TagTitle()).trimmed();
    }
    // Without a tag the name loses its last four characters, so "song.mp3" becomes "song". The max
    // keeps the count from going negative for names shorter than that.
    if (title.isEmpty())
        title = s.left(std::max(0, int(s.size()) - 4));
    lists.setTitle(int(tracknumber), title);
    // Before BASS_StreamPlay, so the first sound heard already has the effects and the chosen
    // volume.
    applyEffectsAndVolume();
    MediaType = QStringLiteral("MP3");
    lists.select(int(tracknumberX));
    engine_.BASS_StreamPlay(curchan, false, 0);
    Titlelbl->setText(title);
    setTipToCaption();
    filetimer.setInterval(kTimerMs);
    vistimer.setInterval(kTimerMs);
    filetimer.start();
    vistimer.start();
    audio::ChannelInfo info;
    engine_.BASS_ChannelGetInfo(curchan, info);
    // 125 bytes make one kilobit. A file of 5,760,000 bytes lasting 240 seconds has 24,000 bytes a
    // second, shown as 192 kbps. The whole file counts, tags included, so this is an average.
    const double kbps = double(QFileInfo(path).size()) / seconds / 125.0;
    Label4->setText(QStringLiteral("Stream: ") + QString::number(qint64(basic::roundHalfEven(kbps))) +
                    QStringLiteral(" kbps                 Quality: ") +
                    ((info.flags & audio::SampleFloat) ? QStringLiteral("32 Bit") : QStringLiteral("16 Bit")));
    GetListLen();
    failedInRow_ = 0;
}

void Form1::StopPlay()
{
    // The timers stop first. A later tick of filetimer would ask a freed channel for position and
    // length, and equal answers count as the end of a track and start the next one.
    filetimer.stop();
    vistimer.stop();
    engine_.BASS_ChannelStop(curchan);
    for (audio::Handle fx : eqfx)
        engine_.BASS_ChannelRemoveFX(curchan, fx);
    engine_.BASS_ChannelRemoveFX(curchan, fxr);
    // Effects, stream and library go in the reverse of the order in which they were made. Playing
    // again is possible because PlayMP3 opens the library itself.
    engine_.BASS_StreamFree(curchan);
    engine_.BASS_Free();
}

void Form1::Pause()
{
    // One button for both directions: whatever is not playing at the moment is resumed.
    if (engine_.BASS_ChannelIsActive(curchan) == audio::ActivePlaying)
        engine_.BASS_ChannelPause(curchan);
    else
        engine_.BASS_ChannelResume(curchan);
}

// Files count from 1 and CD tracks from 0, so the two wrap differently: with 12 entries a file
// list goes from 12 to 1 and a CD from 11 to 0. During a conversion MediaType matches neither
// branch and the button does nothing.
void Form1::NextTrack()
{
    if (MediaType == QLatin1String("MP3")) {
        if (++tracknumberX > lists.count())
            tracknumberX = 1;
        PlayMP3(tracknumberX);
    } else if (MediaType == QLatin1String("CD")) {
        if (++cdtracknumberx > cdplaylistW->topLevelItemCount() - 1)
            cdtracknumberx = 0;
        if (plugins.PlayCDTrack)
            plugins.PlayCDTrack(*this, cdtracknumberx);
    }
}

void Form1::PrevTrack()
{
    if (MediaType == QLatin1String("MP3")) {
        // With an empty list this becomes 0, which PlayMP3 turns away as a failed start.
        if (--tracknumberX < 1)
            tracknumberX = lists.count();
        PlayMP3(tracknumberX);
    } else if (MediaType == QLatin1String("CD")) {
        if (--cdtracknumberx < 0)
            cdtracknumberx = cdplaylistW->topLevelItemCount() - 1;
        if (plugins.PlayCDTrack)
            plugins.PlayCDTrack(*this, cdtracknumberx);
    }
}

void Form1::PlayB_Click()
{
    if (MediaType == QLatin1String("MP3"))
        PlayMP3(tracknumberX);
    else if (MediaType == QLatin1String("CD") && plugins.PlayCDTrack)
        plugins.PlayCDTrack(*this, cdtracknumberx);
}

// Uses playform and not form4, so playing an entry does not replace what the user is editing in
// the tag window.
void Form1::tagStep(const QString& path) { playform()->LoadTags(path); }

void Form1::playPictureClick()
{
    if (MediaType == QLatin1String("MP3")) {
        if (const int sel = lists.selected())
            tagStep(lists.path(sel));
        PlayMP3(tracknumberX);
    } else if (MediaType == QLatin1String("CD") && plugins.PlayCDTrack) {
        plugins.PlayCDTrack(*this, cdtracknumberx);
    }
}

void Form1::playlistDoubleClick()
{
    // selected() counts from 1, and 0 means that no row is selected.
    const int sel = lists.selected();
    if (lists.count() == 0 || sel == 0)
        return;
    abortConversion();
    tracknumberX = sel;
    tagStep(lists.path(sel));
    // The user's own choice begins a new count, so earlier failures do not stop the search after
    // this entry.
    failedInRow_ = 0;
    PlayMP3(tracknumberX);
}

void Form1::closePictureClick()
{
    // The conversion ends first because StopPlay frees the channel and library it works with.
    abortConversion();
    StopPlay();
    if (endProgram)
        endProgram();
}

void Form1::showPlaylist()
{
    cdplaylistW->hide();
    Playlist1->show();
}

void Form1::showCdList()
{
    Playlist1->hide();
    cdplaylistW->show();
    // Runs on each switch to the CD list, so a disc changed in the meantime can be noticed.
    if (plugins.CheckCD)
        plugins.CheckCD(*this);
}

// Moves the display along while a track plays and picks the next one at its end. A conversion is
// left alone, as its MediaType is neither of the two.
void Form1::fileTimerTick()
{
    const bool mp3 = MediaType == QLatin1String("MP3"), cd = MediaType == QLatin1String("CD");
    if (!mp3 && !cd)
        return;
    const qint64 pos = engine_.BASS_ChannelGetPosition(curchan);
    const qint64 len = engine_.BASS_StreamGetLength(curchan);
    if (pos == len) {
        if (mp3) {
            // A whole pass without a playable entry: stop trying.
            if (failedInRow_ >= std::max(1, lists.count())) {
                filetimer.stop();
                vistimer.stop();
                return;
            }
            if (++tracknumberX > lists.count())
                tracknumberX = 1;
            // The saved song number is loaded without a range check, so it can be negative: -5
            // becomes -4 above and is then set to 1.
            if (tracknumberX < 1)
                tracknumberX = 1;
            PlayMP3(tracknumberX);
        } else {
            if (++cdtracknumberx > cdplaylistW->topLevelItemCount() - 1)
                cdtracknumberx = 0;
            if (cdtracknumberx < 0)
                cdtracknumberx = 0;
            if (plugins.PlayCDTrack)
                plugins.PlayCDTrack(*this, cdtracknumberx);
        }
        // pos and len belong to the stream that has just been replaced, so they must not reach the
        // display.
        return;
    }
    Position->setValue(pos);
    Tracktime->setText(FormatTime(long(basic::roundHalfEven(BytesToSeconds(curchan, pos)))) + QStringLiteral(" / ") +
                       FormatTime(long(basic::roundHalfEven(BytesToSeconds(curchan, len)))));
}

void Form1::seekAt(double x)
{
    if (Position->width() <= 0)
        return;
    // The bar's maximum is in bytes, so a click maps straight to a channel position: with
    // 10,000,000 bytes over 500 pixels, x = 125 gives 2,500,000. The width was tested above
    // because it is the divisor.
    const double v = double(Position->Max()) / Position->width() * x;
    // Moves the bar at once and does not wait for the next tick.
    Position->setValue(qint64(basic::roundHalfEven(v)));
    SetChannelPosition(curchan, qint64(basic::roundHalfEven(v)));
}

// The full exit. Sound is released first, then the settings are saved while the controls still
// hold their values, and the tray icon is removed before its object goes. endProgram comes last
// because nothing may depend on the window after it.
void Form1::closee_Click()
{
    abortConversion();
    removeEffects();
    engine_.BASS_StreamFree(curchan);
    engine_.BASS_Free();
    SaveSettings();
    if (ct)
        ct->DeleteIcon();
    xs.reset();
    ct.reset();
    if (endProgram)
        endProgram();
}

void Form1::ct_LButtonDblClick()
{
    filetimer.setInterval(kTimerMs);
    // During a conversion the visualisation stays off, since the channel is then in use for
    // decoding.
    if (MediaType != QLatin1String("CONV"))
        vistimer.start();
    showNormal();
}

// ---- PlayerHost

void Form1::stopTimers()
{
    filetimer.stop();
    vistimer.stop();
}

void Form1::startTimers()
{
    vistimer.start();
    filetimer.start();
}

void Form1::setTitle(const QString& text) { Titlelbl->setText(text); }
void Form1::setStreamLine(const QString& text) { Label4->setText(text); }

void Form1::setPosition(qint64 max, qint64 value)
{
    // The maximum goes in first, so that the value is set against the new range.
    Position->setMax(max);
    Position->setValue(value);
}

void Form1::setTipToCaption()
{
    // ct is gone once closee_Click has run.
    if (ct)
        ct->setTipText(windowTitle());
}

// ---- playlist commands

void Form1::ReadList(const QString& pathname, int Noclearentries)
{
    // The namespace is needed: without it the name would mean this member function and not the one
    // that fills the lists.
    player::ReadList(lists, pathname, Noclearentries);
    GetListLen();
}

bool Form1::WriteList(const QString& ListFile, long ListType)
{
    return player::WriteList(lists, ListFile, ListType);
}

void Form1::RandList()
{
    intNumberOfEntries = lists.count();
    player::RandList(lists, random_);
}

void Form1::GetListLen()
{
    const QString t = GetListLenText(lists);
    // An empty text leaves the previous total on show.
    if (!t.isEmpty())
        Label3->setText(t);
}

void Form1::addFiles()
{
    forms::FileDialogRequest r;
    r.kind = forms::FileDialogRequest::Open;
    r.filter = QStringLiteral("MP1, MP2, MP3, WAV, OGG, WMA|*.mp1;*.mp2;*.mp3;*.wav;*.ogg;*.wma|M3U|*.m3u|");
    r.multiSelect = true;
    const forms::FileDialogResult res = forms::ui().fileDialog(r);
    if (!res.accepted)
        return;
    QStringList names = res.fileNames;
    // A dialog may fill in just the single name; it is then treated as a list of one.
    if (names.isEmpty() && !res.fileName.isEmpty())
        names << res.fileName;
    if (names.isEmpty())
        return;
    // The dialog's result in its classic form: one path, or the folder and the names.
    QString result;
    if (names.size() == 1) {
        result = names[0];
    } else {
        // For several files the text is the folder, then each bare name after a null character:
        // "/music", "a.mp3", "b.mp3". CountFilesInList and GetFileFromList take it apart again,
        // counting from 1. The folder is that of the first name, so all are taken to lie in one
        // folder.
        result = QFileInfo(names[0]).absolutePath();
        for (const QString& n : names)
            result += QChar(0) + QFileInfo(n).fileName();
    }
    const int n = CountFilesInList(result);
    for (int i = 1; i <= n; ++i) {
        const QString path = GetFileFromList(result, i);
        const QFileInfo info(path);
        // A missing file ends the adding, while an empty one is only passed over.
        if (!info.exists())
            break;
        if (info.size() == 0)
            continue;
        // Filter entries count from 1, so 2 is the M3U line and the file is read as a playlist.
        // Any other file becomes an entry that shows its path and the length "0" until PlayMP3
        // writes the real title and time.
        if (res.filterIndex == 2)
            ReadList(path, 1);
        else
            lists.append(path, QStringLiteral("0"), path, QString());
    }
}

void Form1::saveList()
{
    forms::FileDialogRequest r;
    r.kind = forms::FileDialogRequest::Save;
    r.title = QStringLiteral("Save");
    r.filter = QStringLiteral("M3U|*.m3u|");
    const forms::FileDialogResult res = forms::ui().fileDialog(r);
    if (!res.accepted || res.fileName.isEmpty())
        return;
    QString why;
    // List type 2 goes with the M3U filter; SaveSettings uses type 1 for the program's own
    // playlist. The member WriteList is bypassed because it does not pass on the reason for a
    // failure.
    if (!player::WriteList(lists, res.fileName, 2, &why))
        forms::msgBox(QStringLiteral("The playlist could not be saved: %1").arg(why), forms::MsgButtons::OK,
                      forms::MsgIcon::Exclamation);
}

void Form1::toolbarClick(int index)
{
    switch (index) {
    case 0: addFiles(); break;
    case 1: saveList(); break;
    case 2:
        // The drawing pauses during the shuffle and starts again afterwards, except in a
        // conversion, which keeps the timers off.
        vistimer.stop();
        RandList();
        if (MediaType != QLatin1String("CONV"))
            vistimer.start();
        break;
    case 3: {
        const int sel = lists.selected();
        if (sel == 0)
            break;
        lists.remove(sel);
        // Keeps the number on the same track when an earlier row goes: with 5 playing, removing 3
        // makes it 4. Removing row 5 itself also gives 4, so the next step up lands on the entry
        // that moved into its place.
        if (tracknumberX >= sel)
            --tracknumberX;
        break;
    }
    case 4: lists.clear(); break;
    case 5:
    case 6: {
        const int sel = lists.selected(), n = lists.count();
        if (sel == 0)
            break;
        // Wraps at both ends: in a list of four, moving row 1 up swaps it with row 4, and moving
        // row 4 down swaps it with row 1. The rows between stay where they are.
        const int other = index == 5 ? (sel == 1 ? n : sel - 1) : (sel == n ? 1 : sel + 1);
        lists.swap(sel, other);
        // The selection follows the moved entry, so repeated clicks carry it further.
        lists.select(other);
        break;
    }
    case 7:
        form5()->show();
        form5()->raise();
        break;
    case 8:
        if (plugins.volumeControl)
            plugins.volumeControl(*this);
        break;
    case 9:
        if (plugins.soundRecorder)
            plugins.soundRecorder(*this);
        break;
    case 10: ShellOpen(files::programFolder() + QStringLiteral("/audioorvanehelpen.chm")); break;
    case 11: frmAbout::showAbout(Program::Audio, this); break;
    default: break;
    }
}

// Opens the menu that belongs to the list, at a screen position. While a conversion runs the menu
// still opens, with "Convert" greyed in both menus.
void Form1::listRightRelease(QTreeWidget* list, QPoint at)
{
    if (list->topLevelItemCount() == 0 || !popup)
        return;
    const bool converting = plugins.converting && plugins.converting();
    for (QMenu* m : {mnump3, mnucd})
        for (QAction* a : m->actions())
            if (a->text() == QLatin1String("Convert"))
                a->setEnabled(!converting);
    popup(list == Playlist1 ? mnump3 : mnucd, at);
}

void Form1::editTags()
{
    // Without a selected row the window opens with whatever it held before.
    if (lists.count() > 0)
        if (const int sel = lists.selected())
            form4()->LoadTags(lists.path(sel));
    form4()->show();
    form4()->raise();
}

// Called before a double-clicked track starts and on the ways out of the window. Without a
// conversion plugin it does nothing.
void Form1::abortConversion()
{
    if (plugins.abortConversion)
        plugins.abortConversion();
}

void Form1::convertSelected(bool cd)
{
    // The menu greys its entry during a run, but this guard also covers calls that come from
    // elsewhere.
    if (!plugins.convert || (plugins.converting && plugins.converting()))
        return;
    if (cd) {
        QTreeWidgetItem* it = cdplaylistW->currentItem();
        if (cdplaylistW->topLevelItemCount() == 0 || !it ||
            it->data(0, Qt::UserRole).toString() == QLatin1String("DATA"))
            return;
        // The second value tells the two sources apart: -1 goes with a CD track number, 0 with a
        // file path.
        plugins.convert(*this, {it->data(0, Qt::UserRole).toString(), -1});
    } else {
        const int sel = lists.selected();
        if (lists.count() == 0 || sel == 0)
            return;
        plugins.convert(*this, {lists.path(sel), 0});
    }
}

// ---- settings

void Form1::LoadSettings()
{
    // IniFile returns a reference to the path that IniGet and IniPut work on, so it must be set
    // before either is used.
    xx::IniFile() = settingsPath();
    const QString q = QStringLiteral("QVL2");
    // Val takes the leading number and gives 0 for empty text, so the number need not fit the
    // list. PlayMP3 and fileTimerTick deal with values out of range.
    tracknumberX = long(basic::roundHalfEven(basic::Val(xx::IniGet(q, QStringLiteral("Cursong")))));
    loadBar(Volume, xx::IniGet(q, QStringLiteral("Volume")));
    loadBar(rvb[0], xx::IniGet(q, QStringLiteral("ReverbDelay")));
    loadBar(rvb[1], xx::IniGet(q, QStringLiteral("ReverbStrength")));
    // Band 0 is stored as EQ1 and band 9 as EQ10.
    for (int i = 0; i < 10; ++i)
        loadBar(Eq[i], xx::IniGet(q, QStringLiteral("EQ%1").arg(i + 1)));
    for (auto [box, key] : {std::pair{EQOn, "IsEqOn"}, std::pair{rvbon, "IsReverbOn"}}) {
        bool ok = false;
        const int v = xx::IniGet(q, QString::fromLatin1(key)).trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 2)
            box->setValue(v);
    }
    usebad = loadFlag(xx::IniGet(q, QStringLiteral("usebad")));
    nodsp = loadFlag(xx::IniGet(q, QStringLiteral("NODSP")));
    novis = loadFlag(xx::IniGet(q, QStringLiteral("NOVIS")));
    // form5() creates the options window here, during start-up, so its boxes show the loaded flags
    // when it is first opened.
    form5()->setBoxes(usebad, nodsp, novis);
}

void Form1::SaveSettings()
{
    xx::IniFile() = settingsPath();
    player::WriteList(lists, ap + QStringLiteral("Playlist.qvl"), 1);
    // The path is set a second time so that the values below go to the settings whatever file the
    // list writer left there.
    xx::IniFile() = settingsPath();
    const QString q = QStringLiteral("QVL2");
    xx::IniPut(q, QStringLiteral("Volume"), QString::number(Volume->value()));
    xx::IniPut(q, QStringLiteral("ReverbStrength"), QString::number(rvb[1]->value()));
    xx::IniPut(q, QStringLiteral("ReverbDelay"), QString::number(rvb[0]->value()));
    for (int i = 0; i < 10; ++i)
        xx::IniPut(q, QStringLiteral("EQ%1").arg(i + 1), QString::number(Eq[i]->value()));
    // With no row selected the song number already in the file stays.
    if (const int sel = lists.selected())
        xx::IniPut(q, QStringLiteral("CurSong"), QString::number(sel));
    xx::IniPut(q, QStringLiteral("IsEQOn"), QString::number(EQOn->value()));
    xx::IniPut(q, QStringLiteral("IsReverbOn"), QString::number(rvbon->value()));
}

// ---- visualisation

void Form1::visTimerTick()
{
    // The timer goes on ticking, so a change of novis takes effect at the next tick without a
    // restart.
    if (novis == 1)
        return;
    // Type 1 is the spectrum drawn from the large transform; types 2 to 5 are variants of the
    // bars.
    if (vistype == 1)
        BASS_VIS_CODE();
    else
        VisCode();
}

void Form1::BASS_VIS_CODE()
{
    engine_.BASS_ChannelGetData(curchan, SpecFFT.data(), audio::DataFFT2048);
    vis::specBits(SpecFFT.data(), SpecBits);
    vis::showSpecBits(Visbox->surface(), SpecBits, SpecInfo);
    Visbox->refresh();
}

void Form1::VisCode()
{
    if (isMinimized() || curchan == 0)
        return;
    // A 512-point transform gives 256 values, so the array and the flag below must change
    // together.
    float fft[256] = {};
    // With no data the last picture stays, and the levels are not stepped.
    if (engine_.BASS_ChannelGetData(curchan, fft, audio::DataFFT512) <= 0)
        return;
    vis::stepLevels(fft, VisFFT, VisLevels);
    DrawVisBars();
}

void Form1::DrawVisBars()
{
    vistimer.setInterval(kTimerMs);
    vis::DrawVisBars(Visbox->surface(), VisBar, VisLevels, int(vistype));
    Visbox->refresh();
}

void Form1::visboxClick()
{
    // Runs through 1 to 5 and round again: 5 is set to 0 and the increment makes it 1.
    if (vistype == 5)
        vistype = 0;
    ++vistype;
}

// ---- forms

Form4* Form1::form4()
{
    // Created on first use. The flag sets the two Form4 windows apart: false for this one, which
    // editTags opens, and true for playform.
    if (!form4_)
        form4_ = std::make_unique<Form4>(false, this);
    return form4_.get();
}

Form4* Form1::playform()
{
    if (!playform_)
        playform_ = std::make_unique<Form4>(true, this);
    return playform_.get();
}

Form5* Form1::form5()
{
    if (!form5_)
        form5_ = std::make_unique<Form5>(*this);
    return form5_.get();
}

// ---- window

void Form1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is drawn once and kept; only a change of the window's size makes a new one.
    if (background_.size() != size())
        background_ = art::background(size());
    p.drawImage(0, 0, background_);
}

// Press and release both clear the flag, so each press can start one drag even if the release of
// the last one did not arrive here.
void Form1::mousePressEvent(QMouseEvent*) { dragStarted_ = false; }
void Form1::mouseReleaseEvent(QMouseEvent*) { dragStarted_ = false; }

void Form1::mouseMoveEvent(QMouseEvent* e)
{
    // The Qt buttons become a bit mask in which 1 is the left button, the form windowMouseMove
    // tests.
    windowMouseMove(forms::basicButtons(e->buttons()));
}

void Form1::windowMouseMove(int button)
{
    if (!(button & 1) || dragStarted_)
        return;
    if (!xs)
        xs = std::make_unique<skin::clsTransForm>();
    // Set before DragForm, so that further moves of the same press do not start a second drag.
    dragStarted_ = true;
    xs->DragForm(this, 1);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            // The filter is installed on just two viewports, so whatever is not Playlist1's
            // belongs to the CD list.
            QTreeWidget* list = watched == Playlist1->viewport() ? Playlist1 : cdplaylistW;
            listRightRelease(list, me->globalPosition().toPoint());
        }
    }
    // The release is passed on, so the list still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

} // namespace orv::player
