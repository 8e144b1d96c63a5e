/*
 * Checks how the player draws spectrum and levels, how it reads and writes ID3 tags, and how other
 * windows plug into its main form. The tag functions share one current tag: GetTag fills it from a
 * file, the setters change it and PutTag writes it to the file last read, so a read has to come
 * first. The editor form works on that same state through LoadTags and SaveTags, and both report
 * success as an empty string. The main form reaches menus and plug-ins through replaceable
 * callbacks, which the tests fill with their own to see what was called.
 */
#include "player_fixture.h"

#include "forms/picture_box.h"
#include "tags_form.h"
#include "visualisation.h"
#include "xx.h"

#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace orv;
using namespace orv::player;
using playertest::Player;

TEST(Visualisation, SpectrumPictureSilenceAndAFullBin)
{
    const vis::BitmapInfo info = vis::SpecInfo();
    // Both entries fit a ramp from green to red, RGB(2i, 255 - 2i, 0): entry 1 gives (2, 253, 0)
    // and entry 120 gives (240, 15, 0).
    EXPECT_EQ(info.palette[1], RGB(2, 253, 0));
    EXPECT_EQ(info.palette[120], RGB(240, 15, 0));
    EXPECT_EQ(info.palette[160 + 3], RGB(24, 0, 255));
    EXPECT_EQ(info.palette[255], RGB(255, 255, 248));

    std::vector<float> fft(1025, 0.0f);
    std::vector<std::uint8_t> bits;
    vis::specBits(fft.data(), bits);
    // The picture is 240 x 120 = 28800 palette indices, and silence leaves each of them 0.
    EXPECT_EQ(std::count(bits.begin(), bits.end(), 0), 28800);
    // Bar b takes its height from bin b + 1 and stands in column 2b, so bin 6 is bar 5 in column
    // 10.
    fft[6] = 1.0f; // bar 5, column 10
    vis::specBits(fft.data(), bits);
    // A full bar fills its column, and each row holds its own number plus one, so the colour
    // depends on height alone.
    for (int n = 0; n < 120; ++n)
        EXPECT_EQ(bits[std::size_t(n * 240 + 10)], n + 1);
    // The gap columns beside it take the mean of -4 and 119: 57.5 -> 58.
    EXPECT_EQ(bits[58 * 240 + 9], 59);
    // The gap column ends at row 58, whose index is 58 + 1 = 59; the row above it stays empty.
    EXPECT_EQ(bits[59 * 240 + 9], 0);
    EXPECT_EQ(bits[58 * 240 + 11], 59);
    gdi::Surface box(239, 120, RGB(0, 0, 0));
    vis::showSpecBits(box, bits, info);
    // Row 0 of the bits is the bottom line of the box: row 0 lands on y = 119 and row 118, with
    // index 119, on y = 1. The top line of the box stays black although row 119 of the bits is
    // filled.
    EXPECT_EQ(box.pixel(10, 119), info.palette[1]);
    EXPECT_EQ(box.pixel(10, 1), info.palette[119]);
    EXPECT_EQ(box.pixel(10, 0), RGB(0, 0, 0));
    EXPECT_EQ(box.pixel(12, 100), RGB(0, 0, 0));
}

TEST(Visualisation, LevelsFallInThirtyNineTicksAndClicksCycle)
{
    // The level arrays are one shorter than the spectrum because bin 0 is left out: bin 10 goes to
    // index 9.
    float fft[256] = {}, visFFT[255] = {}, levels[255] = {};
    fft[10] = 1.0f;
    vis::stepLevels(fft, visFFT, levels);
    EXPECT_FLOAT_EQ(levels[9], 39.0f);
    EXPECT_FLOAT_EQ(visFFT[9], 1.0f);
    fft[10] = 0;
    int ticks = 0;
    // A bin of 1.0 lifts its level to 39 at once, and silence then brings it down by one a call on
    // average. The limit of 100 keeps the test from hanging if the level stops falling.
    while (levels[9] > 0 && ticks < 100) {
        vis::stepLevels(fft, visFFT, levels);
        ++ticks;
    }
    EXPECT_EQ(ticks, 39);

    const gdi::Surface strip = vis::makeVisBar();
    EXPECT_EQ(strip.pixel(1, 0), RGB(255, 5, 0));
    EXPECT_EQ(strip.pixel(1, 23), RGB(255, 128, 0));
    EXPECT_EQ(strip.pixel(1, 59), RGB(255, 243, 0));
    EXPECT_EQ(strip.pixel(1, 119), RGB(255, 255, 255));
    for (int style = 2; style <= 5; ++style) {
        float full[255];
        std::fill(std::begin(full), std::end(full), 39.0f);
        gdi::Surface b(239, 120, RGB(9, 9, 9));
        vis::DrawVisBars(b, strip, full, style);
        int lit = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 239; ++x)
                lit += b.pixel(x, y) != RGB(0, 0, 0);
        EXPECT_GT(lit, 100) << style;
    }

    Player p;
    Form1& f = p.start();
    EXPECT_EQ(f.vistype, 1);
    // Five clicks from style 1 lead back to 1, so the styles are 1 to 5; the sixth click gives 2.
    for (int i = 0; i < 5; ++i)
        f.visboxClick();
    EXPECT_EQ(f.vistype, 1);
    f.visboxClick();
    EXPECT_EQ(f.vistype, 2);
}

namespace {

// The file is closed when `f` goes out of scope, so its bytes are written out before the caller
// uses the path.
QString makeBytes(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.path() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Builds a 128-byte ID3v1 tag: 3 + 30 + 30 + 30 + 4 + 30 + 1. `pad` fills the rest of each text
// field. Texts must fit their fields, since a longer one is not cut and would shift all that
// follows.
QByteArray tagBytes(const char* title, char pad, unsigned char genre)
{
    QByteArray t = "TAG";
    auto fieldOf = [&](const char* s, int w) {
        QByteArray b(s);
        b += QByteArray(w - b.size(), pad);
        t += b;
    };
    fieldOf(title, 30);
    fieldOf("Artist", 30);
    fieldOf("Album", 30);
    fieldOf("2001", 4);
    fieldOf("Note", 30);
    t += char(genre);
    return t;
}

} // namespace

TEST(Id3Tags, AppendOnceKeepGenreAndReadNulPadding)
{
    QTemporaryDir dir;
    const QString mp3 = makeBytes(dir, QStringLiteral("plain.mp3"), QByteArray(1000, '\x55'));
    xx::GetTag(mp3);
    EXPECT_FALSE(xx::HasTag());
    Form4 editor(false);
    editor.LoadTags(mp3);
    editor.Text1->setText(QStringLiteral("Caf\u00e9"));
    editor.Text5->setText(QString(40, QChar('c')));
    EXPECT_EQ(editor.SaveTags(), QString());
    // The 1000 bytes of the file are kept and 128 are added. The second save below leaves the size
    // at 1128, so it replaced the tag instead of appending another.
    EXPECT_EQ(QFileInfo(mp3).size(), 1128);
    const QByteArray once = fileBytes(mp3);
    EXPECT_EQ(once.mid(1000, 3), QByteArray("TAG"));
    // The accented letter takes one byte, 0xE9, as in Latin-1; in UTF-8 it would take two and push
    // the padding along.
    EXPECT_EQ(once.mid(1003, 5), QByteArray("Caf\xe9 "));
    // The comment starts 3 + 30 + 30 + 30 + 4 = 97 bytes into the tag. Of the 40 letters typed, 30
    // fit.
    EXPECT_EQ(once.mid(1097, 30), QByteArray(30, 'c'));
    EXPECT_EQ(editor.SaveTags(), QString());
    EXPECT_EQ(QFileInfo(mp3).size(), 1128);

    // An existing tag is rewritten in place, its genre byte kept, NULs gone.
    const QString nul = makeBytes(dir, QStringLiteral("nul.mp3"), QByteArray(500, 'x') + tagBytes("Song", '\0', 17));
    editor.LoadTags(nul);
    EXPECT_EQ(editor.Text1->text(), QStringLiteral("Song"));
    EXPECT_EQ(editor.Text2->text(), QStringLiteral("Artist"));
    EXPECT_EQ(editor.Text4->text(), QStringLiteral("2001"));
    EXPECT_EQ(xx::TagTitle(), QStringLiteral("Song") + QString(26, QChar(0))); // NULs stay in the field
    EXPECT_EQ(editor.SaveTags(), QString());
    const QByteArray after = fileBytes(nul);
    EXPECT_EQ(after.size(), 628);
    // Saving pads with blanks, even where the tag was padded with NULs before.
    EXPECT_EQ(after.mid(503, 30), QByteArray("Song") + QByteArray(26, ' '));
    // The genre is the tag's last byte, at 500 + 127. The editor is given no genre here, so 17 can
    // only have come from the old tag.
    EXPECT_EQ(after.at(627), char(17));

    // "TAG" and blanks only is no tag; "TAG" elsewhere is no tag either.
    const QString blank = makeBytes(dir, QStringLiteral("blank.mp3"), QByteArray(200, 'y') + "TAG" + QByteArray(125, ' '));
    xx::GetTag(blank);
    EXPECT_FALSE(xx::HasTag());
    const QString shifted =
        makeBytes(dir, QStringLiteral("shifted.mp3"), QByteArray(300, 'z') + "xTAG" + QByteArray(124, 'q'));
    // The last 128 bytes of this file begin with "xTAG", so the marker is one byte too late to
    // count.
    xx::GetTag(shifted);
    EXPECT_FALSE(xx::HasTag());
    // A missing file clears the fields.
    xx::GetTag(nul);
    // The read just before put "Artist" into the shared fields; without it they could have been
    // empty already and the check would prove nothing.
    xx::GetTag(dir.path() + QStringLiteral("/missing.mp3"));
    EXPECT_EQ(xx::TagArtist(), QString());
}

TEST(Id3Tags, OnlyMpegFilesAreWrittenAndReadOnlyFilesAreRefused)
{
    QTemporaryDir dir;
    Player p;
    Form1& f = p.start();
    const QString wav = p.addFile(QStringLiteral("a.wav"), 1, 700);
    const QString ogg = p.addFile(QStringLiteral("b.ogg"), 1, 900);
    const QByteArray wavBefore = fileBytes(wav), oggBefore = fileBytes(ogg);
    p.doubleClick(1);
    p.doubleClick(2);
    // Playing must not touch either file, which the two byte comparisons check.
    f.playPictureClick();
    EXPECT_EQ(fileBytes(wav), wavBefore);
    EXPECT_EQ(fileBytes(ogg), oggBefore);
    f.lists.select(2);
    bool shown = false;
    // The callback receives the menu in place of the screen, so the test can trigger an entry
    // without a user.
    f.popup = [&](QMenu* m, QPoint) {
        shown = m == f.mnump3;
        m->actions().at(0)->trigger(); // "Edit track tags"
    };
    f.listRightRelease(f.Playlist1, QPoint());
    ASSERT_TRUE(shown);
    Form4* ed = f.form4();
    EXPECT_EQ(ed->Text6->text(), ogg);
    ed->Text1->setText(QStringLiteral("x"));
    // A refusal is both returned and shown as a message, and the file keeps its bytes.
    EXPECT_EQ(ed->SaveTags(), QStringLiteral("Tags can only be written to MP3 files."));
    EXPECT_EQ(p.ui.messages.back().text, QStringLiteral("Tags can only be written to MP3 files."));
    EXPECT_EQ(fileBytes(ogg), oggBefore);

    const QString ro = makeBytes(dir, QStringLiteral("ro.mp3"), QByteArray(400, 'r'));
    ::chmod(QFile::encodeName(ro).constData(), 0444);
    ed->LoadTags(ro);
    ed->Text1->setText(QStringLiteral("x"));
    EXPECT_EQ(ed->SaveTags(), QStringLiteral("The file is read-only; the tag was not saved."));
    EXPECT_EQ(QFileInfo(ro).size(), 400);
    // The write permission must still be missing afterwards: saving may not lift it to get its
    // way.
    EXPECT_EQ(QFileInfo(ro).permissions() & QFileDevice::WriteOwner, 0);
}

TEST(Id3Tags, Mp3infoReadsOursAndWeReadItsTags)
{
    const QString mp3info = QStandardPaths::findExecutable(QStringLiteral("mp3info"));
    if (mp3info.isEmpty())
        GTEST_SKIP() << "mp3info is not installed";
    QTemporaryDir dir;
    const QString theirs = makeBytes(dir, QStringLiteral("theirs.mp3"), QByteArray(1000, '\0'));
    // The -f option makes mp3info accept the file, whose 1000 zero bytes are no MPEG audio.
    ASSERT_EQ(QProcess::execute(mp3info, {"-f", "-t", "Their Title", "-a", "Their Artist", "-l", "Their Album",
                                          "-y", "1987", "-c", "Their Comment", theirs}),
              0);
    xx::GetTag(theirs);
    ASSERT_TRUE(xx::HasTag());
    // The raw fields keep their padding; boxText() gives the text without it.
    EXPECT_EQ(xx::boxText(xx::TagTitle()), QStringLiteral("Their Title"));
    EXPECT_EQ(xx::boxText(xx::TagArtist()), QStringLiteral("Their Artist"));
    EXPECT_EQ(xx::boxText(xx::TagAlbum()), QStringLiteral("Their Album"));
    EXPECT_EQ(xx::boxText(xx::TagYear()), QStringLiteral("1987"));
    EXPECT_EQ(xx::boxText(xx::TagComment()), QStringLiteral("Their Comment"));

    const QString ours = makeBytes(dir, QStringLiteral("ours.mp3"), QByteArray(1000, '\0'));
    // The file has no tag, but this read is still needed: PutTag() takes no path and writes to the
    // file read last.
    xx::GetTag(ours);
    xx::setTagTitle(QStringLiteral("Our Title"));
    xx::setTagArtist(QStringLiteral("Our Artist"));
    xx::setTagAlbum(QStringLiteral("Our Album"));
    xx::setTagYear(QStringLiteral("2024"));
    xx::setTagComment(QStringLiteral("Our Comment"));
    ASSERT_EQ(xx::PutTag(), QString());
    QProcess proc;
    proc.start(mp3info, {"-p", "%t|%a|%l|%y|%c", ours});
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(proc.readAllStandardOutput()),
              QStringLiteral("Our Title|Our Artist|Our Album|2024|Our Comment"));
}

TEST(Seams, PopupsAndRegisteredWindows)
{
    Player p;
    Form1& f = p.start();
    // Unregistered: nothing happens.
    f.toolbarClick(8);
    f.toolbarClick(9);
    f.showCdList();
    // isVisibleTo() asks whether the list would show if the form did, so the form need not be on
    // screen.
    EXPECT_FALSE(f.Playlist1->isVisibleTo(&f));
    EXPECT_TRUE(f.cdplaylist()->isVisibleTo(&f));
    f.showPlaylist();

    std::vector<std::string> log;
    // Each hook adds a line to `log`, and the order of all of them is compared at the end. This
    // one also changes the form through the host, as a real converter window could.
    f.plugins.convert = [&](PlayerHost& h, const ConvertInput& in) {
        log.push_back("convert " + in.inputx.toStdString() + " " + std::to_string(in.inputtype));
        h.stopTimers();
        h.state().MediaType = QStringLiteral("CONV");
        h.setTitle(QStringLiteral("Converting..."));
    };
    f.plugins.CheckCD = [&](PlayerHost& h) {
        log.push_back("checkcd");
        auto* it = new QTreeWidgetItem(QStringList{QStringLiteral("Audio Track 1"), QStringLiteral("00:02")});
        // The item's user data decides what can be done with it: a track number counted from zero,
        // or the text "DATA" for a track that is not sound.
        it->setData(0, Qt::UserRole, 0);
        h.cdplaylist()->addTopLevelItem(it);
        auto* d = new QTreeWidgetItem(QStringList{QStringLiteral("Data Track 2"), QStringLiteral("DATA")});
        d->setData(0, Qt::UserRole, QStringLiteral("DATA"));
        h.cdplaylist()->addTopLevelItem(d);
    };
    f.plugins.PlayCDTrack = [&](PlayerHost& h, long t) {
        log.push_back("playcd " + std::to_string(t));
        h.state().MediaType = QStringLiteral("CD");
        // NextTrack() counts on from this number, so without setting it the second call below
        // would not wrap.
        h.state().cdtracknumberx = t;
    };
    f.plugins.volumeControl = [&](PlayerHost&) { log.push_back("mixer"); };
    f.plugins.soundRecorder = [&](PlayerHost&) { log.push_back("recorder"); };
    const QString a = p.addFile(QStringLiteral("a.wav"), 3);
    p.doubleClick(1);
    f.lists.select(1);
    // The conversion is the last entry in the menus of both lists.
    f.popup = [](QMenu* m, QPoint) { m->actions().last()->trigger(); };
    f.listRightRelease(f.Playlist1, QPoint());
    EXPECT_EQ(f.MediaType, QStringLiteral("CONV"));
    EXPECT_FALSE(f.filetimer.isActive());
    EXPECT_EQ(f.Titlelbl->text(), QStringLiteral("Converting..."));
    f.showCdList();
    f.cdplaylist()->setCurrentItem(f.cdplaylist()->topLevelItem(1));
    f.listRightRelease(f.cdplaylist(), QPoint()); // a data track: no conversion
    f.cdplaylist()->setCurrentItem(f.cdplaylist()->topLevelItem(0));
    // A CD track is converted by its number with type -1, while the file above gave its path with
    // type 0. Hence "convert 0 -1" in the log.
    f.listRightRelease(f.cdplaylist(), QPoint());
    // Button 8 calls the mixer hook and button 9 the recorder hook. The same two clicks before
    // registration left nothing in the log.
    f.toolbarClick(8);
    f.toolbarClick(9);
    // The convert hook set the media type to "CONV"; NextTrack() needs "CD" here to go through the
    // disc's list.
    f.MediaType = QStringLiteral("CD");
    f.cdtracknumberx = 0;
    f.NextTrack(); // two entries: 0 -> 1
    f.NextTrack(); // wraps to 0
    EXPECT_EQ(log, (std::vector<std::string>{"convert " + a.toStdString() + " 0", "checkcd", "convert 0 -1", "mixer",
                                             "recorder", "playcd 1", "playcd 0"}));
    // An empty list shows no pop-up.
    f.lists.clear();
    bool popped = false;
    f.popup = [&](QMenu*, QPoint) { popped = true; };
    f.listRightRelease(f.Playlist1, QPoint());
    EXPECT_FALSE(popped);
}

TEST(Id3Tags, AudiotagReadsAndWrites)
{
    const QString tool = QStringLiteral(ORVANE_TEST_BIN_DIR "/audiotag");
    QTemporaryDir dir;
    const QString mp3 = makeBytes(dir, QStringLiteral("t.mp3"), QByteArray(1000, 'a'));
    // Runs the tool and gives its exit code: 0 for success, 1 both for a file without a tag and
    // for a refused write.
    auto run = [&](const QStringList& args, QString* out = nullptr) {
        QProcess proc;
        proc.start(tool, args);
        proc.waitForFinished(20000);
        if (out)
            *out = QString::fromUtf8(proc.readAllStandardOutput());
        return proc.exitCode();
    };
    EXPECT_EQ(run({mp3}), 1); // no tag yet
    EXPECT_EQ(run({mp3, "--title", "T", "--artist", "A", "--year", "1999"}), 0);
    QString out;
    EXPECT_EQ(run({mp3}, &out), 0);
    // Fields that were not given are stored too and read back as empty text, without their
    // padding.
    EXPECT_EQ(out, QStringLiteral("Title: T\nArtist: A\nAlbum: \nYear: 1999\nComment: \n"));
    const QString wav = makeBytes(dir, QStringLiteral("t.wav"), QByteArray(300, 'w'));
    EXPECT_EQ(run({wav, "--title", "T"}), 1);
    EXPECT_EQ(QFileInfo(wav).size(), 300);
}
