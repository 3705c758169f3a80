/*
 * Describes a media file, or a composition of given tracks, through values that are worked out on
 * first use. Accessors such as duration() and tracks() call probe(), which opens the file with
 * FFmpeg once and fills the members; later calls read what it left. Only the status is guarded by
 * a mutex, so it can be polled while a probe runs, and the other members rely on call_once for
 * their ordering. A composition is filled when created and marks the probe as done.
 */
#include "platform/media/Asset.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/FileURL.h"
#include "platform/media/VideoOrientation.h"
#include "platform/media/ffmpeg/FFmpeg.h"
#include "platform/media/ffmpeg/InputFile.h"

#include <cmath>
#include <string_view>

namespace tov {

namespace {

// Display matrices are 16.16 fixed point; a rotation that the writer stored as a
// quarter turn comes back within rounding of 0 and ±1 (a step is 1.5e-5), and callers
// compare those entries exactly, so snap them with a tolerance wider than a step.
constexpr double kFixedPointResidue = 1e-4;

// The matrix is 3 x 3 in row order, and entries 2, 5 and 8 are its projective column, which an
// affine transform has no place for. A value of 65535 reads as 0.99998 and lies within the
// tolerance of 1. No matrix means no turn.
AffineTransform transformFromDisplayMatrix(const int32_t* m)
{
    if (!m)
        return AffineTransform::identity();
    AffineTransform read { m[0] / 65536.0, m[1] / 65536.0, m[3] / 65536.0, m[4] / 65536.0, m[6] / 65536.0, m[7] / 65536.0 };
    return VideoOrientation::snapped(read, kFixedPointResidue);
}

// Streams that are neither audio nor video, cover art included, get only a subtype and a codec
// name and keep the default media type.
FormatDescription describe(const AVStream* st)
{
    const AVCodecParameters* par = st->codecpar;
    FormatDescription fd;
    fd.mediaSubType = ff::codecFourCC(par->codec_id);
    fd.codecName = avcodec_get_name(par->codec_id);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
        fd.mediaType = MediaType::Audio;
        // Without a channel count and a sample rate the stream description is left unset, so
        // readers must check for it.
        if (par->ch_layout.nb_channels > 0 && par->sample_rate > 0) {
            AudioStreamBasicDescription asbd;
            asbd.sampleRate = par->sample_rate;
            asbd.formatID = fd.mediaSubType;
            asbd.channelsPerFrame = uint32_t(par->ch_layout.nb_channels);
            asbd.framesPerPacket = par->frame_size > 0 ? uint32_t(par->frame_size) : 0;
            asbd.bitsPerChannel = uint32_t(par->bits_per_coded_sample);
            fd.streamDescription = asbd;
            fd.channelLayout = ff::channelLayoutFromAV(par->ch_layout);
        }
    } else if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        // (Cover art is a picture, not a video track.)
        fd.mediaType = MediaType::Video;
        fd.width = par->width;
        fd.height = par->height;
        // The pixel format is the better source, giving 10 for a 10-bit format; the raw sample
        // depth is used only when the format is unknown.
        if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(par->format)))
            fd.bitsPerComponent = desc->comp[0].depth;
        else if (par->bits_per_raw_sample > 0)
            fd.bitsPerComponent = par->bits_per_raw_sample;
        fd.colorPrimaries = ff::primariesName(par->color_primaries);
        fd.transferFunction = ff::transferName(par->color_trc);
        fd.yCbCrMatrix = ff::matrixName(par->color_space);
        fd.fullRange = par->color_range == AVCOL_RANGE_JPEG;
    }
    return fd;
}

// A picture file (JPEG, PNG, ...) read as a one-frame video: FFmpeg's image demuxers
// are "image2" and the "<codec>_pipe" family.
bool isImageFormat(const AVInputFormat* format)
{
    if (!format || !format->name)
        return false;
    std::string_view name = format->name;
    // The length test keeps size() - 5 from wrapping round and requires a codec name before the
    // suffix: "png_pipe" matches, "_pipe" alone does not.
    return name == "image2" || (name.size() > 5 && name.substr(name.size() - 5) == "_pipe");
}

} // namespace

// Does not touch the file; a bad path shows up only once something calls probe().
std::shared_ptr<Asset> Asset::createWithURL(std::string url)
{
    return std::shared_ptr<Asset>(new Asset(std::move(url)));
}

std::shared_ptr<Asset> Asset::createComposition(std::vector<std::shared_ptr<AssetTrack>> tracks)
{
    auto asset = std::shared_ptr<Asset>(new Asset(""));
    asset->m_isComposition = true;
    MediaTime end = MediaTime::zero();
    for (auto& track : tracks) {
        // The tracks passed in are modified to point at this asset. The link back is weak, so
        // asset and tracks do not keep each other alive.
        track->asset = asset;
        // The duration is the latest end, not a sum: tracks covering 0 to 5 and 2 to 9 seconds
        // give 9.
        end = MediaTime::maximum(end, track->timeRange.end());
        asset->m_composable = asset->m_composable || track->hasMedia();
    }
    asset->m_tracks = std::move(tracks);
    asset->m_duration = end;
    // Uses up the once flag, so a later probe() returns at once instead of trying to open the
    // empty path.
    std::call_once(asset->m_probeOnce, [] {});
    asset->m_status = KeyValueStatus::Loaded;
    return asset;
}

Asset::Asset(std::string url)
    : m_url(std::move(url))
    , m_path(filePathFromURL(m_url))
{
}

// Concurrent callers wait until the first has finished. Nothing inside the lambda may call an
// accessor that probes, as entering call_once again on the same flag would deadlock.
void Asset::probe()
{
    std::call_once(m_probeOnce, [this] {
        {
            // The lock is released before the slow open, so statusOfValueForKey can answer Loading
            // meanwhile.
            std::lock_guard lock(m_statusMutex);
            m_status = KeyValueStatus::Loading;
        }
        auto opened = ff::InputFile::open(m_path);
        if (opened.isError()) {
            // The error is stored before the status turns to Failed, so whoever sees Failed under
            // the lock can read it.
            m_error = opened.releaseError();
            std::lock_guard lock(m_statusMutex);
            m_status = KeyValueStatus::Failed;
            return;
        }
        AVFormatContext* fmt = opened.value()->context();
        MediaTime end = MediaTime::zero();
        for (unsigned i = 0; i < fmt->nb_streams; ++i) {
            const AVStream* st = fmt->streams[i];
            auto track = std::make_shared<AssetTrack>();
            // Falls back to the index plus one when the container gives no positive id, so stream
            // 0 becomes track 1.
            track->trackID = st->id > 0 ? st->id : int32_t(i + 1);
            track->streamIndex = int(i);
            track->asset = weak_from_this();
            FormatDescription fd = describe(st);
            track->mediaType = fd.mediaType;
            MediaTime start = st->start_time != AV_NOPTS_VALUE ? ff::toMediaTime(st->start_time, st->time_base) : MediaTime::zero();
            MediaTime duration = st->duration != AV_NOPTS_VALUE ? ff::toMediaTime(st->duration, st->time_base) : MediaTime::zero();
            track->timeRange = TimeRange::make(start, duration);
            if (start + duration > end)
                end = start + duration;
            if (fd.mediaType == MediaType::Video) {
                track->naturalSize = { double(st->codecpar->width), double(st->codecpar->height) };
                size_t size = 0;
                auto* matrix = reinterpret_cast<const int32_t*>(av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size));
                // Side data shorter than nine entries is passed on as null, which gives the
                // identity.
                track->preferredTransform = transformFromDisplayMatrix(size >= 9 * sizeof(int32_t) ? matrix : nullptr);
                AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
                track->nominalFrameRate = rate.den > 0 ? float(av_q2d(rate)) : 0.f;
                // Zero means the count is not known; a picture file has one frame even when the
                // demuxer does not say so.
                track->frameCount = st->nb_frames > 0 ? st->nb_frames : (isImageFormat(fmt->iformat) ? 1 : 0);
            }
            track->estimatedDataRate = st->codecpar->bit_rate > 0 ? float(st->codecpar->bit_rate) : 0.f;
            // One audio or video stream with a decoder in this FFmpeg build is enough.
            if (fd.mediaType != MediaType::Other && avcodec_find_decoder(st->codecpar->codec_id))
                m_composable = true;
            track->formatDescriptions.push_back(std::move(fd));
            m_tracks.push_back(std::move(track));
        }
        // Used when no stream gave a usable range. The container's duration is in microseconds, so
        // 5000000 is 5 seconds.
        if (end == MediaTime::zero() && fmt->duration > 0)
            end = ff::toMediaTime(fmt->duration, AVRational { 1, AV_TIME_BASE });
        m_duration = end;
        m_probedStreams = opened.value()->probedStreams();
        if (const AVDictionaryEntry* title = av_dict_get(fmt->metadata, "title", nullptr, 0); title && title->value)
            m_commonMetadata.push_back({ kMetadataCommonKeyTitle, title->value });
        // Loaded is published last, after the members it vouches for are filled.
        std::lock_guard lock(m_statusMutex);
        m_status = KeyValueStatus::Loaded;
    });
}

// The keys are ignored because one probe loads everything. The status leaves Unknown before this
// returns, and the captured pointer keeps the asset alive until the work is done. The completion
// runs on the global queue after failure as well as success, so it has to check the status.
void Asset::loadValuesAsynchronouslyForKeys(std::vector<std::string>, std::function<void()> completion)
{
    {
        std::lock_guard lock(m_statusMutex);
        if (m_status == KeyValueStatus::Unknown)
            m_status = KeyValueStatus::Loading;
    }
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, completion = std::move(completion)] {
        self->probe();
        if (completion)
            completion();
    });
}

// Never probes or blocks on the file; before any load it reports Unknown. The error is written
// only for Failed.
KeyValueStatus Asset::statusOfValueForKey(const std::string&, Error* error) const
{
    std::lock_guard lock(m_statusMutex);
    if (m_status == KeyValueStatus::Failed && error && m_error)
        *error = *m_error;
    return m_status;
}

ErrorOr<void> Asset::load()
{
    probe();
    if (m_error)
        return *m_error;
    return {};
}

std::optional<Error> Asset::loadError()
{
    probe();
    return m_error;
}

MediaTime Asset::duration()
{
    probe();
    // A failed asset has an invalid duration, which differs from the zero of a file with no known
    // length.
    return m_error ? MediaTime::invalid() : m_duration;
}

// Empty after a failed open, because probe() returns before it adds any track.
std::vector<std::shared_ptr<AssetTrack>> Asset::tracks()
{
    probe();
    return m_tracks;
}

std::vector<std::shared_ptr<AssetTrack>> Asset::tracksWithMediaType(MediaType type)
{
    std::vector<std::shared_ptr<AssetTrack>> result;
    for (auto& track : tracks()) {
        if (track->mediaType == type)
            result.push_back(track);
    }
    return result;
}

// Returns the first match if ids repeat, and null if there is none.
std::shared_ptr<AssetTrack> Asset::trackWithTrackID(int32_t trackID)
{
    for (auto& track : tracks()) {
        if (track->trackID == trackID)
            return track;
    }
    return nullptr;
}

bool Asset::isComposable()
{
    probe();
    return !m_error && m_composable;
}

std::vector<MetadataItem> Asset::commonMetadata()
{
    probe();
    return m_commonMetadata;
}

std::shared_ptr<const ff::ProbedStreams> Asset::probedStreams()
{
    probe();
    return m_probedStreams;
}

bool Asset::isReadable()
{
    probe();
    return !m_error;
}

} // namespace tov
