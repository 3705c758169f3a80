/*
 * Runs float PCM through a libavfilter graph: a buffer source, one or more atempo filters in
 * series, a format filter and a buffer sink. create builds and configures the graph, push feeds it
 * a block and collects whatever is ready, and flush ends the input and collects the rest. The
 * filters hold samples back, so a push may append nothing, and the output is complete only after
 * flush.
 */
#include "platform/media/ffmpeg/TempoStretcher.h"

#include <cmath>
#include <string>

namespace tov::ff {

std::vector<double> TempoStretcher::chainFor(double factor)
{
    std::vector<double> chain;
    // The small tolerance keeps a factor that is 2 but for rounding as a single step. A factor of
    // 5 becomes 2, 2, 1.25, and 0.3 becomes 0.5, 0.6; the product of the steps is the factor.
    while (factor > 2.0 + 1e-9) {
        chain.push_back(2.0);
        factor /= 2.0;
    }
    while (factor < 0.5 - 1e-9) {
        chain.push_back(0.5);
        factor /= 0.5;
    }
    chain.push_back(factor);
    return chain;
}

ErrorOr<std::unique_ptr<TempoStretcher>> TempoStretcher::create(double factor, int sampleRate, const AVChannelLayout& layout)
{
    // Written as a negation so that NaN is refused too. Zero must not reach chainFor, where
    // dividing it by 0.5 would never lift it out of the second loop.
    if (!(factor > 0) || sampleRate <= 0)
        return makeMediaError(kMediaErrorOperationNotAllowed, "A tempo change needs a positive factor and sample rate");
    auto stretcher = std::unique_ptr<TempoStretcher>(new TempoStretcher());
    stretcher->m_channels = layout.nb_channels;
    // A channel layout can own memory, so the copy is released in the destructor with
    // av_channel_layout_uninit.
    av_channel_layout_copy(&stretcher->m_layout, &layout);
    stretcher->m_sampleRate = sampleRate;
    stretcher->m_graph.reset(avfilter_graph_alloc());
    if (!stretcher->m_graph)
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    AVFilterGraph* graph = stretcher->m_graph.get();
    char layoutName[128] = {};
    av_channel_layout_describe(&layout, layoutName, sizeof(layoutName));
    // A time base of one over the sample rate lets push use a plain sample count as the timestamp.
    std::string args = "time_base=1/" + std::to_string(sampleRate) + ":sample_rate=" + std::to_string(sampleRate) + ":sample_fmt=flt:channel_layout=" + layoutName;
    // The graph owns each filter created in it; m_source and m_sink are borrowed and live as long
    // as m_graph.
    int ret = avfilter_graph_create_filter(&stretcher->m_source, avfilter_get_by_name("abuffer"), "in", args.c_str(), nullptr, graph);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot set up the tempo change's input");
    ret = avfilter_graph_create_filter(&stretcher->m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, graph);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot set up the tempo change's output");
    AVFilterContext* previous = stretcher->m_source;
    int index = 0;
    for (double step : chainFor(factor)) {
        AVFilterContext* tempo = nullptr;
        std::string name = "tempo" + std::to_string(index++);
        ret = avfilter_graph_create_filter(&tempo, avfilter_get_by_name("atempo"), name.c_str(), ("tempo=" + std::to_string(step)).c_str(), nullptr, graph);
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "Cannot set up a tempo change of " + std::to_string(step));
        if ((ret = avfilter_link(previous, 0, tempo, 0)) < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "Cannot link the tempo change");
        previous = tempo;
    }
    // The sink takes float interleaved so nothing converts behind our back.
    AVFilterContext* format = nullptr;
    ret = avfilter_graph_create_filter(&format, avfilter_get_by_name("aformat"), "format", "sample_fmts=flt", nullptr, graph);
    if (ret < 0 || (ret = avfilter_link(previous, 0, format, 0)) < 0 || (ret = avfilter_link(format, 0, stretcher->m_sink, 0)) < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot link the tempo change's output");
    // Configuring comes last, once every filter is linked, because it checks the links and settles
    // the formats between them.
    if ((ret = avfilter_graph_config(graph, nullptr)) < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot configure the tempo change");
    return stretcher;
}

TempoStretcher::~TempoStretcher() { av_channel_layout_uninit(&m_layout); }

ErrorOr<void> TempoStretcher::push(const float* samples, int frames, std::vector<float>& out)
{
    if (frames <= 0)
        return {};
    FramePtr frame = makeFrame();
    frame->format = AV_SAMPLE_FMT_FLT;
    frame->sample_rate = m_sampleRate;
    av_channel_layout_copy(&frame->ch_layout, &m_layout);
    frame->nb_samples = frames;
    // Timestamps run on from block to block: after pushes of 1024 and 512 frames the next one
    // starts at 1536.
    frame->pts = m_nextPts;
    m_nextPts += frames;
    // The format, channel layout and sample count must be set before this call, which sizes the
    // buffer from them.
    int ret = av_frame_get_buffer(frame.get(), 0);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorOutOfMemory, "Cannot allocate sound");
    std::copy(samples, samples + size_t(frames) * size_t(m_channels), reinterpret_cast<float*>(frame->data[0]));
    // On success the graph takes over the frame's buffer, so nothing is left to unreference here.
    if ((ret = av_buffersrc_add_frame(m_source, frame.get())) < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "The tempo change refused sound");
    return drain(out);
}

ErrorOr<void> TempoStretcher::flush(std::vector<float>& out)
{
    // A null frame marks the end of input, which makes atempo release its remaining samples; no
    // push may follow.
    int ret = av_buffersrc_add_frame(m_source, nullptr);
    if (ret < 0 && ret != AVERROR_EOF)
        return errorFromAV(ret, kMediaErrorUnknown, "The tempo change cannot end");
    return drain(out);
}

ErrorOr<void> TempoStretcher::drain(std::vector<float>& out)
{
    FramePtr frame = makeFrame();
    for (;;) {
        int ret = av_buffersink_get_frame(m_sink, frame.get());
        // EAGAIN means the filters want more input and EOF that they are finished; either way
        // there is nothing more to take now.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return {};
        if (ret < 0)
            return errorFromAV(ret, kMediaErrorUnknown, "The tempo change failed");
        const float* data = reinterpret_cast<const float*>(frame->data[0]);
        // nb_samples counts per channel, so 100 stereo samples append 200 floats.
        out.insert(out.end(), data, data + size_t(frame->nb_samples) * size_t(m_channels));
        av_frame_unref(frame.get());
    }
}

} // namespace tov::ff
