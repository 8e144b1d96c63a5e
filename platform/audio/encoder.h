#pragma once
// An encoder program fed through its standard input. Started directly from an
// argument list (no shell), its standard output and error drained so it can
// never block on them, SIGPIPE ignored so an encoder that exits early only
// ends its own feed.

#include <atomic>
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace orv::audio {

class PipeEncoder {
public:
    PipeEncoder() = default;
    ~PipeEncoder();
    PipeEncoder(const PipeEncoder&) = delete;
    PipeEncoder& operator=(const PipeEncoder&) = delete;

    // False when the program cannot be started (not found, not executable).
    bool start(const std::vector<std::string>& argv);
    // Writes everything or fails; after a failure (the encoder went away) the
    // encoder is inactive and further writes fail at once.
    bool write(const void* data, std::size_t size);
    // Ends the input and waits for the program to finish.
    void stop();
    bool active();
    // The last part of what the program wrote to its error output.
    std::string errorOutput() const { return errText_; }
    // Once it has ended: it stopped taking its input before the end, exited
    // with a non-zero status or was killed.
    bool failed() const { return broken_ || status_ != 0; }
    // Its exit status once it has ended; -1 when a signal ended it.
    int exitStatus() const { return status_; }

private:
    void drain(int outFd, int errFd);
    pid_t pid_ = -1;
    int inFd_ = -1;
    bool broken_ = false;
    bool exited_ = false;
    int status_ = 0;
    std::atomic<bool> stopDrain_{false};
    std::thread drainer_;
    std::string errText_;
};

// The program and arguments of an encoder command line (see splitCommandLine).
// As the Windows loader does, an unquoted program path may hold blanks: when
// the first word names no program file, the shortest longer run of the
// line's unquoted start that does is taken as the program.
std::vector<std::string> encoderArguments(const std::string& cmdline);

// A canonical 44-byte WAV header (PCM, or IEEE float when bits is 32 and isFloat).
std::vector<unsigned char> wavHeader(int rate, int channels, int bits, bool isFloat, std::size_t dataBytes);

}  // namespace orv::audio
