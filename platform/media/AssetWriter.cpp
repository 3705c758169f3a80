/*
 * Takes a writer from an output path to a closed file. Inputs are collected while the status is
 * Unknown; startWriting then opens the container and starts one encoder stage per input, and
 * finishing or cancelling joins those stages. Status, error and session start live in a core
 * shared with the stage threads, so a failure on either side is seen by the other. Calls made in
 * the wrong state are ignored or return false.
 */
#include "platform/media/AssetWriter.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/media/FileURL.h"
#include "platform/media/ffmpeg/AudioEncoder.h"
#include "platform/media/ffmpeg/OutputFile.h"
#include "platform/media/ffmpeg/RateCeiling.h"
#include "platform/media/ffmpeg/WriterCore.h"

#include <sys/stat.h>

namespace tov {

ErrorOr<std::shared_ptr<AssetWriter>> AssetWriter::create(std::string url, std::string fileType)
{
    std::string path = filePathFromURL(url);
    if (path.empty())
        return makeMediaError(kMediaErrorOperationNotAllowed, "The writer needs an output URL");
    if (!ff::OutputFile::isKnownFileType(fileType))
        return makeMediaError(kMediaErrorUnsupportedOutputSettings, "Unknown output file type: " + fileType, path);
    struct stat info;
    // lstat does not follow links, so even a symbolic link whose target is missing counts as an
    // existing file.
    if (::lstat(path.c_str(), &info) == 0)
        return makeMediaError(kMediaErrorFileAlreadyExists, "The output file already exists: " + path, path);
    return std::shared_ptr<AssetWriter>(new AssetWriter(std::move(url), std::move(path), std::move(fileType)));
}

AssetWriter::AssetWriter(std::string url, std::string path, std::string fileType)
    : m_url(std::move(url))
    , m_path(std::move(path))
    , m_fileType(std::move(fileType))
    , m_core(std::make_shared<ff::WriterCore>())
{
    m_core->path = m_path;
}

AssetWriter::~AssetWriter()
{
    // A writer dropped while writing is a cancel: stages stop, the file goes.
    m_core->cancel();
    // Inputs may outlive the writer in the caller's hands, so their stages are joined here rather
    // than left to the inputs' own destructors.
    for (auto& input : m_inputs)
        input->joinStage();
}

bool AssetWriter::canAddInput(const std::shared_ptr<AssetWriterInput>& input) const
{
    // An input that still reaches a live core has already been started by a writer and cannot be
    // used again.
    if (!input || m_core->status() != ff::WriterStatus::Unknown || input->m_core.lock() || input->validateSettings().isError())
        return false;
    for (const auto& existing : m_inputs) {
        if (existing == input)
            return false;
    }
    // An audio-only container takes no video.
    return !(m_fileType == kFileTypeAppleM4A && input->mediaType() == MediaType::Video);
}

void AssetWriter::addInput(std::shared_ptr<AssetWriterInput> input)
{
    if (!canAddInput(input))
        return;
    m_inputs.push_back(input);
    m_core->inputs.push_back(input->m_state);
}

bool AssetWriter::startWriting()
{
    if (m_core->status() != ff::WriterStatus::Unknown)
        return false;
    if (m_inputs.empty()) {
        m_core->fail(makeMediaError(kMediaErrorOperationNotAllowed, "The writer has no inputs", m_path));
        return false;
    }
    auto file = ff::OutputFile::create(m_path, m_fileType, shouldOptimizeForNetworkUse, metadata, int(m_inputs.size()));
    if (file.isError()) {
        m_core->fail(file.releaseError());
        return false;
    }
    // The reference is taken first because the next call hands ownership to the core, after which
    // the local result no longer holds the file.
    ff::OutputFile& output = *file.value();
    if (!m_core->startWriting(file.releaseValue()))
        return false;
    // The video's average bit rate is a ceiling on the file, so the video keeps
    // clear of what the sound may take beyond its own setting.
    ff::RateCeiling shares;
    // Without a positive, numeric hint the expected length keeps its default.
    if (overallDurationHint.isNumeric() && overallDurationHint > MediaTime::zero())
        shares.expectedSeconds = overallDurationHint.seconds();
    for (const auto& input : m_inputs) {
        if (const auto& audio = input->audioSettings()) {
            double rate = audio->encoderBitRate > 0 ? double(audio->encoderBitRate) : double(ff::AudioEncoder::kDefaultBitRate);
            double sampleRate = audio->sampleRate > 0 ? audio->sampleRate : double(ff::AudioEncoder::kDefaultSampleRate);
            // Reserves add up over the audio inputs. They are totalled before any input starts,
            // since a video input at index 0 must already know about the audio at index 1.
            shares.reserve += ff::RateCeiling::reserveForAudio(rate, sampleRate, ff::AudioEncoder::kSamplesPerPacket);
            shares.reserveBytes += ff::RateCeiling::kFixedBytesPerAudioTrack;
        }
    }
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        // The input's position doubles as its stream number in the file, whose stream count was
        // fixed from the same list above.
        auto started = m_inputs[i]->start(m_core, output, int(i), shares);
        if (started.isError()) {
            // Stages started earlier in this loop see that the status is no longer Writing and
            // return without draining their encoders.
            m_core->fail(started.releaseError());
            return false;
        }
    }
    return true;
}

void AssetWriter::startSessionAtSourceTime(MediaTime time)
{
    // The first numeric time wins; a second call finds a valid session start and changes nothing.
    if (m_core->status() == ff::WriterStatus::Writing && time.isNumeric() && !m_core->sessionStart().isValid())
        m_core->setSessionStart(time);
}

void AssetWriter::finishWritingWithCompletionHandler(std::function<void()> completion)
{
    if (m_core->status() != ff::WriterStatus::Writing) {
        // Completion goes through the queue even here, so it does not run inside the caller's own
        // call.
        DispatchQueue::global()->async([completion = std::move(completion)] {
            if (completion)
                completion();
        });
        return;
    }
    for (auto& input : m_inputs)
        input->markAsFinished();
    // The writer keeps itself alive until the file is closed and the caller told.
    auto self = shared_from_this();
    DispatchQueue::global()->async([self, completion = std::move(completion)] {
        // Order matters: finished inputs let their stages drain, the joins wait for the last
        // packets, and only then may the core complete the file. Waiting on the global queue keeps
        // the caller from blocking.
        for (auto& input : self->m_inputs)
            input->joinStage();
        self->m_core->complete();
        if (completion)
            completion();
    });
}

void AssetWriter::cancelWriting()
{
    if (!m_core->cancel())
        return;
    for (auto& input : m_inputs) {
        // The core is cancelled before the stop request, so a stage that wakes from its queue
        // already finds the writer not writing.
        input->m_stage.request_stop();
        input->joinStage();
    }
}

// The cast relies on both enums using the same numbers.
AssetWriterStatus AssetWriter::status() const { return AssetWriterStatus(int(m_core->status())); }

std::optional<Error> AssetWriter::error() const { return m_core->error(); }

} // namespace tov
