/*
 * Converts one file or CD track to WAV, MP3, MP2, OGG or WMA. A Convert method calls begin, which
 * takes the engine over from the player and opens the input as a decoding channel, and then sets
 * up its output; step moves one block per call until the input ends, and finish closes everything
 * down. The state of a conversion lives in run_, but its channel is the player's own curchan, so
 * playing and converting exclude each other. Success, abort and failure after the start all leave
 * through finish.
 */
#include "converter.h"

#include "audio/audio.h"
#include "basic/basic.h"
#include "bass_errors.h"
#include "files/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <vector>

namespace orv::player {

namespace {

// The row index is the target number that convert and begin switch on, so the order matters. In
// each row the two texts are 32 times the two numbers, as in 9 * 32 = 288, and have to change with
// them.
constexpr ConvertTarget kTargets[kConvertTargets] = {
    {"WAV", 1, 10, "32", "320", "WAV|*.wav", "WAV"},
    {"MP3 (CBR)", 1, 10, "32", "320", "MP3|*.mp3", "MP3"},
    {"MP3 (VBR)", 1, 9, "32", "288", "MP3|*.mp3", "MP3"},
    {"MP2", 2, 10, "64", "320", "MP2|*.mp2", "MP2"},
    {"OGG", 2, 10, "64", "320", "OGG|*.ogg", "OGG"},
    {"WMA", 1, 10, "32", "320", "WMA|*.wma", "WMA"},
};

constexpr std::uint32_t kDecodeFlags = audio::StreamDecode | audio::StreamAutoFree;  // 0x240000
// What one step asks for: about 1.5 seconds of 16-bit stereo at 44,100 Hz (262144 / 176400).
constexpr std::uint32_t kBlockBytes = 262144;

// Who writes the output: step itself (Wav), an external lame or oggenc fed by the engine
// (Encoder), or the engine's file writer, to which step hands each block (Writer).
enum class Route { Wav, Encoder, Writer };

// Lowest byte first whatever the machine's own order, as RIFF requires: 16 becomes 10 00 00 00 in
// hex. The four bytes from at must already exist in b.
void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

void put16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v);
    b[at + 1] = char(v >> 8);
}

// The 44-byte header, both sizes 0 until the end patches them.
QByteArray wavHeader(int channels, quint32 rate, int bits)
{
    QByteArray h(44, '\0');
    std::memcpy(h.data(), "RIFF", 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h, 16, 16);
    put16(h, 20, 1);
    put16(h, 22, quint16(channels));
    put32(h, 24, rate);
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 44,100 Hz the next field is
    // 176,400 bytes a second.
    const auto align = quint16(basic::roundHalfEven(double(channels) * bits / 8.0));
    put32(h, 28, quint32(align) * rate);
    put16(h, 32, align);
    put16(h, 34, quint16(bits));
    std::memcpy(h.data() + 36, "data", 4);
    return h;
}

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool isProgram(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && fi.isExecutable();
}

} // namespace

// An index out of range gives the nearest row instead of reading outside the table: -1 gives WAV.
const ConvertTarget& convertTarget(int index) { return kTargets[std::clamp(index, 0, kConvertTargets - 1)]; }

// What belongs to one conversion. begin makes it and finish moves it out of run_, so flags such as
// encoding and mp2 start afresh each time.
struct Converter::Run {
    int target = 0;
    Route route = Route::Wav;
    QString input;
    std::unique_ptr<files::SafeWriter> file;  // WAV, MP2, WMA
    QFile wav;                                 // the temporary file, by path: its header is patched at the end
    audio::Handle writer = 0;                  // MP2, WMA
    bool mp2 = false;
    bool encoding = false;                     // lame / oggenc started
    bool unknownInput = false;                 // the input did not open
    QString program;
    qint64 length = 0;
    qint64 written = 0;
    std::vector<char> buffer = std::vector<char>(kBlockBytes);
};

Converter::Converter(PlayerHost& host) : host_(host) {}

// Ends a conversion still under way through finish, which closes its encoder or file. That uses
// the host and may call finished, so both must still be usable here.
Converter::~Converter()
{
    if (running())
        abort();
}

// Looks in encoderFolder, or the program's folder when that is empty, and then on the search path.
// Gives a full name for the folder, the bare name for the search path and "" when there is none.
QString Converter::findEncoder(const QString& name) const
{
    const QString folder = encoderFolder.isEmpty() ? files::programFolder() : encoderFolder;
    const QString exe = name + QStringLiteral(".exe");
    QDir dir(folder);
    // The exact spelling first, then any case.
    for (const QString& n : {name, exe})
        if (isProgram(dir.filePath(n)))
            return dir.filePath(n);
    // File names are case-sensitive here, so "LAME.EXE" would be missed by the exact test above.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Executable))
        if (entry.compare(name, Qt::CaseInsensitive) == 0 || entry.compare(exe, Qt::CaseInsensitive) == 0)
            if (isProgram(dir.filePath(entry)))
                return dir.filePath(entry);
    if (!QStandardPaths::findExecutable(name).isEmpty())
        return name;
    return {};
}

// Joins program, options, bitrate text K and the quoted output name. The lone "-" makes lame or
// oggenc read standard input, where the engine sends the samples. An unknown code and a missing
// program both give "", which ConvertWithEncoder reports as not found.
QString Converter::commandLine(const QString& code, const QString& K, const QString& output) const
{
    struct Row {
        const char *code, *program, *fixed, *separator;
    };
    static constexpr Row rows[] = {
        {"MP3C", "lame", " -b ", " - "},
        {"MP3V", "lame", " --abr ", " - "},
        {"OGGV", "oggenc", " -b ", " -  -o "},
        {"OGGC", "oggenc", " --managed -b ", " -  -o "},
    };
    for (const Row& r : rows) {
        if (code != QLatin1String(r.code))
            continue;
        const QString program = findEncoder(QString::fromLatin1(r.program));
        if (program.isEmpty())
            return {};
        return program + QLatin1String(r.fixed) + K + QLatin1String(r.separator) +
               QString::fromStdString(audio::quoteArgument(native(output)));
    }
    return {};
}

QString Converter::wavLogLine(long code, const QString& input)
{
    return BassErrorText(code) + QLatin1Char(' ') + QString::number(code) +
           QStringLiteral(" occured when Audio Orvane tried to play/convert: ") + input;
}

QString Converter::encoderLogLine(long code, const QString& input)
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') +
           QLocale::system().toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + BassErrorText(code) +
           QLatin1Char(' ') + QString::number(code) + QStringLiteral(" occured when QVL2 tried to play/convert: ") +
           input;
}

void Converter::log(const QString& line)
{
    // Without a user data folder there is no log. A log that cannot be opened is passed over too,
    // so it does not change how the conversion ends.
    QString ap = host_.state().ap;
    if (ap.isEmpty())
        return;
    if (!ap.endsWith(QLatin1Char('/')))
        ap += QLatin1Char('/');
    QFile f(ap + QStringLiteral("Vandrelix2.log"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write((line + QStringLiteral("\r\n")).toUtf8());
}

// Timers off, the player's channel and effects released, "CONV", the
// library afresh and the input opened as a decoding channel.
bool Converter::begin(int target, int inputtype, const QString& input, bool floatDsp)
{
    // Tested before anything is touched: the running conversion keeps its channel and its Run.
    if (running())
        return false;
    audio::AudioEngine& e = host_.engine();
    PlayerState& st = host_.state();
    run_ = std::make_unique<Run>();
    run_->target = target;
    run_->input = input;
    // 0 is Wav, 3 and 5 are Writer, and 1, 2 and 4 are Encoder.
    run_->route = target == 0 ? Route::Wav : (target == 3 || target == 5) ? Route::Writer : Route::Encoder;

    host_.stopTimers();
    e.BASS_ChannelStop(st.curchan);
    // Effects come off before BASS_StreamFree releases the channel they are attached to; finish
    // keeps the same order.
    host_.removeEffects();
    e.BASS_StreamFree(st.curchan);
    st.MediaType = QStringLiteral("CONV");
    e.BASS_Free();
    // Decoding needs no output: a missing sound server does not stop a conversion.
    e.BASS_Init(1, 44100, 0, host_.mainWindow(), nullptr);
    // Only the lame and oggenc route passes false here, which switches off floating-point DSP
    // processing.
    if (!floatDsp)
        e.BASS_SetConfig(audio::ConfigFloatDsp, 0);

    // With inputtype -1 the input is the text of a 0-based track number, so "3" opens the fourth
    // track. max keeps a negative number from wrapping in the unsigned cast. For files the last
    // three letters decide, so "song.WMA" and "song.wma" both take the WMA call.
    if (inputtype == -1)
        st.curchan = e.BASS_CD_StreamCreate(0, std::uint32_t(std::max(0.0, basic::roundHalfEven(basic::Val(input)))),
                                            kDecodeFlags);
    else if (input.right(3).compare(QLatin1String("WMA"), Qt::CaseInsensitive) == 0)
        st.curchan = e.BASS_WMA_StreamCreateFile(false, native(input), 0, 0, kDecodeFlags);
    else
        st.curchan = e.BASS_StreamCreateFile(false, native(input), 0, 0, kDecodeFlags);
    if (st.curchan == 0) {
        const int code = e.BASS_ErrorGetCode();
        run_->unknownInput = true;
        // A failed open ends like any other failure, so finished can be called before the Convert
        // method returns false. A code below 1 is replaced, or the log would say "All is OK".
        finish(Outcome::Failed, code < 1 ? audio::err::fileOpen : code);
        return false;
    }
    // A negative length becomes 0, and reportBlock then leaves the percentage out.
    run_->length = std::max<qint64>(0, e.BASS_StreamGetLength(st.curchan));
    host_.setTitle(QStringLiteral("Converting..."));
    if (progress)
        progress(run_->length, 0);
    if (status)
        status(QStringLiteral("Converter status: Converting..."));
    return true;
}

// On DirectX 7 and below, the WAV and writer routes go on without effects instead of failing. The
// Convert methods call this last, when the channel and the output are both open.
void Converter::applyEffects(bool eq, bool reverb)
{
    // The WAV and writer routes need the effects' sample format (DirectX 8 on).
    if (run_->route != Route::Encoder && host_.state().DXVerX <= 7)
        return;
    if (eq)
        host_.EQOn_Click();
    if (reverb)
        host_.rvbon_Click();
}

bool Converter::ConvertToWAV(int inputtype, const QString& input, const QString& output, bool eq, bool reverb)
{
    // When begin fails after starting, it has already called finish, so there is nothing left to
    // clean up here.
    if (!begin(0, inputtype, input, true))
        return false;
    audio::AudioEngine& e = host_.engine();
    const audio::Handle ch = host_.state().curchan;
    audio::ChannelInfo info;
    e.BASS_ChannelGetInfo(ch, info);
    std::uint32_t freq = 0;
    e.BASS_ChannelGetAttributes(ch, &freq, nullptr, nullptr);
    // Bit 0 of the channel's flags marks 8-bit samples.
    const int bits = (info.flags & 1) ? 8 : 16;
    run_->file = std::make_unique<files::SafeWriter>(output);
    if (!run_->file->open()) {
        finish(Outcome::Failed, audio::err::create, run_->file->errorString());
        return false;
    }
    // A second handle on the temporary file: the samples go through wav, while the SafeWriter
    // decides at the end whether the file is kept.
    run_->wav.setFileName(run_->file->tempPath());
    const QByteArray header = wavHeader(int(info.chans), freq, bits);
    if (!run_->wav.open(QIODevice::WriteOnly) || run_->wav.write(header) != header.size()) {
        finish(Outcome::Failed, audio::err::create, run_->wav.errorString());
        return false;
    }
    applyEffects(eq, reverb);
    return true;
}

// No SafeWriter here: the encoder program writes the output itself. Codes other than MP3C and MP3V
// count as OGG, target 4.
bool Converter::ConvertWithEncoder(const QString& input, const QString& code, const QString& K,
                                   const QString& output, int inputtype, bool eq, bool reverb)
{
    const int target = code == QLatin1String("MP3C") ? 1 : code == QLatin1String("MP3V") ? 2 : 4;
    if (!begin(target, inputtype, input, false))
        return false;
    const QString cmd = commandLine(code, K, output);
    run_->program = code.startsWith(QLatin1String("MP3")) ? QStringLiteral("lame") : QStringLiteral("oggenc");
    if (cmd.isEmpty()) {
        finish(Outcome::Failed, audio::err::fileOpen, run_->program + QStringLiteral(" was not found"));
        return false;
    }
    audio::AudioEngine& e = host_.engine();
    if (e.BASS_Encode_Start(host_.state().curchan, cmd.toStdString(), 0) == 0) {
        finish(Outcome::Failed, e.BASS_ErrorGetCode(), run_->program + QStringLiteral(" could not be started"));
        return false;
    }
    // Set only after a successful start, because finish stops the encoder and judges its exit
    // status when this is true.
    run_->encoding = true;
    applyEffects(eq, reverb);
    return true;
}

bool Converter::ConvertToWMA(const QString& input, long bitrate, const QString& output, int inputtype, bool eq,
                             bool reverb)
{
    return startWriter(5, input, bitrate, output, inputtype, eq, reverb);
}

bool Converter::ConvertToMP2(const QString& input, long bitrate, const QString& output, int inputtype, bool eq,
                             bool reverb)
{
    return startWriter(3, input, bitrate, output, inputtype, eq, reverb);
}

// The engine's file writers (MP2, WMA), opened on the temporary file at the
// input's own rate and channels, so nothing plays at another speed.
bool Converter::startWriter(int target, const QString& input, long bitrate, const QString& output, int inputtype,
                            bool eq, bool reverb)
{
    if (!begin(target, inputtype, input, true))
        return false;
    audio::AudioEngine& e = host_.engine();
    audio::ChannelInfo info;
    e.BASS_ChannelGetInfo(host_.state().curchan, info);
    run_->file = std::make_unique<files::SafeWriter>(output);
    if (!run_->file->open()) {
        finish(Outcome::Failed, audio::err::create, run_->file->errorString());
        return false;
    }
    run_->mp2 = target == 3;
    const std::uint32_t mono = info.chans == 1 ? audio::SampleMono : 0;
    // The writer opens the temporary file by name, so the SafeWriter has to be open first. finish
    // closes the writer before the file is committed.
    const std::string temp = native(run_->file->tempPath());
    run_->writer = run_->mp2 ? e.BASS_MP2_EncodeOpenFile(info.freq, mono, std::uint32_t(bitrate), temp)
                             : e.BASS_WMA_EncodeOpenFile(info.freq, audio::WmaEncodeTags | mono,
                                                         std::uint32_t(bitrate), temp);
    if (run_->writer == 0) {
        const int code = e.BASS_ErrorGetCode() < 1 ? audio::err::unknown : e.BASS_ErrorGetCode();
        finish(Outcome::Failed, code, BassErrorText(code));
        return false;
    }
    if (!run_->mp2)
        e.BASS_WMA_EncodeSetTag(run_->writer, "", "");
    applyEffects(eq, reverb);
    return true;
}

// The encoder programs take kbps as text, the engine's writers take bits per second: 192 becomes
// 192000. An unknown target returns false before begin, so the player is left alone and finished
// is not called.
bool Converter::convert(int target, const ConvertInput& in, int kbps, const QString& output, bool eq, bool reverb)
{
    const QString K = basic::Str(kbps);
    switch (target) {
    case 0: return ConvertToWAV(in.inputtype, in.inputx, output, eq, reverb);
    case 1: return ConvertWithEncoder(in.inputx, QStringLiteral("MP3C"), K, output, in.inputtype, eq, reverb);
    case 2: return ConvertWithEncoder(in.inputx, QStringLiteral("MP3V"), K, output, in.inputtype, eq, reverb);
    case 3: return ConvertToMP2(in.inputx, long(kbps) * 1000, output, in.inputtype, eq, reverb);
    case 4: return ConvertWithEncoder(in.inputx, QStringLiteral("OGGV"), K, output, in.inputtype, eq, reverb);
    case 5: return ConvertToWMA(in.inputx, long(kbps) * 1000, output, in.inputtype, eq, reverb);
    default: return false;
    }
}

// Handles one block; true means call again. When a running conversion gives false, finish has
// already been called, so the caller has nothing to close.
bool Converter::step()
{
    if (!run_)
        return false;
    audio::AudioEngine& e = host_.engine();
    const audio::Handle ch = host_.state().curchan;
    // Asked before more data is fetched, so that an encoder that has gone ends the run instead of
    // the rest of the input being decoded for nothing.
    if (run_->encoding && e.BASS_Encode_IsActive(ch) == 0) {
        // The encoder went away: what it says on stopping is the reason.
        finish(Outcome::Failed, audio::err::unknown, run_->program + QStringLiteral(" stopped early"));
        return false;
    }
    if (e.BASS_ChannelIsActive(ch) == audio::ActiveStopped) {
        finish(Outcome::Done);
        return false;
    }
    const std::int32_t n = e.BASS_ChannelGetData(ch, run_->buffer.data(), kBlockBytes);
    if (n <= 0) {
        const int code = e.BASS_ErrorGetCode();
        // Running out of input is the normal end, even when it shows up here and not in the
        // activity test above. Other codes are failures.
        if (code == audio::err::ended || code == audio::err::ok)
            finish(Outcome::Done);
        else
            finish(Outcome::Failed, code, BassErrorText(code));
        return false;
    }
    if (run_->route == Route::Wav) {
        // flush moves Qt's buffer to the system, since sync_file_range sees only what has arrived
        // there. It also brings a full disk to light at this block.
        if (run_->wav.write(run_->buffer.data(), n) != n || !run_->wav.flush()) {
            finish(Outcome::Failed, audio::err::create, run_->wav.errorString());
            return false;
        }
        // Start writing the block out now, so the sync before the rename
        // finds little left to do.
        ::sync_file_range(run_->wav.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
    } else if (run_->route == Route::Writer) {
        const bool ok = run_->mp2 ? e.BASS_MP2_EncodeWrite(run_->writer, run_->buffer.data(), std::uint32_t(n))
                                  : e.BASS_WMA_EncodeWrite(run_->writer, run_->buffer.data(), std::uint32_t(n));
        if (!ok) {
            const int code = e.BASS_ErrorGetCode();
            finish(Outcome::Failed, code, BassErrorText(code));
            return false;
        }
    }
    // The encoder route has nothing to write itself: fetching the data has already passed it to
    // the program. The WAV header takes its sizes from this count.
    run_->written += n;
    reportBlock();
    return true;
}

void Converter::reportBlock()
{
    const qint64 pos = host_.engine().BASS_ChannelGetPosition(host_.state().curchan);
    const qint64 len = run_->length;
    // Clamped so that a position past the end cannot overrun a progress bar; the text below shows
    // the position as it is.
    if (progress)
        progress(len, std::clamp<qint64>(pos, 0, len));
    if (positionText)
        positionText(QString::number(pos) + QLatin1Char('/') + QString::number(len) +
                     QStringLiteral(" [Position/Length]"));
    // One decimal: 1,000,000 of 3,000,000 gives 33.33, times 10 and rounded 333, so "33.3". A
    // length of 0 is skipped because of the division.
    if (processText && len > 0)
        processText(QStringLiteral("Process: ") +
                    basic::NumText(basic::roundHalfEven(100.0 / double(len) * double(pos) * 10.0) / 10.0) +
                    QStringLiteral("% ready"));
}

// Converts to the end before returning. A caller that has to stay responsive can call step itself,
// between other work.
void Converter::run()
{
    while (step()) {
    }
}

// What was converted so far is kept: finish completes and commits an aborted WAV, MP2 or WMA
// unless something fails on the way.
void Converter::abort()
{
    if (running())
        finish(Outcome::Aborted);
}

void Converter::finish(Outcome outcome, long code, QString reason)
{
    // Taken out first, so that the finished callback finds no run left, while r keeps the details
    // alive for the title and the log.
    std::unique_ptr<Run> r = std::move(run_);
    audio::AudioEngine& e = host_.engine();
    PlayerState& st = host_.state();
    // Turns Done or Aborted into Failed but keeps an earlier failure: after a write error in step,
    // a failed close does not replace the reason.
    auto fail = [&](long c, const QString& why) {
        if (outcome == Outcome::Failed)
            return;
        outcome = Outcome::Failed;
        code = c;
        reason = why;
    };

    if (r->encoding) {
        e.BASS_Encode_Stop(st.curchan);
        // Asked after the stop, when the program has ended and has an exit status. A failed exit
        // counts even when the samples all went through.
        const audio::AudioEngine::EncodeExit exit = e.BASS_Encode_GetExit();
        if (exit.failed) {
            QString why = r->program + QStringLiteral(" exited with status %1").arg(exit.status);
            if (!exit.message.empty())
                why += QStringLiteral(": ") + QString::fromLocal8Bit(exit.message.c_str());
            // Its own words beat the guess made when it went away.
            if (outcome == Outcome::Failed && reason.endsWith(QLatin1String(" stopped early")))
                reason = why;
            fail(audio::err::unknown, why);
        }
    }
    if (r->writer) {
        // Closing can still write data, so it comes before the commit, and a failed close makes
        // the file be cancelled.
        const bool closed = r->mp2 ? e.BASS_MP2_EncodeClose(r->writer) : e.BASS_WMA_EncodeClose(r->writer);
        if (!closed) {
            const int c = e.BASS_ErrorGetCode();
            fail(c, BassErrorText(c));
        }
    }
    if (r->file) {
        if (outcome != Outcome::Failed && r->route == Route::Wav) {
            // The sizes of what was written: the whole input, or up to Abort.
            QFile* d = &r->wav;
            // For 1,000,000 bytes of samples, offset 40 gets 1,000,000 and offset 4 gets
            // 1,000,036, the 36 being the header bytes after the RIFF size field. The cap keeps
            // data + 36 within 32 bits.
            const auto data = quint32(std::min<qint64>(r->written, 0xFFFFFFFFLL - 36));
            QByteArray riff(4, '\0'), size(4, '\0');
            put32(riff, 0, data + 36);
            put32(size, 0, data);
            if (!d->seek(4) || d->write(riff) != 4 || !d->seek(40) || d->write(size) != 4 || !d->flush())
                fail(audio::err::create, d->errorString());
        }
        r->wav.close();
        // Comes after the header is patched and the handle closed, so only a complete file gets
        // the output's name. A failed commit still changes the outcome before the title is chosen.
        if (outcome == Outcome::Failed)
            r->file->cancel();
        else if (!r->file->commit())
            fail(audio::err::create, r->file->errorString());
    }

    // The channel, its effects and the library go on every way out.
    e.BASS_ChannelStop(st.curchan);
    host_.removeEffects();
    e.BASS_StreamFree(st.curchan);
    e.BASS_Free();

    const QString format = QString::fromLatin1(kTargets[r->target].format);
    switch (outcome) {
    case Outcome::Done: host_.setTitle(QStringLiteral("Converting to %1 succesfull").arg(format)); break;
    case Outcome::Aborted: host_.setTitle(QStringLiteral("Converting to %1 aborted").arg(format)); break;
    case Outcome::Failed:
        host_.setTitle(r->unknownInput ? QStringLiteral("An unknown error has occured")
                                       : QStringLiteral("Converting to %1 failed: %2").arg(format, reason));
        // Only failures are logged. WAV, MP2 and WMA share the plain line; the encoder line adds
        // time and date.
        log(r->route == Route::Encoder ? encoderLogLine(code, r->input) : wavLogLine(code, r->input));
        break;
    }
    // Stored before the callback, which comes last, when the files are closed and the library is
    // released.
    lastOutcome_ = outcome;
    if (finished)
        finished(outcome, r->target);
}

} // namespace orv::player
