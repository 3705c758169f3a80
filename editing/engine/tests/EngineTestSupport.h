#pragma once

// What the engine's tests share: preparing an item and waiting for its outcome,
// and a copy of a clip carrying a title tag.

#include "editing/engine/ZKMediaEsecItem.h"
#include "editing/engine/ZKVideoEsecItem.h"

#include <memory>

#include <string>

namespace tov::test {

// Prepares item and turns the main loop until its block has run; the outcome.
bool prepareAndWait(ZKMediaEsecItem& item);
// A copy of the file at source with the container's title tag set; its path.
std::string withTitle(const std::string& source, const std::string& name, const std::string& title);
// A prepared video item of one flat grey (video-range luma), with a tone when sound
// is asked for.
std::shared_ptr<ZKVideoEsecItem> flatClipItem(const std::string& name, int width, int height, int luma, double seconds, bool sound = false);

} // namespace tov::test
