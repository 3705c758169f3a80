/*
 * Checks which channel counts are offered for AAC at 44100 Hz, and that linear PCM and an
 * unsupported sample rate yield an error instead of a list.
 */
#include "platform/media/AudioFormat.h"
#include "platform/media/MediaError.h"

#include <gtest/gtest.h>

using namespace tov;

TEST(AudioFormat, TheAACEncoderListsTheChannelCountsItOpensWith)
{
    for (uint32_t format : { kAudioFormatMPEG4AAC, kAudioFormatMPEG4AAC_HE }) {
        SCOPED_TRACE(format);
        AudioStreamBasicDescription specifier;
        specifier.formatID = format;
        specifier.sampleRate = 44100;
        auto counts = AudioFormat::availableEncodeNumberChannels(specifier);
        // Stops here on an error, since the next line reads the value and needs one to be there.
        ASSERT_FALSE(counts.isError()) << counts.error().toString();
        EXPECT_EQ(counts.value(), (std::vector<uint32_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));
    }
}

TEST(AudioFormat, OtherFormatsAndRatesTheEncoderRefusesAreErrors)
{
    AudioStreamBasicDescription pcm;
    pcm.formatID = kAudioFormatLinearPCM;
    pcm.sampleRate = 44100;
    auto refused = AudioFormat::availableEncodeNumberChannels(pcm);
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.error().code, kMediaErrorUnsupportedOutputSettings);

    AudioStreamBasicDescription oddRate;
    oddRate.formatID = kAudioFormatMPEG4AAC;
    oddRate.sampleRate = 12345;
    // Only the failure is pinned here; the PCM case above also fixes the error code.
    EXPECT_TRUE(AudioFormat::availableEncodeNumberChannels(oddRate).isError());
}
