#pragma once

// One coloured tool tile of the home screen: an icon in the top-right corner, a title
// next to it and a subtitle below, in white unless a text colour is set, on a tile
// with rounded corners that clips its content. A tap runs the action given to
// addTarget. Main thread only; the home screen holds its tiles.

#include "platform/graphics/Color.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>
#include <string>

namespace tov {
class Image;
class ImageView;
class Label;
}

class ZKToolItemEorsView : public tov::View {
public:
    static std::shared_ptr<ZKToolItemEorsView> create(const tov::Rect& frame = {});
    std::string className() const override { return "ZKToolItemEorsView"; }

    // The subviews, made on first use.
    const std::shared_ptr<tov::ImageView>& iconImageView();
    const std::shared_ptr<tov::Label>& titleLabel();
    const std::shared_ptr<tov::Label>& subtitleLabel();

    // Adds a tap recogniser that runs action.
    void addTarget(tov::GestureRecognizer::Action action);
    void setTitle(const std::string& title);
    void setSubtitle(const std::string& subtitle);
    void setIconImage(std::shared_ptr<tov::Image> image);
    // Stores the colour and applies it to both labels.
    void setTextColor(const tov::Color& color);
    std::optional<tov::Color> textColor() const { return m_textColor; }

    // Icon side = width x 3/17, at most 36, 8 points from the right edge and 12 % of the
    // height from the top; the title beside it, centred on the icon; the subtitle below.
    void layoutSubviews() override;

protected:
    friend class tov::View;
    ZKToolItemEorsView();

private:
    tov::Color currentTextColor() const;

    std::shared_ptr<tov::ImageView> m_iconImageView;
    std::shared_ptr<tov::Label> m_titleLabel;
    std::shared_ptr<tov::Label> m_subtitleLabel;
    std::optional<tov::Color> m_textColor;
};
