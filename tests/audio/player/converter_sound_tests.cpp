// The converter on the real engine with the real encoders: what each route
// writes, checked against the peers run alone, and every bad input.

#include "check.h"
#include "converter.h"
#include "files/files.h"
#include "fixtures.h"
#include "form1.h"
#include "forms/ui_services.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace orv;
using namespace orv::player;
using audiotest::sine;

namespace {

// A file that cannot be opened reads as empty, just like an empty one. The log checks use this:
// with no log written, log() gives an empty string.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string s(const QString& q) { return QFile::encodeName(q).toStdString(); }

// What `program args` prints.
QString output(const QString& program, const QStringList& args)
{
    // Waits up to 30 seconds, then returns standard output followed by standard error as one text,
    // so a caller sees a program's complaint as well as its answer.
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// A converter on a real form and engine, with its data in a temporary folder. Members are
// destroyed in reverse order of declaration, so the folder outlives the rest, and the services
// scope ends before the object it points to.
struct Real {
    QTemporaryDir dir;
    forms::ScriptedUiServices ui;
    forms::ScopedUiServices scope{&ui};
    std::unique_ptr<audio::AudioEngine> engine;
    std::unique_ptr<Form1> form;
    std::unique_ptr<Converter> conv;
    explicit Real(const std::string& cdImage = {})
    {
        // The data root moves before the form is built, so whatever the form does from its
        // constructor on already sees the temporary folder and not the user's own data.
        files::setUserDataRoot(dir.path() + QStringLiteral("/data"));
        engine = audiotest::nullEngine(cdImage);
        form = std::make_unique<Form1>(*engine);
        conv = std::make_unique<Converter>(*form);
    }
    ~Real()
    {
        // The converter holds a reference to the form, and the form one to the engine, so they go
        // in that order. The data root is reset once both are gone; the engine follows as a
        // member.
        conv.reset();
        form.reset();
        files::setUserDataRoot(QString());
    }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    // Writes a 16-bit test tone and returns its path. The frame count is seconds times rate, cut
    // to a whole number: 2.0 s at 22050 Hz gives 44,100 frames.
    QString wav(const QString& name, int rate, int chans, double seconds, double hz = 440, double amp = 0.5)
    {
        const QString p = path(name);
        audiotest::writeWav(s(p), rate, chans, std::size_t(seconds * rate), sine(hz, amp, rate));
        return p;
    }
    // Runs a conversion to its end. If convert() refuses to start, run() is skipped and
    // lastOutcome() tells why, so a failure at the start and one during the run reach the tests in
    // the same way. The 0 beside the path marks a file input; a CD track uses -1.
    Converter::Outcome convert(int target, const QString& in, const QString& out, int kbps = 160, bool eq = false)
    {
        if (conv->convert(target, {in, 0}, kbps, out, eq, false))
            conv->run();
        return conv->lastOutcome();
    }
    QString title() const { return form->Titlelbl->text(); }
    QString log() const { return QString::fromUtf8(readAll(form->ap + QStringLiteral("Vandrelix2.log"))); }
    // Every decoded byte of a file, through the engine.
    std::vector<char> decoded(const QString& file)
    {
        // A second engine does the decoding, so checking a result leaves the channels and settings
        // of the converter's own engine alone. A file that does not open gives an empty vector,
        // which callers must rule out before they compare two results.
        auto e = audiotest::nullEngine();
        const audio::Handle h = e->BASS_StreamCreateFile(false, s(file), 0, 0, audio::StreamDecode);
        return h ? audiotest::decodeAll(*e, h) : std::vector<char>();
    }
};

quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

// The level of a 1838 Hz tone in a converted WAV's left channel, past its first 0.1 s.
double toneLevel(const QString& wav)
{
    // Drops the 44-byte header and 4,410 frames of 4 bytes, 17,640 bytes in all. The cut falls on
    // a frame boundary, so the left sample still comes first.
    const QByteArray b = readAll(wav).mid(44 + 4 * 4410);
    std::vector<float> left;
    // Steps over whole stereo frames and takes the first sample of each. The i + 3 bound ignores a
    // partial frame at the end, and dividing by 32768 brings the samples into the range -1 to 1.
    for (int i = 0; i + 3 < b.size(); i += 4)
        left.push_back(qFromLittleEndian<qint16>(b.constData() + i) / 32768.0f);
    return audiotest::sineAmplitude(left, 1838, 44100);
}

} // namespace

TEST(ConverterSound, Mp3ToWavHasTheHeaderAndTheSamplesOfMpg123)
{
    Real r;
    const QString in = r.wav(QStringLiteral("in.wav"), 44100, 2, 3.0);
    const QString mp3 = r.path(QStringLiteral("in.mp3"));
    ASSERT_TRUE(audiotest::run({"lame", "--quiet", "-b", "160", s(in), s(mp3)}));
    const QString out = r.path(QStringLiteral("out.wav")), ref = r.path(QStringLiteral("ref.wav"));
    ASSERT_EQ(r.convert(0, mp3, out), Converter::Outcome::Done) << r.title().toStdString();
    EXPECT_EQ(r.title(), QStringLiteral("Converting to WAV succesfull"));
    ASSERT_TRUE(audiotest::run({"mpg123", "-q", "-w", s(ref), s(mp3)}));
    const QByteArray got = readAll(out), want = readAll(ref);
    // Checked first and fatally, because the subtraction below would wrap round for a file shorter
    // than its header.
    ASSERT_GT(got.size(), 44);
    const quint32 P = quint32(got.size() - 44);
    EXPECT_EQ(got.left(4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes of the 44-byte header, which is
    // why 36 is added to the data size.
    EXPECT_EQ(u32(got, 4), P + 36);
    EXPECT_EQ(got.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(got, 16), 16u);
    EXPECT_EQ(u16(got, 20), 1);
    EXPECT_EQ(u16(got, 22), 2);
    EXPECT_EQ(u32(got, 24), 44100u);
    // Bytes per second are rate times frame size: 44100 * 4 = 176,400 for 16-bit stereo.
    EXPECT_EQ(u32(got, 28), 176400u);
    EXPECT_EQ(u16(got, 32), 4);
    EXPECT_EQ(u16(got, 34), 16);
    EXPECT_EQ(got.mid(36, 4), "data");
    EXPECT_EQ(u32(got, 40), P);
    // Compares everything after the headers, so the converter must give the same samples and the
    // same number of them as mpg123 does.
    EXPECT_TRUE(got.mid(44) == want.mid(44)) << got.size() << " vs " << want.size();
    EXPECT_EQ(r.log(), QString());  // a good run logs nothing
    EXPECT_EQ(r.form->MediaType, QStringLiteral("CONV"));
}

TEST(ConverterSound, A22kMonoInputGivesAMonoHeaderAndWmaOfItsLength)
{
    Real r;
    const QString in = r.wav(QStringLiteral("mono.wav"), 22050, 1, 2.0);
    const QString out = r.path(QStringLiteral("out.wav"));
    ASSERT_EQ(r.convert(0, in, out), Converter::Outcome::Done);
    const QByteArray got = readAll(out);
    EXPECT_EQ(u16(got, 22), 1);
    EXPECT_EQ(u32(got, 24), 22050u);
    // One 16-bit channel makes a 2-byte frame, so 22050 * 2 = 44,100 bytes per second. A header
    // with fixed stereo values would fail here.
    EXPECT_EQ(u32(got, 28), 44100u);
    EXPECT_EQ(u16(got, 32), 2);
    // WAV to WAV must leave the samples untouched, with no resampling, dither or change of
    // channels.
    EXPECT_TRUE(got.mid(44) == readAll(in).mid(44));

    // WMA at the input's rate and channels: decodes back to its length.
    const QString wma = r.path(QStringLiteral("out.wma"));
    ASSERT_EQ(r.convert(5, in, wma, 128), Converter::Outcome::Done) << r.title().toStdString();
    auto e = audiotest::nullEngine();
    const audio::Handle h = e->BASS_StreamCreateFile(false, s(wma), 0, 0, audio::StreamDecode);
    ASSERT_NE(h, 0u);
    audio::ChannelInfo info;
    e->BASS_ChannelGetInfo(h, info);
    EXPECT_EQ(info.freq, 22050u);
    EXPECT_EQ(info.chans, 1u);
    // Mono frames take 2 bytes, and 2 s at 22050 Hz are 44,100 frames. The codec is lossy and
    // works in blocks, so the length may differ by up to 2,048 frames.
    const auto frames = std::int64_t(audiotest::decodeAll(*e, h).size() / 2);
    EXPECT_LE(std::llabs(frames - 44100), 2048) << frames;
}

TEST(ConverterSound, EncodedFilesMatchThePeersRunAlone)
{
    Real r;
    const QString in = r.wav(QStringLiteral("in.wav"), 44100, 2, 2.0);
    // MP3: what lame writes by itself, to the byte.
    const QString mp3 = r.path(QStringLiteral("out.mp3")), lameRef = r.path(QStringLiteral("lame.mp3"));
    ASSERT_EQ(r.convert(1, in, mp3), Converter::Outcome::Done) << r.title().toStdString();
    EXPECT_EQ(r.title(), QStringLiteral("Converting to MP3 succesfull"));
    ASSERT_TRUE(audiotest::run({"lame", "--quiet", "-b", "160", s(in), s(lameRef)}));
    const QString kind = output(QStringLiteral("file"), {QStringLiteral("-b"), mp3});
    EXPECT_TRUE(kind.contains(QStringLiteral("layer III")) && kind.contains(QStringLiteral("160 kbps"))) << kind.toStdString();
    // A byte-for-byte match means that lame received the same samples and the same settings from
    // the converter as it takes from the file on its own.
    EXPECT_TRUE(readAll(mp3) == readAll(lameRef));
    // OGG: decodes as oggenc's own file does.
    const QString ogg = r.path(QStringLiteral("out.ogg")), oggRef = r.path(QStringLiteral("oggenc.ogg"));
    ASSERT_EQ(r.convert(4, in, ogg), Converter::Outcome::Done) << r.title().toStdString();
    ASSERT_TRUE(audiotest::run({"oggenc", "-Q", "-b", "160", s(in), "-o", s(oggRef)}));
    // The Ogg files are compared by their decoded sound, because oggenc gives each stream its own
    // serial number and two equal encodings can differ in their bytes.
    const auto oggGot = r.decoded(ogg);
    // Two files that both fail to open would decode to equal empty vectors, so this check has to
    // come before the comparison.
    EXPECT_FALSE(oggGot.empty());
    EXPECT_TRUE(oggGot == r.decoded(oggRef));
    // MP2: Layer II; 288 kbps is not in the format, 256 is written.
    const QString mp2 = r.path(QStringLiteral("out.mp2"));
    ASSERT_EQ(r.convert(3, in, mp2, 288), Converter::Outcome::Done) << r.title().toStdString();
    const QString mp2Kind = output(QStringLiteral("file"), {QStringLiteral("-b"), mp2});
    // The comma matters: "layer II" alone would also match "layer III".
    EXPECT_TRUE(mp2Kind.contains(QStringLiteral("layer II,")) && mp2Kind.contains(QStringLiteral("256 kbps")))
        << mp2Kind.toStdString();
    // 2 s at 44100 Hz are 88,200 frames of 4 bytes. A Layer II frame holds 1,152 samples per
    // channel, and a difference of two such frames is accepted.
    EXPECT_LE(std::llabs(std::int64_t(r.decoded(mp2).size() / 4) - 88200), 1152 * 2);
    EXPECT_EQ(r.log(), QString());
}

TEST(ConverterSound, AddEqualizerRaisesTheBandTheMainWindowBoosts)
{
    Real r;
    // The tone is quiet so that the boost has room: +15 dB is a factor of about 5.6, which takes
    // 0.05 to about 0.28, well short of clipping.
    const QString in = r.wav(QStringLiteral("tone.wav"), 44100, 2, 1.0, 1838, 0.05);
    r.form->EQOn->setValue(1);
    r.form->Eq[6]->setValue(0);  // +15 dB at 1838 Hz
    // The equalizer stays switched on in the form for both runs, so the flag given to convert() is
    // the only difference between them.
    auto level = [&](const QString& out, bool eq) {
        EXPECT_EQ(r.convert(0, in, out, 160, eq), Converter::Outcome::Done);
        return toneLevel(out);
    };
    const double plain = level(r.path(QStringLiteral("plain.wav")), false);
    const double boosted = level(r.path(QStringLiteral("eq.wav")), true);
    EXPECT_NEAR(plain, 0.05, 0.005);
    // Asks for a factor of 3 where +15 dB would give about 5.6, which leaves room for the shape of
    // the filter.
    EXPECT_GT(boosted, plain * 3) << plain << " " << boosted;
}

TEST(ConverterSound, CdTrackTwoGivesExactlyItsSamples)
{
    QTemporaryDir img;
    // Track lengths are in sectors of 2,352 bytes, 75 to the second. Track two therefore starts at
    // byte 176,400 of the image and is 352,800 bytes long.
    const std::string cue = audiotest::writeCueBin(img.path().toStdString(), "disc",
                                                   {{true, 75}, {true, 150}, {false, 30}}, sine(440, 0.4));
    Real r(cue);
    const QString out = r.path(QStringLiteral("track2.wav"));
    // Track numbers count from zero, so "1" is the second track, and -1 marks the input as a CD
    // track. The fixture's helper passes 0 there, so this test calls the converter directly.
    ASSERT_TRUE(r.conv->convert(0, {QStringLiteral("1"), -1}, 160, out, false, false)) << r.title().toStdString();
    r.conv->run();
    ASSERT_EQ(r.conv->lastOutcome(), Converter::Outcome::Done) << r.title().toStdString();
    const QByteArray got = readAll(out);
    const QByteArray want = readAll(img.path() + QStringLiteral("/disc.bin")).mid(75 * 2352, 150 * 2352);
    // The exact size shows that neither the track before nor the one after leaks into the file.
    EXPECT_EQ(u32(got, 40), 150u * 2352u);
    EXPECT_TRUE(got.mid(44) == want);
}

TEST(ConverterSound, BadInputsGiveAClearMessageAndLoseNothing)
{
    Real r;
    const QString keep = r.path(QStringLiteral("keep.wav"));
    QFile k(keep);
    ASSERT_TRUE(k.open(QIODevice::WriteOnly));
    k.write("old contents");
    k.close();
    // A missing file.
    const QString missing = r.path(QStringLiteral("missing.mp3"));
    // The output path names an existing file. The input has to be opened before the target is
    // touched, or its old contents would be lost.
    EXPECT_EQ(r.convert(0, missing, keep), Converter::Outcome::Failed);
    EXPECT_EQ(r.title(), QStringLiteral("An unknown error has occured"));
    EXPECT_EQ(r.log(), QStringLiteral("Can't Open the File 2 occured when Audio Orvane tried to play/convert: ") +
                           missing + QStringLiteral("\r\n"));
    EXPECT_EQ(readAll(keep), "old contents");
    // A text file named .mp3.
    const QString text = r.path(QStringLiteral("notes.mp3"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // 200 lines of 16 bytes make 3,200 bytes of plain text, so the file fails on its content and
    // not for being empty.
    t.write(QByteArray("just some words\n").repeated(200));
    t.close();
    EXPECT_EQ(r.convert(5, text, keep), Converter::Outcome::Failed);
    EXPECT_EQ(r.title(), QStringLiteral("An unknown error has occured"));
    EXPECT_EQ(readAll(keep), "old contents");
    // A truncated MP3 converts what it holds.
    const QString in = r.wav(QStringLiteral("in.wav"), 44100, 2, 2.0);
    const QString mp3 = r.path(QStringLiteral("in.mp3"));
    ASSERT_TRUE(audiotest::run({"lame", "--quiet", "-b", "160", s(in), s(mp3)}));
    QFile m(mp3);
    // Two seconds at 160 kbps are about 40,000 bytes, so half the file holds about one second, or
    // some 176,400 bytes of samples. The limits below surround that figure and exclude the full
    // 352,800 bytes.
    m.resize(m.size() / 2);
    const QString half = r.path(QStringLiteral("half.wav"));
    EXPECT_EQ(r.convert(0, mp3, half), Converter::Outcome::Done) << r.title().toStdString();
    const QByteArray h = readAll(half);
    EXPECT_GT(h.size(), 44 + 100000);
    EXPECT_LT(h.size(), 44 + 300000);
    // The header must give the length really written, not the one expected from the input.
    EXPECT_EQ(u32(h, 40), quint32(h.size() - 44));
    // A target folder that cannot be written.
    const QString nowhere = r.path(QStringLiteral("no such folder/out.wav"));
    EXPECT_EQ(r.convert(0, in, nowhere), Converter::Outcome::Failed);
    EXPECT_TRUE(r.title().startsWith(QStringLiteral("Converting to WAV failed: Cannot write"))) << r.title().toStdString();
    // The log still holds the earlier failures of this test, so only its end is compared.
    EXPECT_TRUE(r.log().endsWith(QStringLiteral("Couldn't create the file 33 occured when Audio Orvane tried to "
                                                "play/convert: ") + in + QStringLiteral("\r\n")));
    // Root ignores permission bits, so the read-only folder would not stop the write and the check
    // is skipped.
    if (::geteuid() != 0) {
        const QString ro = r.path(QStringLiteral("ro"));
        QDir().mkpath(ro);
        // Without write permission no file can be created, but read and execute still let the test
        // list the folder.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(r.convert(5, in, ro + QStringLiteral("/out.wma")), Converter::Outcome::Failed);
        EXPECT_TRUE(QDir(ro).isEmpty());
    }
}

TEST(ConverterSound, EncoderFailuresAreReportedAndLogged)
{
    Real r;
    const QString in = r.wav(QStringLiteral("in.wav"), 44100, 2, 4.0);
    const QString folder = r.path(QStringLiteral("programs"));
    QDir().mkpath(folder);
    // The folder exists but is empty, so the search for an encoder moves on to PATH.
    r.conv->encoderFolder = folder;
    const QByteArray path = qgetenv("PATH");
    // PATH names a folder that is never created, which hides any lame installed on the machine.
    qputenv("PATH", QFile::encodeName(r.path(QStringLiteral("empty"))));
    EXPECT_EQ(r.convert(1, in, r.path(QStringLiteral("a.mp3"))), Converter::Outcome::Failed);
    EXPECT_EQ(r.title(), QStringLiteral("Converting to MP3 failed: lame was not found"));
    EXPECT_TRUE(r.log().endsWith(QStringLiteral("Can't Open the File 2 occured when QVL2 tried to play/convert: ") + in +
                                 QStringLiteral("\r\n")));
    // An encoder that gives up at once.
    QFile lame(folder + QStringLiteral("/lame"));
    ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
    // The script has a message on standard error and a status of its own, and the title must show
    // both. It reads no input, while 4 s of sound are 705,600 bytes, more than two blocks, so the
    // converter meets an encoder that is already gone.
    lame.write("#!/bin/sh\necho 'lame: cannot open output' >&2\nexit 1\n");
    lame.close();
    lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(r.convert(2, in, r.path(QStringLiteral("b.mp3"))), Converter::Outcome::Failed);
    qputenv("PATH", path);
    EXPECT_EQ(r.title(), QStringLiteral("Converting to MP3 failed: lame exited with status 1: lame: cannot open output"));
    // One line for each failed run: a failure must not be logged twice, nor overwrite the line
    // before it.
    EXPECT_EQ(r.log().count(QStringLiteral("\r\n")), 2);
    EXPECT_FALSE(r.engine->BASS_ChannelIsActive(r.form->curchan));
}

TEST(ConverterSound, AbortHalfwayKeepsAValidShorterFile)
{
    Real r;
    // 6 s are 1,058,400 bytes, a little over four blocks, so two steps stop well short of the end.
    const QString in = r.wav(QStringLiteral("in.wav"), 44100, 2, 6.0);
    struct Case {
        int target;
        const char* name;
        const char* title;
    } cases[] = {{0, "a.wav", "Converting to WAV aborted"},
                 {1, "a.mp3", "Converting to MP3 aborted"},
                 {5, "a.wma", "Converting to WMA aborted"}};
    // One converter serves the three targets in turn, so an abort must also leave it fit to start
    // the next run.
    for (const Case& c : cases) {
        const QString out = r.path(QString::fromLatin1(c.name));
        ASSERT_TRUE(r.conv->convert(c.target, {in, 0}, 160, out, false, false));
        ASSERT_TRUE(r.conv->step());
        ASSERT_TRUE(r.conv->step());
        r.conv->abort();
        EXPECT_FALSE(r.conv->running());
        EXPECT_EQ(r.conv->lastOutcome(), Converter::Outcome::Aborted);
        EXPECT_EQ(r.title(), QString::fromLatin1(c.title));
        // Two blocks of 262,144 bytes: 131,072 frames, less than the input's 264,600.
        const auto frames = std::int64_t(r.decoded(out).size() / 4);
        // The WAV should hold exactly the frames written; the tolerance is for the MP3 and WMA
        // encoders, which may add or hold back some at the ends.
        EXPECT_NEAR(double(frames), 131072.0, 4096.0) << c.name;
    }
    const QByteArray w = readAll(r.path(QStringLiteral("a.wav")));
    // The sizes in the header must be right after an abort too: two blocks are 524,288 bytes, plus
    // 36 for the RIFF field.
    EXPECT_EQ(u32(w, 4), 2u * 262144u + 36u);
    EXPECT_EQ(u32(w, 40), 2u * 262144u);
    r.conv->abort();  // nothing runs: nothing happens
    EXPECT_EQ(r.title(), QStringLiteral("Converting to WMA aborted"));
}

TEST(ConverterSound, AudioconvertExitsZeroOnSuccessAndOneWithTheMessage)
{
    QTemporaryDir d;
    const QString tool = QStringLiteral(ORVANE_TEST_BIN_DIR "/audioconvert");
    const QString in = d.path() + QStringLiteral("/in.wav");
    audiotest::writeWav(s(in), 44100, 2, 44100, sine(440, 0.5));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Sends the tool's log and settings to the temporary folder, where the checks further down
    // read and write them.
    env.insert(QStringLiteral("XDG_DATA_HOME"), d.path());
    p.setProcessEnvironment(env);
    p.start(tool, {in, d.path() + QStringLiteral("/o.mp2"), QStringLiteral("mp2"), QStringLiteral("128")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    const QString said = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(said.contains(QStringLiteral("Converter status: Converting...\n")));
    // The last position is the whole input: 44,100 stereo frames of 4 bytes.
    EXPECT_TRUE(said.contains(QStringLiteral("176400/176400 [Position/Length]\n")));
    EXPECT_TRUE(said.endsWith(QStringLiteral("Converting to MP2 succesfull\n"))) << said.toStdString();
    // The same process object is started again, which Qt allows only after the previous run has
    // finished, hence the wait after each start.
    p.start(tool, {d.path() + QStringLiteral("/none.wav"), d.path() + QStringLiteral("/o.wav"), QStringLiteral("wav")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), QStringLiteral("audioconvert: An unknown error has occured\n"));
    EXPECT_TRUE(QFile::exists(d.path() + QStringLiteral("/OrvaneStudio/audioorvane/Vandrelix2.log")));
    // With an input but no output or format the tool exits with 2, which keeps a wrong call apart
    // from a failed conversion, which exits with 1.
    p.start(tool, {in});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);

    // --eq adds the equaliser the player keeps switched on in its settings.
    const QString tone = d.path() + QStringLiteral("/tone.wav");
    audiotest::writeWav(s(tone), 44100, 2, 44100, sine(1838, 0.05));
    // QFile does not create folders. This one exists because the failed run above wrote its log
    // there, so this part has to stay after it.
    QFile ini(d.path() + QStringLiteral("/OrvaneStudio/audioorvane/Settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The key EQ7 counts from one and sets the band the form holds as Eq[6]; as on the slider, 0
    // is the full boost.
    ini.write("[QVL2]\r\nIsEQOn=1\r\nEQ7=0\r\n");
    ini.close();
    // Both runs write the same output file, so the level is measured before the next run replaces
    // it.
    auto level = [&](const QStringList& extra) {
        const QString out = d.path() + QStringLiteral("/tone out.wav");
        p.start(tool, QStringList{tone, out, QStringLiteral("wav")} + extra);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0);
        return toneLevel(out);
    };
    const double plain = level({});
    EXPECT_GT(level({QStringLiteral("--eq")}), plain * 3);
}
