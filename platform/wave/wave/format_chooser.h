#pragma once
// The format chooser: a modal dialog listing the format tags and, for the
// chosen tag, the attributes (rate, sample size, channels) of every format
// the codecs make from a given 16-bit PCM source. Programs call the
// process-wide chooser: the dialog by default, a scripted one in tests.

#include "wave/codec.h"

#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace orv::wave {

class FormatChooser {
public:
    virtual ~FormatChooser() = default;
    // The picked format with its tag name and description; nothing when
    // the user cancels or the source offers nothing.
    virtual std::optional<FormatOffer> choose(const WaveFormat& source, QWidget* owner, const QString& title) = 0;
};

class QtFormatChooser final : public FormatChooser {
public:
    std::optional<FormatOffer> choose(const WaveFormat& source, QWidget* owner, const QString& title) override;
};

// Answers from a queue: a format to pick (it must be among the offers, else
// the call fails as a cancel does), or nothing for Cancel; an empty queue
// cancels. Every call is recorded.
class ScriptedFormatChooser final : public FormatChooser {
public:
    struct Request {
        WaveFormat source;
        QString title;
        std::size_t offers = 0;
    };
    std::optional<FormatOffer> choose(const WaveFormat& source, QWidget* owner, const QString& title) override;
    std::deque<std::optional<WaveFormat>> answers;
    std::vector<Request> requests;
};

// The process-wide chooser; a QtFormatChooser until another is installed.
FormatChooser& formatChooser();
void setFormatChooser(std::unique_ptr<FormatChooser> chooser);

}  // namespace orv::wave
