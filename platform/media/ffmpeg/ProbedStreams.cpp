/*
 * Keeps copies of the codec parameters a probe found and puts them into a later opening of the
 * same kind of file. of() takes the copies, applyTo() checks them against what the new opening's
 * header gives and then overwrites that, and the destructor frees them.
 */
#include "platform/media/ffmpeg/ProbedStreams.h"

#include <cstring>

namespace tov::ff {

namespace {

bool isMP4Family(const AVInputFormat* format) { return format && std::strcmp(format->name, "mov,mp4,m4a,3gp,3g2,mj2") == 0; }

// What the file's header alone gives, compared with what the probe started from.
bool sameStream(const AVCodecParameters* header, const AVCodecParameters* probed)
{
    // The sizes are compared first, so memcmp reads a length that both sides have; with no codec
    // header it is skipped, as the pointers may then be null.
    return header->codec_type == probed->codec_type && header->codec_id == probed->codec_id && header->width == probed->width
        && header->height == probed->height && header->sample_rate == probed->sample_rate && header->extradata_size == probed->extradata_size
        && (header->extradata_size == 0 || std::memcmp(header->extradata, probed->extradata, size_t(header->extradata_size)) == 0);
}

} // namespace

std::shared_ptr<const ProbedStreams> ProbedStreams::of(const AVFormatContext* probed)
{
    if (!isMP4Family(probed->iformat))
        return nullptr;
    // The constructor is private, which rules out make_shared. From here on an early return also
    // frees the copies already taken, through the destructor.
    std::shared_ptr<ProbedStreams> result(new ProbedStreams);
    result->m_format = probed->iformat->name;
    for (unsigned i = 0; i < probed->nb_streams; ++i) {
        AVCodecParameters* copy = avcodec_parameters_alloc();
        if (!copy || avcodec_parameters_copy(copy, probed->streams[i]->codecpar) < 0) {
            avcodec_parameters_free(&copy);
            return nullptr;
        }
        result->m_streams.push_back(copy);
    }
    return result;
}

ProbedStreams::~ProbedStreams()
{
    for (AVCodecParameters* parameters : m_streams)
        avcodec_parameters_free(&parameters);
}

bool ProbedStreams::applyTo(AVFormatContext* opened) const
{
    if (!isMP4Family(opened->iformat) || opened->nb_streams != m_streams.size())
        return false;
    // Every stream is compared before the first is written, so a mismatch leaves the opened file's
    // parameters as they were.
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        if (!sameStream(opened->streams[i]->codecpar, m_streams[i]))
            return false;
    }
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        if (avcodec_parameters_copy(opened->streams[i]->codecpar, m_streams[i]) < 0)
            return false;
    }
    return true;
}

} // namespace tov::ff
