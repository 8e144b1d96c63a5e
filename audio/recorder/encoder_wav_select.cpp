// The format chooser side of the writer, apart so that programs that never
// show the chooser do not link the dialog.

#include "recorder/encoder_wav.h"

#include "wave/format_chooser.h"

namespace orv::recorder {

std::int32_t EncoderWAV::SelectFormat(std::int32_t rate, std::int16_t channels, QWidget* owner, const QString& title)
{
    refuseWhileOpen();
    if (rate < 1 || channels < 1)
        return Cancelled;
    auto source = wave::WaveFormat::pcm16(std::uint32_t(rate), std::uint16_t(channels));
    auto picked = wave::formatChooser().choose(source, owner, title);
    if (!picked)
        return Cancelled;
    format_ = picked->format.toBytes();
    formatLength_ = std::int32_t(format_.size());
    description_ = picked->description;
    tagName_ = picked->tagName;
    return Ok;
}

}  // namespace orv::recorder
