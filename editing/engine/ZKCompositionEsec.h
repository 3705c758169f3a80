#pragma once

// What a builder makes of a timeline: a composition that gives a player item for
// preview and an export session for writing, each over its own copy of the
// tracks, with a preset the media layer accepts for them. The preset choice is
// the same for every composition of the family. Main thread.

#include "platform/media/AssetExportSession.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/VideoComposition.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZKCompositionEsec {
public:
    virtual ~ZKCompositionEsec() = default;

    virtual std::shared_ptr<tov::PlayerItem> makeCompressVideoPlayable() = 0;
    // Null when the media layer refuses the chosen preset (a composition without media).
    virtual std::shared_ptr<tov::AssetExportSession> makeCompressVideoExportable() = 0;

    // The first of HighestQuality, MediumQuality, LowQuality, 1920x1080 and 640x480
    // that the list holds; else the list's first name; 640x480 for an empty list.
    static std::string autoChooseCompatiblePresetNameFromPresets(const std::vector<std::string>& compatible);

protected:
    // What every composition of the family does with its tracks and picture: a
    // player item over a copy; an export session over a copy with the chosen
    // preset, the video composition and, when given, a time range.
    static std::shared_ptr<tov::PlayerItem> playerItemFor(const tov::MutableComposition& composition, const std::optional<tov::VideoComposition>& video);
    static std::shared_ptr<tov::AssetExportSession> exportSessionFor(const tov::MutableComposition& composition,
        const std::optional<tov::VideoComposition>& video, const std::optional<tov::TimeRange>& range);
    static std::string compatiblePresetFor(const tov::MutableComposition& composition);
};
