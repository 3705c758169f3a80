/*
 * Creates the control view through the shared View factory, with the given frame.
 */
#include "platform/mediakit/VideoPlayerControlView.h"

namespace tov {

std::shared_ptr<VideoPlayerControlView> VideoPlayerControlView::create(const Rect& frame) { return View::make<VideoPlayerControlView>(frame); }

} // namespace tov
