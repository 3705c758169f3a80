#pragma once

// A button whose title and image sit side by side and are centred together, the
// image 5 points right of the title (an album-title button; no picker screen places
// one yet). Main thread only.

#include "platform/ui/Button.h"

#include <memory>

class ZKAlbumTitleDvvlButton : public tov::Button {
public:
    static std::shared_ptr<ZKAlbumTitleDvvlButton> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKAlbumTitleDvvlButton"; }

    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKAlbumTitleDvvlButton();
};
