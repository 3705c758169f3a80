// The compress driver's encoder settings: names, containers, the video and audio
// settings tables and the session set-up. Pure functions of the model and the source,
// shared with the preview driver.

#include "compression/engine/ZKAssetModelCompressEocuUtil.h"

#include "compression/engine/EngineNumbers.h"
#include "compression/engine/ZKAssetEmslModel.h"
#include "compression/engine/ZKSpatialAudioUtil.h"
#include "frame/base/ZKUserDefaultsConvenience.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Asset.h"
#include "platform/photos/AssetResource.h"
#include "platform/photos/PhotoAsset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// Takes the text by value and changes that copy, so the caller's string keeps its case.
std::string lowercased(std::string text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, and a non-ASCII byte held in a signed char would be negative.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A frame rate of the model as the encoder takes it: 32 bits, 30 when below 1.
int32_t frameRateOrDefault(double rate)
{
    // The fraction is dropped before the test, so 29.97 becomes 29, while 0.9 becomes 0 and falls
    // back to 30.
    int32_t value = ZKEngineNumbers::truncToInt32(rate);
    return value < 1 ? ZKAssetModelCompressEocuUtil::kDefaultFrameRate : value;
}

} // namespace

// Expects the extension without its dot: ".mov" matches no case and would come out as MPEG-4,
// which is why configureSessionForModel strips the dot first. An empty extension also gives
// MPEG-4.
std::string ZKAssetModelCompressEocuUtil::fileTypeFromFileExtension(const std::string& extension)
{
    std::string ext = lowercased(extension);
    if (ext == "qt" || ext == "mov")
        return tov::kFileTypeQuickTimeMovie;
    if (ext == "m4v")
        return tov::kFileTypeAppleM4V;
    if (ext == "m4a")
        return tov::kFileTypeAppleM4A;
    if (ext == "3gp" || ext == "3gpp")
        return tov::kFileType3GPP;
    if (ext == "3g2" || ext == "3gp2")
        return tov::kFileType3GPP2;
    return tov::kFileTypeMPEG4;
}

std::optional<std::string> ZKAssetModelCompressEocuUtil::outputFileName(const std::string& originalFilename,
    const std::string& outputFormat, const std::string& fallbackBase)
{
    // The format is appended to the name unchanged, so a "/" in it would move the output to
    // another folder, and a NUL would cut the path short wherever it is passed as a C string.
    if (outputFormat.find('/') != std::string::npos || outputFormat.find('\0') != std::string::npos)
        return std::nullopt;
    // The name comes from outside (whatever the file was called when it reached the
    // library): only its last component counts, so the output stays in its folder.
    std::string name = originalFilename.substr(originalFilename.find_last_of('/') + 1);
    // Without a NUL, find returns npos and the whole name stays. The cut comes before the empty
    // check below, so a name that starts with a NUL ends up on the fallback too.
    name = name.substr(0, name.find('\0'));
    std::string base;
    if (name.empty() || name == "." || name == "..") {
        base = fallbackBase;
    } else {
        size_t dot = name.find_last_of('.');
        // Only the last dot separates the extension: "a.tar.gz" gives "a.tar". A name whose only
        // dot comes first, such as ".mov", is kept whole, because cutting there would leave an
        // empty base.
        base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    }
    // With an empty format the result has no dot and no extension: "IMG_0001.MOV" gives
    // "IMG_0001".
    return outputFormat.empty() ? base : base + "." + outputFormat;
}

std::string ZKAssetModelCompressEocuUtil::originalFilenameOfAsset(const tov::PhotoAsset& asset)
{
    auto resources = tov::AssetResource::assetResourcesForAsset(asset);
    // The empty check must come first, since front() on an empty list is undefined. The empty
    // string returned instead makes outputFileName use its fallback.
    return resources.empty() ? std::string() : resources.front().originalFilename;
}

bool ZKAssetModelCompressEocuUtil::outputSizeIsValid(const ZKAssetEmslModel& model)
{
    // Each side is tested after truncation, so a side of 0.5 counts as 0 and the size is refused.
    return ZKEngineNumbers::truncToInt32(model.afterVideoSize.width) >= 1 && ZKEngineNumbers::truncToInt32(model.afterVideoSize.height) >= 1;
}

bool ZKAssetModelCompressEocuUtil::videoOutputIsValid(const ZKAssetEmslModel& model)
{
    return outputSizeIsValid(model) && bitRateOfModel(model) != 0;
}

int32_t ZKAssetModelCompressEocuUtil::bitRateOfModel(const ZKAssetEmslModel& model)
{
    // The limit is applied in 64 bits before the narrowing cast: 3,000,000,000 becomes
    // 2,147,483,647 instead of wrapping to a negative rate.
    return int32_t(std::min<uint64_t>(model.afterBitRate, uint64_t(std::numeric_limits<int32_t>::max())));
}

tov::VideoRequestOptions ZKAssetModelCompressEocuUtil::videoRequestOptionsForAsset(const tov::PhotoAsset& asset)
{
    tov::VideoRequestOptions options;
    options.version = (asset.mediaSubtypes & tov::AssetMediaSubtype::VideoHighFrameRate) ? tov::VideoRequestVersion::Original
                                                                                         : tov::VideoRequestVersion::Current;
    options.deliveryMode = tov::VideoRequestDeliveryMode::Automatic;
    options.networkAccessAllowed = true;
    return options;
}

bool ZKAssetModelCompressEocuUtil::preserveHDRPreference()
{
    return ZKUserDefaultsConvenience::boolForKeyOr(*tov::UserDefaults::standard(), kPreserveHDRKey, false);
}

// Starts from BT.709 and replaces the tags only when every HDR condition holds. keepHDR is set in
// the same branch as the tags, so the profile chosen further down always agrees with that
// decision.
tov::VideoOutputSettings ZKAssetModelCompressEocuUtil::videoSettingsForModel(const ZKAssetEmslModel& model, tov::Asset& source, bool preserveHDR)
{
    tov::VideoColorProperties color { tov::kColorPrimariesITU_R_709_2, tov::kTransferFunctionITU_R_709_2, tov::kYCbCrMatrixITU_R_709_2 };
    bool keepHDR = false;
    // Only codec 1 can keep HDR, although any non-zero codec is encoded as HEVC below. The
    // source's tracks are not queried unless this test passes.
    if (model.videoCodec == 1 && preserveHDR) {
        auto tracks = source.tracksWithMediaType(tov::MediaType::Video);
        // A source without a video track or without a format description cannot be shown to be
        // HDR, so it stays on BT.709. Only the first description of the first track decides.
        if (!tracks.empty() && !tracks.front()->formatDescriptions.empty()) {
            const auto& format = tracks.front()->formatDescriptions.front();
            bool wideGamut = format.colorPrimaries == tov::kColorPrimariesITU_R_2020;
            bool hdrTransfer = format.transferFunction == tov::kTransferFunctionSMPTE_ST_2084_PQ || format.transferFunction == tov::kTransferFunctionITU_R_2100_HLG;
            // Both conditions are needed: BT.2020 primaries with an ordinary transfer function are
            // not HDR and get the BT.709 tags.
            if (wideGamut && hdrTransfer) {
                keepHDR = true;
                color.colorPrimaries = format.colorPrimaries;
                color.transferFunction = format.transferFunction;
                if (!format.yCbCrMatrix.empty())
                    color.yCbCrMatrix = format.yCbCrMatrix;
            }
        }
    }

    tov::VideoOutputSettings settings;
    settings.codec = model.videoCodec != 0 ? tov::kVideoCodecTypeHEVC : tov::kVideoCodecTypeH264;
    settings.width = model.afterVideoSize.width;
    settings.height = model.afterVideoSize.height;
    settings.compressionProperties.averageBitRate = bitRateOfModel(model);
    // keepHDR is tested first because it already implies HEVC. Main10 carries the ten bits per
    // sample that PQ and HLG rely on, while Main is limited to eight.
    if (keepHDR)
        settings.compressionProperties.profileLevel = tov::kProfileLevelHEVCMain10AutoLevel;
    else if (model.videoCodec == 0)
        settings.compressionProperties.profileLevel = tov::kProfileLevelH264BaselineAutoLevel;
    else
        settings.compressionProperties.profileLevel = tov::kProfileLevelHEVCMainAutoLevel;
    settings.colorProperties = color;
    return settings;
}

tov::AudioOutputSettings ZKAssetModelCompressEocuUtil::audioSettingsKeepingSpatialAudio(bool spatial)
{
    tov::AudioOutputSettings settings;
    settings.formatID = spatial ? tov::kAudioFormatMPEG4AAC_HE : tov::kAudioFormatMPEG4AAC;
    // The channel count and the layout tag below describe the same audio and must change together:
    // six channels with 5.1, two with stereo.
    settings.numberOfChannels = spatial ? 6 : 2;
    settings.sampleRate = 44100;
    settings.encoderBitRate = 128000;
    tov::AudioChannelLayout layout;
    layout.channelLayoutTag = spatial ? tov::kAudioChannelLayoutTagMPEG_5_1_D : tov::kAudioChannelLayoutTagStereo;
    layout.channelBitmap = 0;
    layout.numberChannelDescriptions = 0;
    settings.channelLayout = layout;
    return settings;
}

tov::TimeRange ZKAssetModelCompressEocuUtil::trimTimeRange(float beginSeconds, double durationSeconds, int32_t timescale)
{
    // An unreadable duration has no timescale; 600 divides every common frame rate.
    if (timescale <= 0)
        timescale = 600;
    // Truncation keeps the range from exceeding the requested length: 1.999 s at timescale 600 is
    // 1199.4, stored as 1199 units.
    return tov::TimeRange::make(tov::MediaTime::makeWithSeconds(beginSeconds, timescale),
        tov::MediaTime::make(ZKEngineNumbers::truncToInt64(durationSeconds * timescale), timescale));
}

// The session must already hold its asset, which is dereferenced here without a check. When the
// model has no usable trim length, the session's timeRange is left as it was.
void ZKAssetModelCompressEocuUtil::configureSessionForModel(ZKOSKRAVAssetExportCataSession& session, const ZKAssetEmslModel& model,
    const std::string& outputPath, bool preserveHDR)
{
    tov::Asset& source = *session.asset();
    // A negative or unreadable length would give the reader a range that runs
    // backwards; only a positive one trims.
    if (model.trimDuration > 0 && std::isfinite(model.trimDuration))
        session.timeRange = trimTimeRange(model.trimBeginTime, model.trimDuration, source.duration().timescale);
    std::string extension = std::filesystem::path(outputPath).extension().string();
    // path::extension() includes the dot, so ".mp4" is passed on as "mp4". The empty case is kept
    // apart because substr(1) on an empty string throws.
    session.outputFileType = fileTypeFromFileExtension(extension.empty() ? extension : extension.substr(1));
    session.outputURL = outputPath;

    int32_t sourceFrameRate = frameRateOrDefault(double(model.beforeFrameRate));
    int32_t outputFrameRate = frameRateOrDefault(double(model.afterFrameRate));
    session.outputFrameRate = float(outputFrameRate);

    // videoSettingsForModel leaves out the values that depend on frame rates. They are added to
    // this local copy before it is handed to the session.
    auto video = videoSettingsForModel(model, source, preserveHDR);
    // Key frames at most one second apart.
    video.compressionProperties.maxKeyFrameInterval = outputFrameRate;
    // This is the rate of the incoming video, while the key-frame interval counts output frames.
    // For a 60 fps source written at 30, the two are 60 and 30.
    video.compressionProperties.expectedSourceFrameRate = sourceFrameRate;
    video.compressionProperties.allowFrameReordering = true;
    session.videoSettings = video;

    // The source is examined only when the model asks for spatial audio. A source that is not
    // spatial turns the flag off even if the model wants it.
    session.keepSpatialAudio = model.keepSpatialAudio && ZKSpatialAudioUtil::isSpatialAudio(session.asset());
    // Reads the flag just stored on the session, not the model's wish, so six-channel settings are
    // never chosen for a source that is not spatial. This line must stay after the assignment
    // above.
    session.audioSettings = audioSettingsKeepingSpatialAudio(session.keepSpatialAudio);
    session.audioTrackDisabled = model.isVideoMute;
}
