#pragma once
// The converter's routes, without widgets: one playlist file or CD track
// decoded on the player's channel and written as WAV, piped into lame or
// oggenc (MP3, OGG), or handed to the engine's MP2 and WMA writers.
//
// A run takes the player's channel over (timers off, effects off, "CONV"),
// then goes block by block: step() converts one block of 262,144 bytes, so
// a window can keep its event loop between blocks and Abort, a new play or
// closing the program end the run cleanly in between. WAV, MP2 and WMA are
// written to a temporary file beside the target and renamed when complete;
// an aborted run keeps what was converted as a valid, shorter file. The
// result goes to the main window's title label; a failure also appends one
// line to "Vandrelix2.log" in the data folder.

#include "player_host.h"

#include <QString>
#include <functional>
#include <memory>

namespace orv::player {

// The dialog's targets, by option index 0..5.
struct ConvertTarget {
    const char* caption;      // option button
    int sliderMin, sliderMax;  // bitrate steps of 32 kbps
    const char* lo;           // range labels
    const char* hi;
    const char* filter;       // save dialog
    const char* format;       // in the title label's texts
};
const ConvertTarget& convertTarget(int index);
constexpr int kConvertTargets = 6;

class Converter {
public:
    enum class Outcome { Done, Aborted, Failed };

    explicit Converter(PlayerHost& host);
    ~Converter();  // a running conversion is aborted
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // The dialog's labels and progress bar as they change.
    std::function<void(const QString&)> status;        // Label1
    std::function<void(const QString&)> positionText;  // Label2
    std::function<void(const QString&)> processText;   // Label5
    std::function<void(qint64 max, qint64 value)> progress;  // encProg
    // The end of every run that started, with the route's target index.
    std::function<void(Outcome, int target)> finished;

    // Where the encoders are looked for first ("" = the program folder).
    QString encoderFolder;
    // The encoder program `name` ("lame", "oggenc"): its path in the encoder
    // folder (any case, with or without ".exe"), else the name itself when
    // it is on PATH; "" when neither.
    QString findEncoder(const QString& name) const;
    // The command line for a code of ConvertWithEncoder ("MP3C", "MP3V",
    // "OGGV", "OGGC"), K the bitrate as Str writes it; "" for another code
    // or a missing program.
    QString commandLine(const QString& code, const QString& K, const QString& output) const;

    // The routes. Each starts a run and returns true while it goes on
    // (step() does the blocks); false when it ended at once.
    bool ConvertToWAV(int inputtype, const QString& input, const QString& output, bool eq, bool reverb);
    bool ConvertWithEncoder(const QString& input, const QString& code, const QString& K, const QString& output,
                            int inputtype, bool eq, bool reverb);
    bool ConvertToWMA(const QString& input, long bitrate, const QString& output, int inputtype, bool eq,
                      bool reverb);
    bool ConvertToMP2(const QString& input, long bitrate, const QString& output, int inputtype, bool eq,
                      bool reverb);
    // The route of target index 0..5 at `kbps`.
    bool convert(int target, const ConvertInput& input, int kbps, const QString& output, bool eq, bool reverb);

    // One block; false once the run has ended (or none runs).
    bool step();
    // Every block to the end.
    void run();
    // Ends a running conversion between blocks, keeping what was converted.
    // Does nothing when none runs.
    void abort();
    bool running() const { return run_ != nullptr; }
    Outcome lastOutcome() const { return lastOutcome_; }

    // The error log's two layouts.
    static QString wavLogLine(long code, const QString& input);
    static QString encoderLogLine(long code, const QString& input);

private:
    struct Run;
    bool begin(int target, int inputtype, const QString& input, bool floatDsp);
    bool startWriter(int target, const QString& input, long bitrate, const QString& output, int inputtype, bool eq,
                     bool reverb);
    void applyEffects(bool eq, bool reverb);
    void reportBlock();
    void finish(Outcome outcome, long code = 0, QString reason = QString());
    void log(const QString& line);

    PlayerHost& host_;
    std::unique_ptr<Run> run_;
    Outcome lastOutcome_ = Outcome::Done;
};

} // namespace orv::player
