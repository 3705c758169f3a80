/*
 * Muxes encoded or copied streams into a container through a custom I/O context that writes to a
 * staging file. create makes the muxer with a fixed number of blank streams; each is then
 * described by streamReady or streamReadyCopy, and the call that completes the set writes the
 * header. Packets that come earlier are held and written right after it. finish writes the trailer
 * and moves the file into place, while abort, which the destructor also calls, discards what was
 * not committed. m_mutex serialises these calls, since streams may be fed from different threads.
 */
#include "platform/media/ffmpeg/OutputFile.h"

#include "platform/media/MediaConstants.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tov::ff {

namespace {

struct ContainerChoice {
    const char* muxer;
    const char* brand; // nullptr: the muxer's own
};

// Both isKnownFileType and create ask here, so a type added to this list is accepted by both.
std::optional<ContainerChoice> containerFor(const std::string& fileType)
{
    if (fileType == kFileTypeQuickTimeMovie)
        return ContainerChoice { "mov", nullptr };
    if (fileType == kFileTypeMPEG4)
        return ContainerChoice { "mp4", nullptr };
    // M4V and M4A are MPEG-4 files that name themselves with their own brand.
    if (fileType == kFileTypeAppleM4V)
        return ContainerChoice { "mp4", "M4V " };
    if (fileType == kFileTypeAppleM4A)
        return ContainerChoice { "mp4", "M4A " };
    if (fileType == kFileType3GPP)
        return ContainerChoice { "3gp", nullptr };
    if (fileType == kFileType3GPP2)
        return ContainerChoice { "3g2", nullptr };
    return std::nullopt;
}

// A write may take only part of the block, so the rest is offered again: when 40000 of 65536 bytes
// are taken, the next call starts at byte 40000 with 25536 left. Errors other than an interruption
// go back to FFmpeg as negative codes.
int writeCallback(void* opaque, uint8_t* buffer, int size)
{
    int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, buffer + done, size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return AVERROR(errno);
        }
        done += int(n);
    }
    return size;
}

// The muxer's I/O buffer; 64 KiB keeps write calls few without holding much.
constexpr int kIOBufferSize = 64 * 1024;

} // namespace

bool OutputFile::isKnownFileType(const std::string& fileType) { return containerFor(fileType).has_value(); }

ErrorOr<std::unique_ptr<OutputFile>> OutputFile::create(const std::string& path, const std::string& fileType, bool optimizeForNetworkUse,
    const std::map<std::string, std::string>& metadata, int streamCount)
{
    initialize();
    auto choice = containerFor(fileType);
    if (!choice)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Unknown output file type: " + fileType, path);
    // From here on an early return destroys the object, and its destructor releases whatever has
    // been set up so far.
    std::unique_ptr<OutputFile> file(new OutputFile());
    file->m_path = path;
    // Exclusive: an existing file is an error, never overwritten. The data goes to a
    // hidden staging file until finish moves it into place.
    auto staged = StagedFile::create(path);
    if (staged.isError()) {
        Error underlying = staged.releaseError();
        // The domain is compared as well as the code, since the same number can mean something
        // else in another domain.
        if (underlying.domain == kPOSIXErrorDomain && underlying.code == EEXIST)
            return makeMediaError(kMediaErrorFileAlreadyExists, "The output file already exists: " + path, path);
        Error error = makeMediaError(kMediaErrorUnknown, "Cannot create the output file: " + path, path);
        error.underlying = std::make_shared<Error>(std::move(underlying));
        return error;
    }
    file->m_staged = staged.releaseValue();
    file->m_fd = file->m_staged->fd();
    // The muxer's URL is the staging file: moving the index to the front for network
    // use reopens the file by that name.
    int ret = avformat_alloc_output_context2(&file->m_format, nullptr, choice->muxer, file->m_staged->stagingPath().c_str());
    if (ret < 0 || !file->m_format)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot create the muxer", path);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIOBufferSize));
    // The context keeps the address of m_fd, not its value; that address stays valid because the
    // object lives on the heap and only its pointer is handed on. Seeking is needed because the
    // muxer goes back to fill in sizes it did not know at first.
    file->m_io = avio_alloc_context(buffer, kIOBufferSize, 1, &file->m_fd, nullptr, writeCallback, seekDescriptor);
    if (!file->m_io) {
        // Without a context nothing else owns the buffer.
        av_free(buffer);
        file->abort();
        return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
    }
    file->m_format->pb = file->m_io;
    // Tells FFmpeg that the I/O context is the caller's, so the muxer does not close it.
    file->m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // All streams exist from the start, so an index means the same stream whatever order they
    // become ready in.
    for (int i = 0; i < streamCount; ++i) {
        if (!avformat_new_stream(file->m_format, nullptr)) {
            file->abort();
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        }
    }
    file->m_ready.assign(size_t(streamCount), false);
    for (const auto& [key, value] : metadata)
        av_dict_set(&file->m_format->metadata, key.c_str(), value.c_str(), 0);
    // The leading plus adds a flag to the muxer's defaults instead of replacing them.
    std::string flags = "+write_colr";
    if (optimizeForNetworkUse)
        flags += "+faststart";
    av_dict_set(&file->m_muxerOptions, "movflags", flags.c_str(), 0);
    if (choice->brand)
        av_dict_set(&file->m_muxerOptions, "brand", choice->brand, 0);
    return file;
}

OutputFile::~OutputFile() { abort(); }

// Copies the encoder's parameters into the stream, so the encoder should be open by then: its
// extradata is part of what is copied.
ErrorOr<void> OutputFile::streamReady(int stream, const AVCodecContext* encoder, const AffineTransform& transform, bool hvc1)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The output file is closed", m_path);
    AVStream* st = m_format->streams[stream];
    int ret = avcodec_parameters_from_context(st->codecpar, encoder);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot set up the output stream", m_path);
    // Only a request: the muxer may choose another time base when it writes the header, which is
    // why writeLocked reads the stream's own.
    st->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->avg_frame_rate = encoder->framerate;
        if (hvc1)
            st->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        if (!transform.isIdentity()) {
            auto* matrix = reinterpret_cast<int32_t*>(av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            if (!matrix)
                return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
            // 16.16 fixed point for a, b, c, d, tx, ty; 2.30 for the projective column.
            auto fixed16 = [](double v) { return int32_t(std::lround(v * 65536.0)); };
            // A quarter turn with a 0, b 1, c -1, d 0, tx 1080 and ty 0 is stored as 0, 65536, 0,
            // -65536, 0, 0, 70778880, 0, 1073741824.
            matrix[0] = fixed16(transform.a);
            matrix[1] = fixed16(transform.b);
            matrix[2] = 0;
            matrix[3] = fixed16(transform.c);
            matrix[4] = fixed16(transform.d);
            matrix[5] = 0;
            matrix[6] = fixed16(transform.tx);
            matrix[7] = fixed16(transform.ty);
            matrix[8] = 1 << 30;
        }
    }
    m_ready[size_t(stream)] = true;
    // The header describes every stream, so it waits for the last one; until then the call simply
    // succeeds.
    for (bool ready : m_ready) {
        if (!ready)
            return {};
    }
    return writeHeaderLocked();
}

// The counterpart of streamReady for packets passed on without encoding. Parameters and matrix are
// copied, so nothing here keeps pointing into source.
ErrorOr<void> OutputFile::streamReadyCopy(int stream, const AVStream* source)
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The output file is closed", m_path);
    const AVCodecParameters* par = source->codecpar;
    // Anything but 1 is refused, including the negative answer FFmpeg gives when it cannot tell.
    if (avformat_query_codec(m_format->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, std::string("The container cannot hold ") + avcodec_get_name(par->codec_id), m_path);
    AVStream* st = m_format->streams[stream];
    int ret = avcodec_parameters_copy(st->codecpar, par);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot set up the output stream", m_path);
    // Tags are the container's business; only HEVC keeps its hvc1 tag, which players need.
    st->codecpar->codec_tag = par->codec_tag == MKTAG('h', 'v', 'c', '1') ? par->codec_tag : 0;
    st->time_base = source->time_base;
    st->avg_frame_rate = source->avg_frame_rate;
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(source, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
        uint8_t* copy = av_stream_new_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, size);
        if (!copy)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        memcpy(copy, matrix, size);
    }
    m_ready[size_t(stream)] = true;
    for (bool ready : m_ready) {
        if (!ready)
            return {};
    }
    return writeHeaderLocked();
}

// The caller holds m_mutex. FFmpeg takes the options it knows out of m_muxerOptions and leaves the
// others there; closeLocked frees them.
ErrorOr<void> OutputFile::writeHeaderLocked()
{
    int ret = avformat_write_header(m_format, &m_muxerOptions);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnsupportedOutputSettings, "The container cannot hold these streams", m_path);
    m_headerWritten = true;
    // Held packets go out in the order they arrived, before the lock is released, so no newer
    // packet can overtake them.
    for (auto& pending : m_pending)
        TRY(writeLocked(pending.stream, pending.packet.get(), pending.timeBase));
    m_pending.clear();
    return {};
}

ErrorOr<void> OutputFile::writePacket(int stream, AVPacket* packet, AVRational encoderTimeBase)
{
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        av_packet_unref(packet);
        return makeMediaError(kMediaErrorOperationNotAllowed, "The output file is closed", m_path);
    }
    if (!m_headerWritten) {
        PacketPtr copy = makePacket();
        if (!copy)
            return makeMediaError(kMediaErrorOutOfMemory, "Out of memory");
        // Moving leaves the caller's packet blank for reuse, as av_interleaved_write_frame also
        // does once the header is written.
        av_packet_move_ref(copy.get(), packet);
        // The encoder's time base is kept with the packet because the stream's final one is not
        // settled before the header.
        m_pending.push_back({ stream, std::move(copy), encoderTimeBase });
        return {};
    }
    return writeLocked(stream, packet, encoderTimeBase);
}

// The caller holds m_mutex and the header is written. Times are converted to the stream's units: a
// pts of 3 at 1/30 becomes 1536 when the stream uses 1/15360.
ErrorOr<void> OutputFile::writeLocked(int stream, AVPacket* packet, AVRational encoderTimeBase)
{
    packet->stream_index = stream;
    av_packet_rescale_ts(packet, encoderTimeBase, m_format->streams[stream]->time_base);
    int ret = av_interleaved_write_frame(m_format, packet);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot write to the output file", m_path);
    return {};
}

// A failure before closeLocked leaves the file open but uncommitted, so a later abort or the
// destructor discards the staged data.
ErrorOr<void> OutputFile::finish()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return makeMediaError(kMediaErrorOperationNotAllowed, "The output file is closed", m_path);
    if (!m_headerWritten)
        return makeMediaError(kMediaErrorOperationNotAllowed, "Nothing was written to the output file", m_path);
    int ret = av_write_trailer(m_format);
    if (ret < 0)
        return errorFromAV(ret, kMediaErrorUnknown, "Cannot finish the output file", m_path);
    // The last bytes may still sit in the buffer, and avio_flush returns nothing; a failed write
    // shows up only in the context's error field.
    avio_flush(m_io);
    if (m_io->error < 0)
        return errorFromAV(m_io->error, kMediaErrorUnknown, "Cannot write to the output file", m_path);
    // The muxer and its I/O context go first, because they use the descriptor that commit closes.
    closeLocked();
    // Flushes the data to disk and moves it to the destination; on failure the staged
    // file is gone and the destination untouched.
    auto committed = m_staged->commit();
    if (committed.isError()) {
        Error underlying = committed.releaseError();
        // The destination was free when create ran, but another process may have taken the name
        // since.
        bool taken = underlying.domain == kPOSIXErrorDomain && underlying.code == EEXIST;
        Error error = taken ? makeMediaError(kMediaErrorFileAlreadyExists, "The output file already exists: " + m_path, m_path)
                            : makeMediaError(kMediaErrorUnknown, "Cannot finish the output file: " + m_path, m_path);
        error.underlying = std::make_shared<Error>(std::move(underlying));
        return error;
    }
    return {};
}

// The caller holds m_mutex. Runs its cleanup once, although finish and then the destructor's abort
// both come here.
void OutputFile::closeLocked()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_io) {
        // The buffer is freed through the context because FFmpeg may have replaced the one
        // allocated in create, and avio_context_free does not free it.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    if (m_format) {
        m_format->pb = nullptr;
        avformat_free_context(m_format);
        m_format = nullptr;
    }
    av_dict_free(&m_muxerOptions);
    m_pending.clear();
    // The descriptor belongs to the staged file, which commit or discard closes.
    m_fd = -1;
}

// After a successful finish this changes nothing on disk. m_staged is still null when create
// failed before staging.
void OutputFile::abort()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
    // Only the staged file is removed; a committed file is the finished output.
    if (m_staged && !m_staged->isCommitted())
        m_staged->discard();
}

} // namespace tov::ff
