// The wave layer's codec side: format records, what is offered, conversion
// streams block by block, and the format chooser, scripted and as a dialog.

#include "wave/codec.h"
#include "wave/format_chooser.h"
#include "wave/wave_format.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace orv::wave;

namespace {

TEST(WaveFormatTest, BytesNamesAndDescriptions)
{
    // A 512-byte mono IMA block opens with a 4-byte header that holds one sample, and the other
    // 508 bytes hold two each: 508 * 2 + 1 = 1017. The extra bytes keep that count low byte first,
    // as 0xF9 0x03.
    auto ima = makeFormat(tag::imaAdpcm, 4, 22050, 1);
    ASSERT_TRUE(ima);
    EXPECT_EQ(ima->blockAlign, 512);
    ASSERT_EQ(ima->extra.size(), 2u);
    EXPECT_EQ(ima->extra[0] | ima->extra[1] << 8, 1017);  // samples a block
    auto bytes = ima->toBytes();
    // 18 bytes of fixed record, the extra size included, plus the 2 extra bytes. Cut to 19, the
    // record promises more than it holds and must be refused rather than read past its end.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(WaveFormat::fromBytes(bytes.data(), bytes.size()), ima);
    EXPECT_FALSE(WaveFormat::fromBytes(bytes.data(), 19)) << "shorter than its extra size says";
    auto pcm = WaveFormat::pcm16(44100, 2);
    auto plain = pcm.toBytes();
    // The 16-byte form stops before the extra size. It has to read back equal to the 18-byte one,
    // so a missing size counts as no extra bytes.
    EXPECT_EQ(WaveFormat::fromBytes(plain.data(), 16), pcm) << "a record without cbSize";
    EXPECT_EQ(plain.size(), 18u);

    auto ms = makeFormat(tag::msAdpcm, 4, 44100, 2);
    ASSERT_TRUE(ms);
    // 2 bytes for the samples a block, 2 for the number of coefficient pairs, then 7 pairs of two
    // 16-bit values: 2 + 2 + 28 = 32. The first coefficient therefore starts at offset 4.
    EXPECT_EQ(ms->extra.size(), 32u);
    EXPECT_EQ(ms->extra[2], 7) << "seven coefficient pairs";
    EXPECT_EQ(ms->extra[4] | ms->extra[5] << 8, 256);

    EXPECT_EQ(description(pcm), "44.1 kHz 16 Bit Stereo");
    EXPECT_EQ(description(*makeFormat(tag::imaAdpcm, 4, 11025, 1)), "11.025 kHz 4 Bit Mono");
    EXPECT_EQ(description(*makeFormat(tag::pcm, 8, 8000, 1)), "8 kHz 8 Bit Mono");
    EXPECT_EQ(tagName(tag::pcm), "PCM");
    EXPECT_EQ(tagName(tag::imaAdpcm), "IMA ADPCM");
    EXPECT_EQ(tagName(0x55), "Format 0x0055");
    // A size or channel count the codec can't have gives an empty result, which is why the calls
    // above may be dereferenced and these may not.
    EXPECT_FALSE(makeFormat(tag::pcm, 12, 44100, 2));
    EXPECT_FALSE(makeFormat(tag::alaw, 8, 44100, 3));
}

TEST(WaveFormatTest, OffersEveryCodecAtTheStandardRatesAndTheSourcesOwn)
{
    // 32000 is not among the standard rates, so it can only turn up in the offers because the
    // source has it.
    auto offers = convertibleFormats(WaveFormat::pcm16(32000, 2));
    std::set<std::uint16_t> tags;
    std::set<std::uint32_t> rates;
    for (const auto& o : offers) {
        tags.insert(o.format.formatTag);
        rates.insert(o.format.samplesPerSec);
        EXPECT_EQ(o.tagName, tagName(o.format.formatTag));
        EXPECT_EQ(o.description, description(o.format));
        // An offer is a promise: whatever the list shows must open as a stream from the same
        // source.
        EXPECT_TRUE(ConversionStream::open(WaveFormat::pcm16(32000, 2), o.format)) << o.description;
    }
    EXPECT_EQ(tags, (std::set<std::uint16_t>{1, 2, 3, 6, 7, 0x11}));
    EXPECT_EQ(rates, (std::set<std::uint32_t>{8000, 11025, 22050, 32000, 44100, 48000}));
    // The sets above hide duplicates and gaps, so the total is checked too: 8 pairs of tag and
    // sample size, 6 rates, mono and stereo, 96 in all.
    EXPECT_EQ(offers.size(), 8u * 6 * 2);
    EXPECT_TRUE(convertibleFormats(*makeFormat(tag::pcm, 8, 8000, 1)).empty()) << "only from 16-bit PCM";
    EXPECT_FALSE(ConversionStream::open(*makeFormat(tag::alaw, 8, 8000, 1), WaveFormat::pcm16(8000, 1)));
}

// Interleaved 16-bit sine tones, 440 Hz in the first channel and 220 Hz more in each further one,
// so that the channels differ. The peak of 12000 stays well inside the 16-bit range.
std::vector<std::int16_t> tone(std::size_t frames, int chans, int rate)
{
    std::vector<std::int16_t> v(frames * std::size_t(chans));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < chans; ++c)
            v[i * std::size_t(chans) + std::size_t(c)] =
                std::int16_t(12000 * std::sin(2 * M_PI * (440 + 220 * c) * double(i) / rate));
    return v;
}

TEST(ConversionStreamTest, BlocksTakenAndMadeAndTheEndFlushed)
{
    auto src = WaveFormat::pcm16(44100, 2);
    // The targets cover a plain copy, a change of rate, size and channels at once, and block
    // codecs whose output comes only in whole blocks.
    struct Case {
        std::uint16_t t, bits;
        std::uint32_t rate;
        std::uint16_t chans;
    } cases[] = {{tag::pcm, 16, 44100, 2}, {tag::pcm, 8, 22050, 1}, {tag::imaAdpcm, 4, 44100, 2},
                 {tag::msAdpcm, 4, 11025, 1}, {tag::mulaw, 8, 8000, 2}, {tag::ieeeFloat, 32, 48000, 2}};
    auto pcm = tone(44100, 2, 44100);
    for (const auto& c : cases) {
        auto target = *makeFormat(c.t, c.bits, c.rate, c.chans);
        auto s = ConversionStream::open(src, target);
        ASSERT_TRUE(s) << description(target);
        // A source frame is 4 bytes, so 10240 bytes are 2560 whole frames and the last byte
        // belongs to the next one. The stream must leave it unused, and because the position moves
        // by what was used, that byte is offered again first in the next call.
        const std::size_t block = 10240 + 1;  // an odd byte stays out
        std::vector<std::uint8_t> out(s->destinationSize(block));
        std::size_t total = 0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(pcm.data());
        std::size_t at = 0;
        // The tone is 176400 bytes. The loop runs 17 times and stops at 174080, which leaves 2320
        // bytes, or 580 frames, for the closing call.
        while (at + block <= pcm.size() * 2) {
            std::size_t used = 0, produced = 0;
            ASSERT_TRUE(s->convert(bytes + at, block, out.data(), out.size(), used, produced, BlockAligned));
            EXPECT_EQ(used, block - 1) << "whole frames";
            // Without the end flag only whole target blocks may come out. Input that doesn't fill
            // one has to be carried over inside the stream.
            EXPECT_EQ(produced % target.blockAlign, 0u);
            EXPECT_LE(produced, out.size());
            total += produced;
            at += used;
        }
        std::size_t used = 0, produced = 0;
        std::size_t rest = pcm.size() * 2 - at;
        std::vector<std::uint8_t> last(s->destinationSize(rest));
        // The end flag makes the stream give out what it still holds. Without this call the tail
        // of the second would be missing from the total.
        ASSERT_TRUE(s->convert(bytes + at, rest, last.data(), last.size(), used, produced, EndOfStream));
        total += produced;
        // One second of the target, give or take a block.
        double seconds = double(total) / target.avgBytesPerSec;
        EXPECT_NEAR(seconds, 1.0, double(target.blockAlign) / target.avgBytesPerSec + 0.002) << description(target);
    }
}

TEST(FormatChooserTest, ScriptedAnswersAndTheDialog)
{
    // The raw pointer is kept to script the chooser and to read its requests. Ownership goes to
    // setFormatChooser, so the pointer is not used once the chooser is replaced below.
    auto* scripted = new ScriptedFormatChooser;
    setFormatChooser(std::unique_ptr<FormatChooser>(scripted));
    auto src = WaveFormat::pcm16(22050, 1);
    auto ima = *makeFormat(tag::imaAdpcm, 4, 22050, 1);
    // Each call takes one answer in turn: a format that is offered, a cancel, and PCM at 7000 Hz,
    // which is no offered rate for this source. The fourth call finds the list empty. All four are
    // still recorded as requests.
    scripted->answers = {ima, std::nullopt, *makeFormat(tag::pcm, 16, 7000, 1)};
    auto a = formatChooser().choose(src, nullptr, "Pick");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->format, ima);
    EXPECT_EQ(a->description, "22.05 kHz 4 Bit Mono");
    EXPECT_FALSE(formatChooser().choose(src, nullptr, "Pick")) << "cancel";
    EXPECT_FALSE(formatChooser().choose(src, nullptr, "Pick")) << "not offered";
    EXPECT_FALSE(formatChooser().choose(src, nullptr, "Pick")) << "no answer left";
    ASSERT_EQ(scripted->requests.size(), 4u);
    EXPECT_EQ(scripted->requests[0].title, "Pick");
    EXPECT_EQ(scripted->requests[0].offers, convertibleFormats(src).size());
    // The chooser is shared by the whole process, so the scripted one must not stay behind for
    // later tests.
    setFormatChooser(nullptr);

    // The dialog: PCM at the source's rate and channels comes first; a tag
    // and an attribute picked and OK; then Cancel.
    QtFormatChooser dialog;
    // Has to be called before choose(), which blocks in the dialog's own event loop. The zero
    // timer fires inside that loop, when the dialog is the active modal widget. A failed ASSERT
    // leaves only the inner lambda, not the test.
    auto act = [](bool accept) {
        QTimer::singleShot(0, [accept] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dlg);
            EXPECT_EQ(dlg->windowTitle(), "Record as");
            auto* tags = dlg->findChild<QComboBox*>("format");
            auto* attrs = dlg->findChild<QComboBox*>("attributes");
            ASSERT_TRUE(tags && attrs);
            EXPECT_EQ(tags->currentText(), "PCM");
            EXPECT_EQ(attrs->currentText(), "22.05 kHz 16 Bit Mono");
            // The tag is set first and the attribute looked up afterwards, in the list as it then
            // stands. A text that isn't found gives index -1, which clears the choice, and the
            // check on the picked format would then fail.
            tags->setCurrentIndex(tags->findText("A-Law"));
            attrs->setCurrentIndex(attrs->findText("8 kHz 8 Bit Stereo"));
            accept ? dlg->accept() : dlg->reject();
        });
    };
    act(true);
    auto picked = dialog.choose(src, nullptr, "Record as");
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->format, *makeFormat(tag::alaw, 8, 8000, 2));
    EXPECT_EQ(picked->tagName, "A-Law");
    // The same chooser is used again, and the checks in the timer expect PCM at 22.05 kHz once
    // more, so the A-Law pick must not be carried over as the new starting point.
    act(false);
    EXPECT_FALSE(dialog.choose(src, nullptr, "Record as"));
}

}  // namespace
