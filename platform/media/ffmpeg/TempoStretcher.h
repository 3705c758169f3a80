#pragma once

// Private to platform/media. Changes the tempo of interleaved float PCM while
// keeping its pitch, with libavfilter's atempo. One atempo instance takes
// factors from 0.5 to 2 at its best quality (and none below 0.5), so larger
// changes chain several: 0.1 = 0.5 × 0.5 × 0.5 × 0.8, 10 = 2 × 2 × 2 × 1.25.
// Owned by one stage thread.

#include "platform/foundation/ErrorOr.h"
#include "platform/media/ffmpeg/FFmpeg.h"

#include <vector>

namespace tov::ff {

class TempoStretcher {
public:
    // factor: source duration / target duration (2: twice as fast).
    static ErrorOr<std::unique_ptr<TempoStretcher>> create(double factor, int sampleRate, const AVChannelLayout& layout);
    // The factors of the atempo chain for factor.
    static std::vector<double> chainFor(double factor);
    ~TempoStretcher();

    // Appends the stretched samples that are ready to out (interleaved).
    ErrorOr<void> push(const float* samples, int frames, std::vector<float>& out);
    // Ends the input and appends what the filters still hold.
    ErrorOr<void> flush(std::vector<float>& out);

private:
    TempoStretcher() = default;
    ErrorOr<void> drain(std::vector<float>& out);

    FilterGraphPtr m_graph;
    AVFilterContext* m_source { nullptr };
    AVFilterContext* m_sink { nullptr };
    AVChannelLayout m_layout {};
    int m_channels { 0 };
    int m_sampleRate { 0 };
    int64_t m_nextPts { 0 };
};

} // namespace tov::ff
