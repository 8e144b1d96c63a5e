#pragma once
// The multimedia command-string interface the CD audio class talks to: one
// text command, an answer in a fixed buffer, an error code (0 success).
//
// RecordingMci keeps every command and answers from a script (tests);
// createCdMci() interprets the CD audio commands over libcdio and the audio
// engine's CD stream, on the drive or disc image of an engine configuration.

#include "audio/audio.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::player {

// Error codes as the interface numbers them.
namespace mcierr {
constexpr long ok = 0;
constexpr long unrecognizedKeyword = 259;
constexpr long unrecognizedCommand = 261;
constexpr long hardware = 262;
constexpr long invalidDeviceName = 263;
constexpr long badInteger = 270;
constexpr long missingParameter = 273;
constexpr long unsupportedFunction = 274;
constexpr long deviceNotReady = 276;
constexpr long outOfRange = 282;
constexpr long deviceOpen = 265;
} // namespace mcierr

class MciDevice {
public:
    virtual ~MciDevice() = default;
    // Sends `command`; the answer goes into `answer`, cut to `answerLength`
    // - 1 characters and padded with NULs to `answerLength` (empty for 0).
    virtual long mciSendString(const std::string& command, std::string& answer, int answerLength) = 0;
};

// Fits an answer text into a buffer of `length` characters.
std::string mciAnswerBuffer(const std::string& text, int length);

class RecordingMci final : public MciDevice {
public:
    long mciSendString(const std::string& command, std::string& answer, int answerLength) override;

    // The next answers to commands equal to `command`, in order; the last stays.
    void answer(const std::string& command, std::string text) { answers_[command].push_back(std::move(text)); }
    void setResult(long code) { result_ = code; }
    const std::vector<std::string>& commands() const { return commands_; }
    void clear() { commands_.clear(); }

private:
    std::vector<std::string> commands_;
    std::map<std::string, std::deque<std::string>> answers_;
    long result_ = mcierr::ok;
};

// The CD audio device of `config` (its cdImage: a disc image, a device path
// or empty for the first drive); played through its own engine on
// `config`'s output.
std::unique_ptr<MciDevice> createCdMci(const audio::EngineConfig& config);

} // namespace orv::player
